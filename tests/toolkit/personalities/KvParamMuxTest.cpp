/*
 * Checks a parameter that has no value itself and instead holds numbered arms, which share one set
 * of choices built from the targets of the common ports. Values are read and written through the
 * arms, which store their connections in the design context under the parameter id and arm index.
 * Calling evaluate resolves the attribute expressions, rebuilds the arm constraints and drops the
 * cached targets, so design changes show up after it. The fake context records its calls as text,
 * which lets the tests check what was stored and how often targets were requested.
 */
#include "toolkit/personalities/KvParamMux.h"

#include "KvPersonalitiesTestSupport.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamConstraintTemplateFixed.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::parameters;
using namespace orvia::config_toolkit::personalities;
using orvia::test::expr;
using orvia::test::FakeDesignContext;
using orvia::test::FakeEvaluator;

namespace {

// The fields are positional: name, description, group, visible, inSummary and canBeEmpty. All are
// texts, as each may hold a literal or an expression. By default an arm built here is visible and
// must have a connection.
KvParamMuxArmTemplate arm(const QString &name, const QString &canBeEmpty = QStringLiteral("false"))
{
    return KvParamMuxArmTemplate { name,      QString(), QString(), QStringLiteral("true"), QStringLiteral("false"),
                                   canBeEmpty };
}

// "sense" is the parameter id that returns in arm ids such as "sense#MUX#1" and in recorded calls
// such as "arm sense 1". "ip" is handed on with every target request, as in "targets com[0] ip".
KvParamTemplateMux muxTemplate(QStringList ports, std::vector<KvParamMuxArmTemplate> arms,
                               const QString &requirePreferred = QStringLiteral("false"),
                               validation::KvConstraintTemplateList constraints = {})
{
    return KvParamTemplateMux("sense", "Sensing", "", std::move(ports), std::move(arms), "ip", requirePreferred,
                              std::move(constraints));
}

// Marks hidden entries, so that a comparison covers visibility as well as order.
QStringList values(const std::vector<KvParamChoiceEntry> &entries)
{
    QStringList list;
    for (const KvParamChoiceEntry &entry : entries)
        list << entry.value + (entry.visible ? "" : " (hidden)");
    return list;
}

// A mux with its design: four pins reachable from the common port, pin 3 only as a second choice.
struct Mux
{
    // paramTemplate is declared before param because param is constructed from it. The context
    // comes last and exists only once the constructor body starts, so targets and context are set
    // there and not in the initializer list.
    explicit Mux(std::vector<KvParamMuxArmTemplate> arms, const QString &requirePreferred = QStringLiteral("false"))
        : paramTemplate(muxTemplate({ "cmod[0]" }, std::move(arms), requirePreferred))
        , param(paramTemplate)
    {
        // Pins 0 to 2 get guidance 0 and pin 3 gets 1, so pin 3 is offered normally but is hidden
        // when preferred targets are required.
        for (int pin = 0; pin < 4; ++pin)
            context.addTarget("cmod[0]", QStringLiteral("pin[%1].pad[0]").arg(pin), QStringLiteral("P%1").arg(pin),
                              pin == 3 ? 1 : 0);
        param.setDesignContext(&context);
    }

    KvParamMuxArm &armAt(int index) { return *param.arms()[std::size_t(index)]; }

    KvParamTemplateMux paramTemplate;
    KvParamMux param;
    FakeDesignContext context;
};

} // namespace

TEST(KvParamMux, HasNoValueOfItsOwn)
{
    Mux mux({ arm("a") });
    EXPECT_EQ(mux.param.kind(), 5);
    EXPECT_EQ(mux.param.value(), QString());
    // Both setters must refuse the text with the same error, and the recorded calls below prove
    // that no arm was written to on the way.
    for (const KvError &result : { mux.param.setValue("x"), mux.param.applyValue("x") }) {
        EXPECT_EQ(result.code, -1);
        EXPECT_EQ(result.message(), QStringLiteral("Invalid function"));
    }
    EXPECT_TRUE(mux.context.calls.filter("arm").isEmpty());
    EXPECT_TRUE(mux.param.visible());
    EXPECT_TRUE(mux.param.editable());
    EXPECT_FALSE(mux.param.inSummary());
    EXPECT_EQ(mux.param.description(), QString());
}

TEST(KvParamMux, ArmSetValueStoresConnectionsAndNotifies)
{
    Mux mux({ arm("a"), arm("b") });
    QSignalSpy armModified(&mux.armAt(1), &KvParamMuxArm::modified);
    QSignalSpy muxModified(&mux.param, &KvParam::modified);
    EXPECT_EQ(mux.armAt(1).armId(), QStringLiteral("sense#MUX#1"));

    // The empty part is dropped before the list is stored, so the design receives p1|p2 and the
    // arm reads back "p1;p2". One call raises the signal of the arm and that of the owning
    // parameter, and counts as one design change.
    EXPECT_EQ(mux.armAt(1).setValue("p1;;p2").code, 0);
    EXPECT_EQ(mux.context.calls.filter("arm"), QStringList({ "arm sense 1 = p1|p2" }));
    EXPECT_EQ(mux.armAt(1).value(), QStringLiteral("p1;p2"));
    EXPECT_EQ(armModified.count(), 1);
    EXPECT_EQ(muxModified.count(), 1);
    EXPECT_EQ(mux.context.changes, 1);

    EXPECT_EQ(mux.armAt(1).setValue("p1;p2").code, 0);
    EXPECT_EQ(armModified.count(), 1) << "the current value again changes nothing";
    EXPECT_EQ(mux.context.changes, 1);

    // The new text is compared with the current value before it is split. "p1;;p2" differs from
    // "p1;p2", so the same two connections are written a second time.
    EXPECT_EQ(mux.armAt(1).setValue("p1;;p2").code, 0);
    EXPECT_EQ(mux.context.changes, 2) << "empty parts make a different text, stored again";
    EXPECT_EQ(mux.armAt(0).value(), QString());
}

TEST(KvParamMux, ArmChoicesAreTheIntersectionOfThePortsTargets)
{
    // In the second row b and c are the targets both ports share, and they keep the order of the
    // first port. For {a}, {b}, {c, d} the expected result is c, d, the list of the third port.
    // Without ports there are no choices.
    const struct
    {
        std::vector<std::vector<const char *>> portTargets;
        QStringList choices;
    } cases[] = {
        { { { "a", "b", "c" } }, { "a", "b", "c" } },
        { { { "a", "b", "c" }, { "b", "c", "d" } }, { "b", "c" } },
        { { { "a" }, { "b" } }, {} },
        { { { "a" }, { "b" }, { "c", "d" } }, { "c", "d" } },
        { {}, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.choices.join(",").toStdString());
        QStringList ports;
        FakeDesignContext context;
        for (std::size_t port = 0; port < c.portTargets.size(); ++port) {
            ports << QStringLiteral("com[%1]").arg(port);
            for (const char *target : c.portTargets[port])
                context.addTarget(ports.last(), QString::fromUtf8(target), QString::fromUtf8(target));
        }
        const KvParamTemplateMux paramTemplate = muxTemplate(ports, { arm("a") });
        KvParamMux param(paramTemplate);
        param.setDesignContext(&context);
        EXPECT_EQ(param.armChoices(false).values(), c.choices);
        // Each port is asked exactly once, even when the targets seen so far have nothing in
        // common.
        EXPECT_EQ(context.calls.filter("targets").size(), ports.size());
        // first() may not be called on an empty list, and without ports no request is recorded.
        if (!ports.isEmpty()) {
            EXPECT_EQ(context.calls.first(), QStringLiteral("targets com[0] ip"));
        }
    }
}

TEST(KvParamMux, ArmChoicesAddCurrentConnectionsAndAnnotate)
{
    Mux mux({ arm("a"), arm("b") });
    // The connections belong to arm 1, yet the choices are read from arm 0: the arms share one
    // list, which includes what any of them is connected to. "gone[0].pad[0]" is no target, so it
    // is added at the end as hidden. The map key needs a real QString, hence the explicit
    // conversion.
    mux.context.arms[qMakePair(QString("sense"), 1)] = QStringList({ "pin[1].pad[0]", "gone[0].pad[0]" });
    mux.context.signals_["pin[1].pad[0]"] = QStringList({ "x[0].s[0]" });
    EXPECT_EQ(
        values(mux.armAt(0).choices()),
        QStringList({ "pin[0].pad[0]", "pin[1].pad[0]", "pin[2].pad[0]", "pin[3].pad[0]", "gone[0].pad[0] (hidden)" }));
    EXPECT_EQ(mux.armAt(0).choices()[1].displayText, QStringLiteral("P1 [USED]"));
    // The unannotated list is requested after the annotated one and must not carry its [USED]
    // mark.
    EXPECT_EQ(mux.param.armChoices(false).find("pin[1].pad[0]")->displayText, QStringLiteral("P1"));
}

TEST(KvParamMux, ValidateReportsEachArmAndConnection)
{
    // Sensor0 is empty and may not be, while Sensor1 is empty and may be. Sensor2 holds a good
    // pin, an unknown name and pin 3, and Sensor3 holds a preferred pin. Pin 3 has guidance 1, so
    // it passes in the first row and is reported as P3 in the second. Every bad connection gets an
    // issue of its own.
    const struct
    {
        const char *requirePreferred;
        QStringList issues;
    } cases[] = {
        { "false",
          { "sense#MUX#0: The connection list for signal \"Sensor0\" can't be empty",
            "sense#MUX#2: The connection \"nowhere\" for signal \"Sensor2\" is missing or invalid" } },
        // Only preferred targets are supported: a connection the device cannot reach has no guidance either.
        { "true",
          { "sense#MUX#0: The connection list for signal \"Sensor0\" can't be empty",
            "sense#MUX#2: The current personality does not support the following connection(s) : path(nowhere)",
            "sense#MUX#2: The current personality does not support the following connection(s) : P3" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.requirePreferred);
        Mux mux({ arm("Sensor0"), arm("Sensor1", "true"), arm("Sensor2"), arm("Sensor3") }, c.requirePreferred);
        mux.context.arms[qMakePair(QString("sense"), 2)] = QStringList({ "pin[0].pad[0]", "nowhere", "pin[3].pad[0]" });
        mux.context.arms[qMakePair(QString("sense"), 3)] = QStringList({ "pin[2].pad[0]" });
        QStringList described;
        for (const KvParamIssue &issue : mux.param.validate())
            described << issue.paramId + ": " + issue.message;
        EXPECT_EQ(described, c.issues);
    }
}

TEST(KvParamMux, AppliesTheOnlySelectableChoiceToTheFirstArmThatNeedsOne)
{
    // With preferred-only choices, the pins of guidance 0 stay selectable.
    const struct
    {
        const char *name;
        std::vector<int> guidance;
        std::vector<const char *> armsMayBeEmpty;
        bool applied;
        QStringList calls;
    } cases[] = {
        { "two selectable", { 0, 0 }, { "true", "false" }, false, {} },
        { "one selectable", { 0, 1, 2 }, { "true", "false", "false" }, true, { "arm sense 1 = pin[0].pad[0]" } },
        { "every arm may be empty", { 0 }, { "true", "true" }, false, {} },
        { "nothing selectable", { 1, 2 }, { "false" }, false, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KvParamMuxArmTemplate> arms;
        for (const char *mayBeEmpty : c.armsMayBeEmpty)
            arms.push_back(arm("a", QString::fromUtf8(mayBeEmpty)));
        Mux mux(arms, "true");
        // Removes the four default pins so that the row alone defines the targets. This has to
        // happen before the first query, because the targets are cached from then on.
        mux.context.targets["cmod[0]"].targets.clear();
        for (std::size_t pin = 0; pin < c.guidance.size(); ++pin)
            mux.context.addTarget("cmod[0]", QStringLiteral("pin[%1].pad[0]").arg(pin), QStringLiteral("P%1").arg(pin),
                                  c.guidance[pin]);
        EXPECT_EQ(mux.param.applyMuxArmConnections(), c.applied);
        EXPECT_EQ(mux.context.calls.filter("arm"), c.calls);
    }
}

TEST(KvParamMux, ArmAttributesEvaluateInTheirOrder)
{
    // The first arm uses an expression for each field. The second mixes in literals, which have
    // their value before any evaluation and are never passed to the evaluator.
    const KvParamMuxArmTemplate first { expr("n0"), expr("d0"), expr("g0"), expr("v0"), expr("s0"), expr("e0") };
    const KvParamMuxArmTemplate second { expr("n1"), "lit", "grp", "true", "false", expr("e1") };
    const KvParamTemplateMux paramTemplate = muxTemplate({ "cmod[0]" }, { first, second }, expr("pref"));
    KvParamMux param(paramTemplate);
    // These references are taken before evaluate and read after it, so evaluation has to update
    // the arms in place and not replace them.
    const KvParamMuxArm &arm0 = *param.arms()[0];
    const KvParamMuxArm &arm1 = *param.arms()[1];
    EXPECT_EQ(arm0.name(), QString());
    EXPECT_FALSE(arm0.visible());
    EXPECT_EQ(arm1.description(), QStringLiteral("lit"));
    EXPECT_TRUE(arm1.visible());
    EXPECT_FALSE(param.requirePreferred()) << "an expression is false until evaluated";

    FakeEvaluator evaluator;
    evaluator.values = { { expr("n0"), "Arm0" }, { expr("d0"), "D0" },   { expr("g0"), "G0" },
                         { expr("v0"), "true" }, { expr("s0"), "true" }, { expr("e0"), "true" },
                         { expr("n1"), "Arm1" }, { expr("e1"), "true" }, { expr("pref"), "true" } };
    ASSERT_EQ(param.evaluate(evaluator.callback()).code, 0);
    // The last arm is evaluated first. Within an arm the order is name, group, description,
    // inSummary, visible, canBeEmpty, which differs from the field order of the template. The
    // preferred flag of the parameter follows after all arms.
    EXPECT_EQ(evaluator.asked,
              QStringList({ expr("n1"), expr("e1"), expr("n0"), expr("g0"), expr("d0"), expr("s0"), expr("v0"),
                            expr("e0"), expr("pref") }));
    EXPECT_EQ(arm0.name(), QStringLiteral("Arm0"));
    EXPECT_EQ(arm0.group(), QStringLiteral("G0"));
    EXPECT_EQ(arm0.description(), QStringLiteral("D0"));
    EXPECT_TRUE(arm0.visible() && arm0.inSummary() && arm0.canBeEmpty());
    EXPECT_TRUE(arm1.canBeEmpty());
    EXPECT_TRUE(param.requirePreferred());
}

TEST(KvParamMux, ArmConstraintsFollowTheArmConnections)
{
    validation::KvConstraintTemplateList constraints;
    validation::KvConstraintTemplate::ParamTemplates params;
    params.push_back(
        std::make_unique<validation::KvParamConstraintTemplateFixed>("mode", std::nullopt, "", "true", "analog"));
    constraints.push_back(
        std::make_unique<validation::KvConstraintTemplate>(0, "pin\\[\\d\\]", "true", std::move(params)));
    const KvParamTemplateMux paramTemplate = muxTemplate({ "cmod[0]" }, { arm("a") }, "false", std::move(constraints));
    KvParamMux param(paramTemplate);
    FakeDesignContext context;
    param.setDesignContext(&context);
    // No targets are set up for the port, so the constraint can come only from what the arm is
    // connected to. Storing the connection alone creates nothing; the list stays empty until
    // evaluate runs.
    context.arms[qMakePair(QString("sense"), 0)] = QStringList({ "pin[4].pad[0]" });
    EXPECT_TRUE(param.connections().empty());
    FakeEvaluator evaluator;
    ASSERT_EQ(param.evaluate(evaluator.callback()).code, 0);
    ASSERT_EQ(param.connections().size(), 1u);
    // The constraint is placed at the block "pin[4]", the part of the connection in front of the
    // pad, which is also what the pattern describes.
    EXPECT_EQ(param.connections()[0]->location(), QStringLiteral("pin[4]"));
}

TEST(KvParamMux, ResolvedLocationsSkipPortsThatDoNotResolve)
{
    // "bad" does not resolve and is left out without an error, and the repeated cmod[0] counts
    // once. The mux has no arms, so the locations depend on the ports alone.
    const KvParamTemplateMux paramTemplate = muxTemplate({ "cmod[0]", "bad", "cmod[0]", "cmod[1]" }, {});
    KvParamMux param(paramTemplate);
    FakeDesignContext context;
    param.setDesignContext(&context);
    QStringList texts;
    for (const auto &location : param.resolvedLocations())
        texts << location.text;
    // Sorting keeps the comparison independent of the order in which the locations are returned.
    texts.sort();
    EXPECT_EQ(texts, QStringList({ "blk[0].cmod[0]", "blk[0].cmod[1]" }));
}

TEST(KvParamMux, TargetsAreAskedOncePerEvaluationPass)
{
    Mux mux({ arm("a"), arm("b") });
    // Validation, annotated choices and plain choices all need the targets of the one port, and a
    // single request has to serve all three.
    mux.param.validate();
    mux.armAt(0).choices();
    mux.param.armChoices(false);
    EXPECT_EQ(mux.context.calls.filter("targets").size(), 1);
    mux.context.addTarget("cmod[0]", "pin[9].pad[0]", "P9");
    EXPECT_FALSE(mux.param.armChoices(false).contains("pin[9].pad[0]"));

    FakeEvaluator evaluator;
    // A new evaluation pass discards the cached targets. The next query asks the design again,
    // finds pin 9 and brings the number of requests to two.
    ASSERT_EQ(mux.param.evaluate(evaluator.callback()).code, 0);
    EXPECT_TRUE(mux.param.armChoices(false).contains("pin[9].pad[0]"));
    EXPECT_EQ(mux.context.calls.filter("targets").size(), 2);
}
