/*
 * Checks how a resolver turns design targets and connection rules into selectable choices and
 * per-block constraints. The fixture feeds it a fake design, a fake evaluator and a list of
 * declarations. Calling update with a connection text rebuilds the rules and constraints, and
 * targetChoices then combines targets, rules and the preferred-only flag into entries whose
 * visibility decides what checkSupported accepts. Choices are cached inside the resolver, so later
 * changes to the design stay unseen until clearChoiceCache runs. Most tests compare the entries as
 * one flat text.
 */
#include "toolkit/personalities/KvParamConnectionResolver.h"

#include "KvPersonalitiesTestSupport.h"
#include "toolkit/personalities/KvConstraintBase.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamConstraintTemplateFixed.h"

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::parameters;
using orvia::test::expr;
using orvia::test::FakeDesignContext;
using orvia::test::FakeEvaluator;
using validation::KvConstraintTemplate;

namespace {

// Lives at namespace scope because a Qt message handler is a plain function pointer and cannot
// capture a local list. A test has to clear it before installing the handler.
QStringList debugLines;

void collectDebugLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    debugLines << message;
}

// The anchors make a pattern cover the whole location. Without them "p\[\d\]" could match inside a
// longer text, and an ACCEPT or DENY pattern would hit more locations than it spells out.
KvConnectionRule rule(int action, const char *pattern)
{
    return KvConnectionRule { action, QRegularExpression(QStringLiteral("\\A%1\\z").arg(QString::fromUtf8(pattern))) };
}

// Writes an entry as value=display|guidance|visibleText, plus " (hidden)" when it is not visible.
// A chained arg call fills the lowest placeholder still open, so the calls have to stay in the
// order of %1 to %5.
QString describeResolved(const KvParamChoices &choices)
{
    QStringList lines;
    for (const KvParamChoiceEntry &entry : choices.entries()) {
        lines << QStringLiteral("%1=%2|%3|%4%5")
                     .arg(entry.value, entry.displayText)
                     .arg(entry.guidance)
                     .arg(entry.visibleText, entry.visible ? "" : " (hidden)");
    }
    return lines.join(QLatin1String(", "));
}

// A declaration whose rule has the action and pattern and which requires "mode" to be "on" where it applies.
std::unique_ptr<KvConstraintTemplate> declaration(int action, const char *pattern)
{
    KvConstraintTemplate::ParamTemplates params;
    params.push_back(
        std::make_unique<validation::KvParamConstraintTemplateFixed>("mode", std::nullopt, "", "true", "on"));
    return std::make_unique<KvConstraintTemplate>(action, QString::fromUtf8(pattern), "true", std::move(params));
}

// Member order matters: the resolver receives the address of declarations, so the list has to be
// constructed before it and destroyed after it. The lambda reads preferredOnly at call time, which
// lets a test flip the flag later, but it captures this, so a copied or moved fixture would still
// refer to the old object.
struct Resolver
{
    explicit Resolver(validation::KvConstraintTemplateList list = {})
        : declarations(std::move(list))
        , resolver([this] { return preferredOnly; }, &declarations)
    {
    }

    const KvParamConnectionResolver::Targets &targets() { return context.targets["sig[0]"].targets; }

    bool preferredOnly = false;
    validation::KvConstraintTemplateList declarations;
    KvParamConnectionResolver resolver;
    FakeDesignContext context;
    FakeEvaluator evaluator;
};

} // namespace

TEST(KvParamConnectionResolver, OnlyTheFirstRuleDecides)
{
    // In the REQUIRE rows "\d" takes one digit, so p[0] passes and p[10] is ruled out. A leading
    // DENY rules out what it matches and leaves q[0] and r[0] alone. With ACCEPT first, q[0] stays
    // allowed although the DENY behind it matches. Action 7 is none of the named actions and rules
    // nothing out.
    const struct
    {
        std::vector<KvConnectionRule> rules;
        const char *location;
        bool ruledOut;
    } cases[] = {
        { {}, "p[0]", false },
        { { rule(KvConnectionRule::REQUIRE, "p\\[\\d\\]") }, "p[0]", false },
        { { rule(KvConnectionRule::REQUIRE, "p\\[\\d\\]") }, "p[10]", true },
        { { rule(KvConnectionRule::DENY, "p.*"), rule(KvConnectionRule::ACCEPT, "q.*") }, "p[0]", true },
        { { rule(KvConnectionRule::DENY, "p.*"), rule(KvConnectionRule::ACCEPT, "q.*") }, "q[0]", false },
        { { rule(KvConnectionRule::DENY, "p.*"), rule(KvConnectionRule::ACCEPT, "q.*") }, "r[0]", false },
        { { rule(KvConnectionRule::ACCEPT, "p.*"), rule(KvConnectionRule::DENY, "q.*") }, "q[0]", false },
        { { rule(KvConnectionRule::ACCEPT, "p.*"), rule(KvConnectionRule::DENY, "q.*") }, "p[0]", false },
        { { rule(KvConnectionRule::ACCEPT, "p.*"), rule(KvConnectionRule::REQUIRE, "q.*") }, "r[0]", true },
        { { rule(7, "p.*") }, "r[0]", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.location) + " " + std::to_string(c.rules.size()));
        EXPECT_EQ(KvParamConnectionResolver::isRuledOut(QString::fromUtf8(c.location), c.rules), c.ruledOut);
    }
}

TEST(KvParamConnectionResolver, AnnotatesTargetsWithAliasesAndUse)
{
    // The block in front of the dot decides the mark: a personality on it gives [ENABLED], one
    // signal on the pad [USED], two signals [SHARED]. "odd" has a signal too but no block and pad
    // form, and it gets no mark.
    Resolver r;
    r.context.addTarget("sig[0]", "free[0].pad[0]", "P1");
    r.context.addTarget("sig[0]", "enabled[0].pad[0]", "P2");
    r.context.addTarget("sig[0]", "used[0].pad[0]", "P3");
    r.context.addTarget("sig[0]", "shared[0].pad[0]", "P4");
    r.context.addTarget("sig[0]", "odd", "P5", 1);
    r.context.addPersonality("enabled[0]", "pin_en", "Enabled");
    r.context.aliases["used[0]"] = QStringList({ "Led", "Lamp" });
    r.context.signals_["used[0].pad[0]"] = QStringList({ "x[0].s[0]" });
    r.context.signals_["shared[0].pad[0]"] = QStringList({ "x[0].s[0]", "y[0].s[0]" });
    r.context.signals_["odd"] = QStringList({ "x[0].s[0]" });

    EXPECT_EQ(describeResolved(r.resolver.targetChoices(r.context, r.targets(), true)),
              "free[0].pad[0]=P1|0|true, enabled[0].pad[0]=P2 [ENABLED]|0|true, "
              "used[0].pad[0]=P3 (Led, Lamp) [USED]|0|true, shared[0].pad[0]=P4 [SHARED]|0|true, odd=P5|1|true");
    // The same resolver answers without marks right after the annotated call, so cached choices
    // must be kept apart by this flag. Aliases appear in both forms.
    EXPECT_EQ(describeResolved(r.resolver.targetChoices(r.context, r.targets(), false)),
              "free[0].pad[0]=P1|0|true, enabled[0].pad[0]=P2|0|true, used[0].pad[0]=P3 (Led, Lamp)|0|true, "
              "shared[0].pad[0]=P4|0|true, odd=P5|1|true");
}

TEST(KvParamConnectionResolver, KeepsChoicesUntilTheCacheIsCleared)
{
    Resolver r;
    r.context.addTarget("sig[0]", "a[0].pad[0]", "A");
    EXPECT_EQ(describeResolved(r.resolver.targetChoices(r.context, r.targets(), true)), "a[0].pad[0]=A|0|true");
    // Both a new signal on A and a new target B are added after the first call, to show that
    // neither the marks nor the list itself are refreshed from the design.
    r.context.signals_["a[0].pad[0]"] = QStringList({ "x[0].s[0]" });
    r.context.addTarget("sig[0]", "b[0].pad[0]", "B");
    EXPECT_EQ(describeResolved(r.resolver.targetChoices(r.context, r.targets(), true)), "a[0].pad[0]=A|0|true");
    r.resolver.clearChoiceCache();
    EXPECT_EQ(describeResolved(r.resolver.targetChoices(r.context, r.targets(), true)),
              "a[0].pad[0]=A [USED]|0|true, b[0].pad[0]=B|0|true");
}

TEST(KvParamConnectionResolver, PreferredOnlyHidesOtherTargetsAndRejectsThem)
{
    Resolver r;
    r.context.addTarget("sig[0]", "a[0].pad[0]", "A", 0);
    r.context.addTarget("sig[0]", "b[0].pad[0]", "B", 1);
    r.context.addTarget("sig[0]", "c[0].pad[0]", "C", 2);
    EXPECT_EQ(
        r.resolver
            .checkSupported(r.resolver.targetChoices(r.context, r.targets(), false), { "a[0].pad[0]", "b[0].pad[0]" })
            .code,
        0);
    // The cache is not cleared here, yet B and C turn hidden, so the flag must take effect on
    // choices that were already built. Guidance 0 stays visible, while 1 and 2 do not.
    r.preferredOnly = true;
    const KvParamChoices &choices = r.resolver.targetChoices(r.context, r.targets(), false);
    EXPECT_EQ(describeResolved(choices),
              "a[0].pad[0]=A|0|true, b[0].pad[0]=B|1|false (hidden), c[0].pad[0]=C|2|false (hidden)");
    EXPECT_EQ(r.resolver.unsupportedValues(choices), QStringList({ "b[0].pad[0]", "c[0].pad[0]" }));
    // The message follows the order of the values passed in, hence "C, B", and uses display texts.
    // "a[0].pad[0]" is visible, and "zz" is not among the choices, so neither is reported here.
    const KvError result = r.resolver.checkSupported(choices, { "c[0].pad[0]", "a[0].pad[0]", "b[0].pad[0]", "zz" });
    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(result.message(), "The current personality does not support the following connection(s) : C, B");
}

TEST(KvParamConnectionResolver, RulesOfTheLastUpdateHideTargets)
{
    validation::KvConstraintTemplateList list;
    list.push_back(declaration(KvConnectionRule::DENY, "b\\[0\\]"));
    Resolver r(std::move(list));
    r.context.addTarget("sig[0]", "a[0].pad[0]", "A");
    r.context.addTarget("sig[0]", "b[0]", "B");
    // An empty connection text still yields the rule, because rules come from the declarations and
    // not from what is connected. The update has to precede targetChoices, or there would be no
    // rule to hide B.
    ASSERT_EQ(r.resolver.update("dev", "", r.evaluator.callback()).code, 0);
    ASSERT_EQ(r.resolver.rules().size(), 1u);
    EXPECT_EQ(describeResolved(r.resolver.targetChoices(r.context, r.targets(), false)),
              "a[0].pad[0]=A|0|true, b[0]=B|0|false (hidden)");
}

TEST(KvParamConnectionResolver, CurrentValuesOutsideTheTargetsStayListedHidden)
{
    Resolver r;
    r.context.addTarget("sig[0]", "a[0].pad[0]", "A");
    // The second value is not among the targets, so it is appended with the path text of the
    // design context, guidance 3 and hidden. This keeps a stale connection displayable without
    // making it selectable.
    const KvParamChoices choices
        = r.resolver.choicesWithValues(r.context, r.targets(), false, { "a[0].pad[0]", "gone[0].pad[0]" });
    EXPECT_EQ(describeResolved(choices), "a[0].pad[0]=A|0|true, gone[0].pad[0]=path(gone[0].pad[0])|3|false (hidden)");
    EXPECT_EQ(describeResolved(r.resolver.targetChoices(r.context, r.targets(), false)), "a[0].pad[0]=A|0|true")
        << "the cached choices do not keep the current values";
}

TEST(KvParamConnectionResolver, UpdateInstantiatesConstraintsForEachConnectedBlock)
{
    validation::KvConstraintTemplateList list;
    list.push_back(declaration(KvConnectionRule::REQUIRE, "[a-z]\\[\\d\\]"));
    list.push_back(declaration(KvConnectionRule::ACCEPT, "b\\[2\\]"));
    Resolver r(std::move(list));
    // The empty part is skipped, and the last two parts give no constraint. Block a[0] matches the
    // first pattern, while b[2] matches both, so it appears twice in the expected list.
    ASSERT_EQ(
        r.resolver.update("dev", "a[0].p[1];;b[2].p[0];bad name[0].p[0];x[1]`${y}`.p[0]", r.evaluator.callback()).code,
        0);
    QStringList blocks;
    for (const auto &constraint : r.resolver.connections())
        blocks << constraint->deviceId() + " " + constraint->location() + " " + constraint->paramId();
    EXPECT_EQ(blocks, QStringList({ "dev a[0] mode", "dev b[2] mode", "dev b[2] mode" }));
    ASSERT_EQ(r.resolver.rules().size(), 2u);
    EXPECT_EQ(r.resolver.rules()[1].action, KvConnectionRule::ACCEPT);

    // Updating with nothing connected drops the constraints of the previous update instead of
    // adding to them, while the two rules remain.
    ASSERT_EQ(r.resolver.update("dev", "", r.evaluator.callback()).code, 0);
    EXPECT_TRUE(r.resolver.connections().empty());
    EXPECT_EQ(r.resolver.rules().size(), 2u);
}

TEST(KvParamConnectionResolver, UnsplicableConnectionsAreLoggedAndLeftOut)
{
    validation::KvConstraintTemplateList list;
    // The pattern matches any block, so the quote in x"y[0] gets past the rule and fails later,
    // when the location is parsed. That failure must not fail the whole update.
    list.push_back(declaration(KvConnectionRule::REQUIRE, ".*"));
    Resolver r(std::move(list));
    debugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectDebugLine);
    const KvError result = r.resolver.update("dev", "a[0].p[0];x\"y[0].p[0]", r.evaluator.callback());
    // The old handler is restored before the first assertion, since a failing ASSERT leaves the
    // function and would keep the collector installed for later tests.
    qInstallMessageHandler(previous);
    EXPECT_EQ(result.code, 0);
    ASSERT_EQ(debugLines.size(), 1);
    EXPECT_TRUE(debugLines[0].startsWith("Unable to parse constraint location: ")) << debugLines[0].toStdString();
    QStringList blocks;
    for (const auto &constraint : r.resolver.connections())
        blocks << constraint->location();
    EXPECT_EQ(blocks, QStringList({ "a[0]" }));
}
