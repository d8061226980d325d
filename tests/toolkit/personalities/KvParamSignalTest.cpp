/*
 * Checks a parameter whose value is the list of connections that the design holds for one port.
 * Reads go to the context at the resolved location, while writes go back through it and are
 * recorded as "connect" calls. The choices come from the port's targets and from the rules of the
 * last evaluation; they decide what applyValue keeps, what checkValue and validate report, and
 * whether a connection can be made automatically. Tests set up the fake design first, then act on
 * the parameter and compare results, recorded calls and signal counts.
 */
#include "toolkit/personalities/KvParamSignal.h"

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

// The two flags are texts because they may be expressions, whereas multiSelect is a fixed bool.
// The test tables fill the members by position, so their order must not change.
struct SignalTexts
{
    bool multiSelect = true;
    QString canBeEmpty = QStringLiteral("false");
    QString requirePreferred = QStringLiteral("false");
};

// A signal at port sig[0] of the personality at blk[0], with targets p0 and p1 (preferred) and p2 (valid).
struct Signal
{
    // Tests that need their own number of targets pass false for withTargets. As in any class,
    // members are built in declaration order, so the template precedes the parameter, and the
    // context is ready only in the constructor body.
    explicit Signal(const SignalTexts &texts = SignalTexts(), validation::KvConstraintTemplateList constraints = {},
                    bool withTargets = true)
        : paramTemplate("sig[0]", "Out", "", "", "true", "false", texts.multiSelect, texts.canBeEmpty, "ip",
                        texts.requirePreferred, false, std::move(constraints))
        , param(paramTemplate)
    {
        if (withTargets) {
            context.addTarget("sig[0]", "p[0].pad[0]", "P0", 0);
            context.addTarget("sig[0]", "p[1].pad[0]", "P1", 0);
            context.addTarget("sig[0]", "p[2].pad[0]", "P2", 1);
        }
        // Marks the port as a driver, with or without targets. A port that does not drive accepts
        // a single connection even when multiSelect is set.
        context.targets["sig[0]"].isDriver = true;
        param.setDesignContext(&context);
    }

    // Writes straight into the fake design, past the parameter, so it records no call and emits no
    // signal. Connections are keyed by the full location, targets by the port name alone.
    void connect(const QStringList &connections) { context.signals_["blk[0].sig[0]"] = connections; }

    KvParamTemplateSignal paramTemplate;
    KvParamSignal param;
    FakeDesignContext context;
};

} // namespace

TEST(KvParamSignal, ValueIsTheDesignsConnectionsOfThePort)
{
    Signal signal;
    EXPECT_EQ(signal.param.kind(), 7);
    EXPECT_EQ(signal.param.value(), QString());
    // The second read returns the new list without an evaluation in between, so the value is not
    // cached in the parameter.
    signal.connect({ "p[0].pad[0]", "p[1].pad[0]" });
    EXPECT_EQ(signal.param.value(), QStringLiteral("p[0].pad[0];p[1].pad[0]"));
    const auto location = signal.param.resolvedLocation();
    ASSERT_EQ(location.code, 0);
    EXPECT_EQ(location.value().text, QStringLiteral("blk[0].sig[0]"));

    // When the location cannot be parsed, value does not fail but looks up the connections stored
    // under an empty location.
    signal.context.location = QStringLiteral("not a location");
    signal.context.signals_[QString()] = QStringList({ "from the empty location" });
    EXPECT_EQ(signal.param.value(), QStringLiteral("from the empty location"));
}

TEST(KvParamSignal, SetValueStoresChangedListsOnly)
{
    // The comparison is by text, so order and empty parts count: "b;a" is stored over "a;b", and
    // "a;;b" is passed on with its empty part as a||b. An empty value clears the connections. A
    // null call means that nothing may be stored or signalled.
    const struct
    {
        const char *current;
        const char *value;
        const char *call;
        int changes;
    } cases[] = {
        { "a;b", "a;b", nullptr, 0 },
        { "a;b", "b;a", "connect sig[0] = b|a", 1 },
        { "a;b", "", "connect sig[0] = ", 1 },
        { "", "", nullptr, 0 },
        { "a;b", "a;;b", "connect sig[0] = a||b", 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.current) + " -> " + c.value);
        Signal signal;
        // Splitting an empty text would otherwise give a list with one empty name instead of no
        // connection.
        signal.connect(QString::fromUtf8(c.current).split(';', Qt::SkipEmptyParts));
        QSignalSpy modified(&signal.param, &KvParam::modified);
        EXPECT_EQ(signal.param.setValue(QString::fromUtf8(c.value)).code, 0);
        EXPECT_EQ(signal.context.calls.filter("connect"), c.call ? QStringList({ c.call }) : QStringList());
        EXPECT_EQ(modified.count(), c.changes);
        EXPECT_EQ(signal.context.changes, c.changes);
    }
}

TEST(KvParamSignal, ApplyValueKeepsOfferedOrConnectedNames)
{
    Signal signal;
    signal.connect({ "old[0].pad[0]" });
    // "old[0].pad[0]" is not a target but survives because it is connected now.
    // "elsewhere[0].pad[0]" is neither, so it is dropped along with the empty part. The names kept
    // stay in the order of the input.
    EXPECT_EQ(signal.param.applyValue("p[2].pad[0];elsewhere[0].pad[0];old[0].pad[0];;p[0].pad[0]").code, 0);
    EXPECT_EQ(signal.context.calls.filter("connect"),
              QStringList({ "connect sig[0] = p[2].pad[0]|old[0].pad[0]|p[0].pad[0]" }));
}

TEST(KvParamSignal, ChecksConnections)
{
    // The checks run in a fixed order and stop at the first failure. In "two connections
    // single-select" the count is reported although "zz" is also unreachable, and the pairs
    // offered to resolve it contain just P0, since "zz" is no choice. An empty list gets a
    // different message when the port has no targets at all, because the user could not fix it by
    // choosing one.
    const struct
    {
        const char *name;
        SignalTexts texts;
        bool driver;
        bool withTargets;
        const char *value;
        const char *error;
        QStringList pairs;
    } cases[] = {
        { "empty allowed", { true, "true", "false" }, true, true, "", nullptr, {} },
        { "empty without targets",
          { true, "false", "false" },
          true,
          false,
          "",
          "Signal 'Out' requires a connection, but no connections are possible on the currently selected device.",
          {} },
        { "empty with targets",
          { true, "false", "false" },
          true,
          true,
          "",
          "The 'Out' parameter must not be empty.",
          {} },
        { "two connections single-select",
          { false, "false", "false" },
          true,
          true,
          "p[0].pad[0];zz",
          "Parameter 'Out' can only be connected to a single port, but it is connected to: path(p[0].pad[0]), path(zz)",
          { "p[0].pad[0]", "P0" } },
        { "port that does not drive",
          { true, "false", "false" },
          false,
          true,
          "p[0].pad[0];p[1].pad[0]",
          "Parameter 'Out' can only be connected to a single port, but it is connected to: path(p[0].pad[0]), "
          "path(p[1].pad[0])",
          { "p[0].pad[0]", "P0", "p[1].pad[0]", "P1" } },
        { "two connections multi-select",
          { true, "false", "false" },
          true,
          true,
          "p[0].pad[0];p[2].pad[0]",
          nullptr,
          {} },
        { "valid target preferred only",
          { true, "false", "true" },
          true,
          true,
          "p[0].pad[0];p[2].pad[0]",
          "The current personality does not support the following connection(s) : P2",
          {} },
        { "unreachable",
          { true, "false", "false" },
          true,
          true,
          "zz",
          "'path(zz)' is not a valid choice for the 'Out' parameter.",
          {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Signal signal(c.texts, {}, c.withTargets);
        signal.context.targets["sig[0]"].isDriver = c.driver;
        // checkValue judges the text it is given, while validate reads the connections from the
        // design, so the same value has to be in both places for the two results to agree.
        signal.connect(QString::fromUtf8(c.value).split(';', Qt::SkipEmptyParts));
        const KvParamCheck check = signal.param.checkValue(QString::fromUtf8(c.value));
        QStringList pairs;
        for (const auto &pair : check.choices)
            pairs << pair.first << pair.second;
        EXPECT_EQ(pairs, c.pairs);
        const std::vector<KvParamIssue> issues = signal.param.validate();
        // Rows without an error expect both checks to pass and end here, since there is no issue
        // to inspect below.
        if (!c.error) {
            EXPECT_EQ(check.error.code, 0) << check.error.message().toStdString();
            EXPECT_TRUE(issues.empty());
            continue;
        }
        EXPECT_EQ(check.error.message(), QString::fromUtf8(c.error));
        ASSERT_EQ(issues.size(), 1u);
        EXPECT_EQ(issues[0].paramId, QStringLiteral("sig[0]"));
    }
}

TEST(KvParamSignal, AutoConnectsTheOnlyVisibleChoice)
{
    // Connecting needs exactly one target, a parameter that must not be empty and a port without
    // connections. In the last row the existing connection is not even among the targets, yet it
    // still prevents the change.
    const struct
    {
        const char *name;
        const char *canBeEmpty;
        QStringList connected;
        int targets;
        bool connects;
    } cases[] = {
        { "one target", "false", {}, 1, true },
        { "several targets", "false", {}, 3, false },
        { "no target", "false", {}, 0, false },
        { "may be empty", "true", {}, 1, false },
        { "already connected", "false", { "x[0].pad[0]" }, 1, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SignalTexts texts;
        texts.canBeEmpty = QString::fromUtf8(c.canBeEmpty);
        // Built without the default targets, so the loop below alone decides how many choices
        // there are.
        Signal signal(texts, {}, false);
        for (int pin = 0; pin < c.targets; ++pin)
            signal.context.addTarget("sig[0]", QStringLiteral("p[%1].pad[0]").arg(pin), QStringLiteral("P%1").arg(pin));
        signal.connect(c.connected);
        EXPECT_EQ(signal.param.autoConnectSingleChoice(), c.connects);
        EXPECT_EQ(signal.context.calls.filter("connect"),
                  c.connects ? QStringList({ "connect sig[0] = p[0].pad[0]" }) : QStringList());
    }
}

TEST(KvParamSignal, FlagsAndConstraintsFollowTheEvaluation)
{
    validation::KvConstraintTemplateList constraints;
    validation::KvConstraintTemplate::ParamTemplates params;
    params.push_back(
        std::make_unique<validation::KvParamConstraintTemplateFixed>("mode", std::nullopt, "", "true", "on"));
    // The pattern matches block p[2] and not p[0], so of the two blocks connected below just the
    // first one gets a constraint.
    constraints.push_back(std::make_unique<validation::KvConstraintTemplate>(1, "p\\[2\\]", "true", std::move(params)));
    SignalTexts texts;
    texts.canBeEmpty = expr("empty");
    texts.requirePreferred = expr("pref");
    Signal signal(texts, std::move(constraints));
    // Both flags hold expressions, which count as false until the first evaluation.
    EXPECT_FALSE(signal.param.canBeEmpty());
    EXPECT_FALSE(signal.param.requirePreferred());
    signal.connect({ "p[2].pad[0]", "p[0].pad[0]" });

    FakeEvaluator evaluator;
    evaluator.values = { { expr("empty"), "true" }, { expr("pref"), "true" } };
    ASSERT_EQ(signal.param.evaluate(evaluator.callback()).code, 0);
    // canBeEmpty is evaluated before requirePreferred, and the remaining texts are literals that
    // never reach the evaluator.
    EXPECT_EQ(evaluator.asked, QStringList({ expr("empty"), expr("pref") }));
    EXPECT_TRUE(signal.param.canBeEmpty());
    EXPECT_TRUE(signal.param.requirePreferred());
    ASSERT_EQ(signal.param.connections().size(), 1u);
    EXPECT_EQ(signal.param.connections()[0]->location(), QStringLiteral("p[2]"));
    // The DENY rule hides the target of the denied block.
    const KvParamChoices choices = signal.param.choices();
    EXPECT_FALSE(choices.find("p[2].pad[0]")->visible);
    EXPECT_TRUE(choices.find("p[0].pad[0]")->visible);

    // The value for this expression is still set, but the error takes precedence and evaluate
    // hands its message back to the caller.
    evaluator.errors = { { expr("pref"), "no pref" } };
    EXPECT_EQ(signal.param.evaluate(evaluator.callback()).message(), QStringLiteral("no pref"));
}
