/*
 * Checks how declared constraint templates become concrete range and choice constraints for one
 * location, and how those constraints judge a set of parameter values. A template asks a callback
 * for the value of each expression, while literal text is used as it stands. FakeEvaluator plays
 * that callback: a test fills its values and errors before calling instantiate() or
 * locationRule(), and can then read from asked which expressions were requested. The range and
 * choice tests build their constraints directly and need no evaluator.
 */
#include "KvPersonalitiesTestSupport.h"
#include "toolkit/personalities/KvConstraintChoice.h"
#include "toolkit/personalities/KvConstraintRange.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamConstraintTemplateChoice.h"
#include "toolkit/personalities/KvParamConstraintTemplateFixed.h"
#include "toolkit/personalities/KvParamConstraintTemplateRange.h"

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::validation;
using orvia::test::expr;
using orvia::test::FakeEvaluator;

namespace {

// Takes over the parameter template. The list is filled with push_back because an initializer list
// would have to copy its elements, which a unique_ptr does not allow.
KvConstraintTemplate::ParamTemplates oneParam(std::unique_ptr<KvParamConstraintTemplate> param)
{
    KvConstraintTemplate::ParamTemplates params;
    params.push_back(std::move(param));
    return params;
}

// Flattens a constraint into one line so that a whole result can be compared as a list. The ending
// depends on the dynamic type: {x,y} for allowed values, [1,7.5] for bounds, followed by ~4 if a
// preferred value is set. An empty reason still leaves its separating space, hence the double
// spaces in some expected texts.
QString describe(const KvConstraintBase &constraint)
{
    // All four texts go into one arg() call, so a percent sign inside one of them is not taken for
    // a later placeholder.
    QString text = QStringLiteral("%1 %2 %3 %4")
                       .arg(constraint.deviceId(), constraint.location(), constraint.paramId(), constraint.reason());
    if (const auto *choice = dynamic_cast<const KvConstraintChoice *>(&constraint))
        text += QStringLiteral(" {%1}").arg(choice->allowedValues().join(QLatin1Char(',')));
    if (const auto *range = dynamic_cast<const KvConstraintRange *>(&constraint)) {
        text += QStringLiteral(" [%1,%2]").arg(range->minimum()).arg(range->maximum());
        if (range->preferred())
            text += QStringLiteral(" ~%1").arg(*range->preferred());
    }
    return text;
}

} // namespace

TEST(KvConstraintTemplate, ParsesActionsExactly)
{
    // Matching is case-sensitive, and text other than DENY or ACCEPT falls back to 0, the action
    // of REQUIRE: "deny" gives 0, not 1.
    const struct
    {
        const char *text;
        int action;
    } cases[] = { { "REQUIRE", 0 }, { "require", 0 }, { "other", 0 },  { "", 0 },
                  { "DENY", 1 },    { "deny", 0 },    { "ACCEPT", 2 }, { "accept", 0 } };
    for (const auto &c : cases)
        EXPECT_EQ(KvConstraintTemplate::parseConstraintAction(QString::fromUtf8(c.text)), c.action) << c.text;
}

TEST(KvConstraintRange, SatisfiesBoundsInclusively)
{
    // The value is compared as a number, so "1.0" meets the lower bound 1. Text that is no number
    // behaves as 0 would: "abc" fits -1 to 1 but not 1 to 5.
    const struct
    {
        double minimum, maximum;
        const char *value;
        bool satisfied;
    } cases[] = {
        { 1, 5, "5", true },     { 1, 5, "1.0", true },  { 1, 5, "5.01", false },
        { 1, 5, "0.99", false }, { -1, 1, "abc", true }, { 1, 5, "abc", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const KvConstraintRange range("dev", "a[0]", "p", std::nullopt, "", c.minimum, c.maximum, std::nullopt);
        EXPECT_EQ(range.isSatisfied({ { "p", QString::fromUtf8(c.value) } }), c.satisfied);
    }
    const KvConstraintRange range("dev", "a[0]", "p", std::nullopt, "", 1, 5, std::nullopt);
    // The value 3 would fit the range, but it belongs to another parameter, so the constraint on p
    // stays unsatisfied.
    EXPECT_FALSE(range.isSatisfied({ { "other", "3" } }));
}

TEST(KvConstraintRange, SuggestsThePreferredValueWithinTheRangeElseTheMinimum)
{
    // A preferred 7 lies above 1 to 5 and 0.125 below 0.5 to 1, so both give way to the minimum.
    // The reversed range 5 to 1 cannot be satisfied but still suggests its minimum, 5. The text
    // has the form of six-digit general formatting, which turns 1000000 into 1e+06.
    const struct
    {
        double minimum, maximum;
        std::optional<double> preferred;
        bool satisfiable;
        const char *suggestion;
    } cases[] = {
        { 1, 5, 3, true, "3" },
        { 1, 5, 7, true, "1" },
        { 1, 5, std::nullopt, true, "1" },
        { 5, 1, std::nullopt, false, "5" },
        { 1e6, 2e6, std::nullopt, true, "1e+06" },
        { 0.5, 1, 0.125, true, "0.5" },
        { 1, 1, 1, true, "1" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.suggestion);
        const KvConstraintRange range("dev", "a[0]", "p", std::nullopt, "", c.minimum, c.maximum, c.preferred);
        EXPECT_EQ(range.isSatisfiable(), c.satisfiable);
        EXPECT_EQ(range.suggestedValue(), QString::fromUtf8(c.suggestion));
    }
}

TEST(KvConstraintChoice, SatisfiedOnlyByAnExactAllowedText)
{
    const KvConstraintChoice fixed("dev", "a[0]", "p", 1, "why", { "1.0" });
    EXPECT_TRUE(fixed.isSatisfiable());
    EXPECT_EQ(fixed.suggestedValue(), QStringLiteral("1.0"));
    EXPECT_TRUE(fixed.isSatisfied({ { "p", "1.0" } }));
    // Unlike a range, a choice compares text: "1" and "1.0" are the same number but not the same
    // allowed value.
    EXPECT_FALSE(fixed.isSatisfied({ { "p", "1" } }));
    EXPECT_FALSE(fixed.isSatisfied({ { "q", "1.0" } }));

    // With no allowed values nothing can satisfy the constraint, not even an empty text.
    const KvConstraintChoice none("dev", "a[0]", "p", std::nullopt, "", {});
    EXPECT_FALSE(none.isSatisfiable());
    EXPECT_EQ(none.suggestedValue(), QString());
    EXPECT_FALSE(none.isSatisfied({ { "p", "" } }));
}

TEST(KvConstraintTemplate, TargetPatternMustMatchTheWholeLocation)
{
    const KvConstraintTemplate declaration(
        0, "port\\[1\\]", "true",
        oneParam(std::make_unique<KvParamConstraintTemplateFixed>("mode", 0, "needed", "true", "on")));
    FakeEvaluator evaluator;
    EXPECT_EQ(declaration.instantiate("dev", "port[1]", evaluator.callback()).size(), 1u);
    EXPECT_TRUE(declaration.instantiate("dev", "port[10]", evaluator.callback()).empty());
    // The pattern does occur inside xport[1], so only a match tied to the start of the location
    // rejects it.
    EXPECT_TRUE(declaration.instantiate("dev", "xport[1]", evaluator.callback()).empty());
    const auto rule = declaration.locationRule(evaluator.callback());
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->action, 0);
    EXPECT_TRUE(rule->pattern.match("port[1]").hasMatch());
    // The rule hands out its pattern for direct matching, so the pattern itself must be anchored;
    // here the surplus text is at the end.
    EXPECT_FALSE(rule->pattern.match("port[1]x").hasMatch());
    EXPECT_TRUE(evaluator.asked.isEmpty()) << "literals need no evaluation";
}

TEST(KvConstraintTemplate, InvalidOrUnevaluableDeclarationsGiveNothing)
{
    // A validity of false and an expression that fails to evaluate have the same outcome: neither
    // a rule nor constraints. A failing target does this even when the validity is true.
    const struct
    {
        const char *valid;
        const char *target;
        bool rule;
        bool constraints;
    } cases[] = {
        { "true", "p\\[0\\]", true, true },   { "false", "p\\[0\\]", false, false },
        { "`${v}`", "p\\[0\\]", true, true }, { "`${broken}`", "p\\[0\\]", false, false },
        { "true", "`${t}`", true, true },     { "true", "`${broken}`", false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.valid) + " " + c.target);
        // The constructor takes the target before the validity, the reverse of the column order in
        // the table.
        const KvConstraintTemplate declaration(
            1, c.target, c.valid,
            oneParam(std::make_unique<KvParamConstraintTemplateFixed>("mode", std::nullopt, "", "true", "on")));
        FakeEvaluator evaluator;
        evaluator.values = { { "`${v}`", "true" }, { "`${t}`", "p\\[0\\]" } };
        evaluator.errors = { { "`${broken}`", "broken" } };
        EXPECT_EQ(bool(declaration.locationRule(evaluator.callback())), c.rule);
        EXPECT_EQ(declaration.instantiate("dev", "p[0]", evaluator.callback()).size(), c.constraints ? 1u : 0u);
    }
}

TEST(KvConstraintTemplate, InstantiatesEachValidParameterWithTheLocationFilledIn)
{
    // Of the six parameters four come out, in the order declared. "skipped" drops out because its
    // validity evaluates to false, and "failing" because its minimum cannot be evaluated.
    // "preferred" has a failing reason, which only leaves the reason empty and keeps the
    // constraint.
    KvConstraintTemplate::ParamTemplates params;
    params.push_back(
        std::make_unique<KvParamConstraintTemplateFixed>("fixed", 0, "literal reason", "true", expr("REF_LOCATION.v")));
    params.push_back(std::make_unique<KvParamConstraintTemplateRange>("range", 1, expr("why REF_LOCATION"), "true", "1",
                                                                      expr("max"), ""));
    params.push_back(std::make_unique<KvParamConstraintTemplateChoice>("choice", 2, "", expr("ok REF_LOCATION"),
                                                                       QStringList({ "x", expr("opt REF_LOCATION") })));
    params.push_back(std::make_unique<KvParamConstraintTemplateFixed>("skipped", 0, "", expr("no REF_LOCATION"), "v"));
    params.push_back(std::make_unique<KvParamConstraintTemplateRange>("failing", 0, "", "true", expr("bad"), "2", "1"));
    params.push_back(
        std::make_unique<KvParamConstraintTemplateRange>("preferred", 0, expr("bad"), "true", "0", "10", expr("pref")));
    const KvConstraintTemplate declaration(0, expr("REF_LOCATION"), expr("REF_LOCATION ok"), std::move(params));
    FakeEvaluator evaluator;
    // The parameter expressions are listed with blk[3] in place of REF_LOCATION, so they are found
    // only if the location is filled in before evaluation. The target and validity of the
    // declaration itself are looked up as written.
    evaluator.values = { { expr("REF_LOCATION"), "blk\\[\\d\\]" },
                         { expr("REF_LOCATION ok"), "true" },
                         { expr("blk[3].v"), "on" },
                         { expr("why blk[3]"), "because" },
                         { expr("max"), "7.5" },
                         { expr("ok blk[3]"), "true" },
                         { expr("opt blk[3]"), "y" },
                         { expr("no blk[3]"), "false" },
                         { expr("pref"), "4" } };
    evaluator.errors = { { expr("bad"), "bad bound" } };
    const auto constraints = declaration.instantiate("dev", "blk[3]", evaluator.callback());
    QStringList described;
    for (const auto &constraint : constraints)
        described << describe(*constraint);
    EXPECT_EQ(described,
              QStringList({ "dev blk[3] fixed literal reason {on}", "dev blk[3] range because [1,7.5]",
                            "dev blk[3] choice  {x,y}", "dev blk[3] preferred  [0,10] ~4" }));
    // describe() leaves out the severity, so it is compared separately here.
    EXPECT_EQ(constraints[0]->severity(), 0);
    EXPECT_EQ(constraints[1]->severity(), 1);
    EXPECT_EQ(constraints[2]->severity(), 2);
}

// A failing option does not end the evaluation: e1 and e2 are both asked, and the error of e2
// replaces that of e1. The literal "fine" between them never reaches the evaluator.
TEST(KvConstraintTemplate, ChoiceReportsTheLastFailingOption)
{
    const KvParamConstraintTemplateChoice choice("c", std::nullopt, "", "true", { expr("e1"), "fine", expr("e2") });
    FakeEvaluator evaluator;
    evaluator.errors = { { expr("e1"), "first" }, { expr("e2"), "second" } };
    const auto result = choice.instantiate("dev", "a[0]", evaluator.callback());
    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(result.message(), QStringLiteral("second"));
    EXPECT_EQ(evaluator.asked, QStringList({ expr("e1"), expr("e2") }));
}

// A location is filled into expression text, where a quote, backtick or space could change the
// meaning of the expression. Names with bracketed whole-number indices pass, also when joined by
// dots, and an index may be negative. A leading zero as in a[01], text after the closing bracket,
// a trailing dot and a non-ASCII letter are refused.
TEST(KvConstraintTemplate, OnlyPlainLocationsMaySplice)
{
    const struct
    {
        const char *text;
        bool plain;
    } cases[] = {
        { "blk[3]", true },  { "a_1[0].p[12]", true }, { "a[-1]", true },      { "a[1]x", false },
        { "a b[0]", false }, { "a\"[0]", false },      { "`${x}`[0]", false }, { "a[0].", false },
        { "", false },       { "a[01]", false },       { "\u00e4[0]", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KvConstraintTemplate::parseLocation(QString::fromUtf8(c.text)).code == 0, c.plain);
    }
}
