/*
 * Tests a parameter whose choices are the personalities found in the design. The choices are
 * looked up on first use and kept until the next evaluation pass, and the constraints that follow
 * from the chosen value are rebuilt in that pass too. Tests therefore call evaluate after changing
 * the design or the value, and some look just before it to see the old state. The Block helper
 * ties a template, a parameter, a fake design and a fake evaluator together.
 */
#include "toolkit/personalities/KvParamBlock.h"

#include "KvPersonalitiesTestSupport.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamConstraintTemplateFixed.h"

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::parameters;
using namespace orvia::config_toolkit::personalities;
using orvia::test::expr;
using orvia::test::FakeDesignContext;
using orvia::test::FakeEvaluator;

namespace {

// Each declaration requires "clk" of the named personality to be "on"; the action and pattern make its rule.
validation::KvConstraintTemplateList constraints(const std::vector<std::pair<int, const char *>> &rules)
{
    validation::KvConstraintTemplateList list;
    for (const auto &rule : rules) {
        // The parameter list is moved into its rule, so each rule needs one of its own.
        validation::KvConstraintTemplate::ParamTemplates params;
        params.push_back(
            std::make_unique<validation::KvParamConstraintTemplateFixed>("clk", std::nullopt, "", "true", "on"));
        list.push_back(std::make_unique<validation::KvConstraintTemplate>(rule.first, QString::fromUtf8(rule.second),
                                                                          "true", std::move(params)));
    }
    return list;
}

// The template is declared before the parameter that is constructed from it; swapping the two
// would use the template before it exists.
struct Block
{
    explicit Block(const QString &canBeEmpty = QStringLiteral("false"), validation::KvConstraintTemplateList list = {})
        : paramTemplate("timer", "Timer", "", "", "true", "false", "^cnt$", canBeEmpty, std::move(list))
        , param(paramTemplate)
    {
        // The context is declared after the parameter, so it is not yet constructed in the
        // initialiser list and can only be handed over in the body.
        param.setDesignContext(&context);
    }

    // Gives "device location" strings in the order of the connections and keeps duplicates, so a
    // test can see that two rules produced two constraints.
    QStringList constrained() const
    {
        QStringList locations;
        for (const auto &constraint : param.connections())
            locations << constraint->deviceId() + " " + constraint->location();
        return locations;
    }

    KvParamTemplateBlock paramTemplate;
    KvParamBlock param;
    FakeDesignContext context;
    FakeEvaluator evaluator;
};

} // namespace

TEST(KvParamBlock, OffersNamedPersonalitiesOfTheBlockTypeInNumericOrder)
{
    Block block;
    // cnt[10] is added first to show that the order is numeric: 2 comes before 10, which plain
    // text sorting would reverse. The personality without a name is not offered, and pin[0] is not
    // of the type in the template's pattern ^cnt$, which is compared without the index.
    block.context.addPersonality("cnt[10]", "cnt10", "x (cnt10)");
    block.context.addPersonality("cnt[2]", "cnt2", "x (cnt2)");
    block.context.addPersonality("cnt[3]", "", "unnamed");
    block.context.addPersonality("pin[0]", "pin0", "not a counter");
    const KvParamChoices choices = block.param.choices();
    EXPECT_EQ(choices.values(), QStringList({ "cnt2", "cnt10" }));
    EXPECT_EQ(choices.find("cnt2")->displayText, QStringLiteral("x (cnt2)"));
    EXPECT_EQ(choices.find("cnt2")->guidance, KvParamChoiceEntry::NONE);
    EXPECT_EQ(block.param.kind(), 8);
    EXPECT_FALSE(block.param.isMultiSelect());

    block.context.addPersonality("cnt[1]", "cnt1", "x (cnt1)");
    EXPECT_EQ(block.param.choices().size(), 2) << "kept until the next evaluation pass";
    // Two calls to choices made a single search of the design, so the new cnt[1] stays unseen
    // until evaluate drops the kept list.
    EXPECT_EQ(block.context.calls.filter("find").size(), 1);
    ASSERT_EQ(block.param.evaluate(block.evaluator.callback()).code, 0);
    EXPECT_EQ(block.param.choices().values(), QStringList({ "cnt1", "cnt2", "cnt10" }));
}

TEST(KvParamBlock, ChecksValues)
{
    const struct
    {
        const char *name;
        const char *canBeEmpty;
        bool withPersonalities;
        const char *value;
        const char *error;
    } cases[] = {
        { "nothing to choose, empty", "false", false, "",
          "The 'Timer' parameter requires a value, but no valid value is available." },
        { "nothing to choose, named", "false", false, "cnt2",
          "'cnt2' is not a valid choice for the 'Timer' parameter." },
        { "empty allowed", "true", false, "", nullptr },
        { "empty with choices", "false", true, "", "The 'Timer' parameter must not be empty." },
        { "a choice", "false", true, "cnt2", nullptr },
        { "denied by the rules", "false", true, "cnt3", "'x (cnt3)' is not a valid choice for the 'Timer' parameter." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The rule uses action 1, which denies the locations its pattern matches. The brackets are
        // escaped because the pattern is a regular expression, so only cnt[3] is ruled out.
        Block block(QString::fromUtf8(c.canBeEmpty), constraints({ { 1, "cnt\\[3\\]" } }));
        if (c.withPersonalities) {
            block.context.addPersonality("cnt[2]", "cnt2", "x (cnt2)");
            block.context.addPersonality("cnt[3]", "cnt3", "x (cnt3)");
        }
        ASSERT_EQ(block.param.evaluate(block.evaluator.callback()).code, 0);
        // storeValue accepts values that validate then refuses. A denied choice is reported by its
        // display text, while an unknown value such as cnt2 without personalities is reported as
        // it stands.
        block.param.storeValue(QString::fromUtf8(c.value));
        const std::vector<KvParamIssue> issues = block.param.validate();
        if (!c.error) {
            EXPECT_TRUE(issues.empty()) << issues.front().message.toStdString();
            continue;
        }
        ASSERT_EQ(issues.size(), 1u);
        EXPECT_EQ(issues[0].message, QString::fromUtf8(c.error));
    }
}

TEST(KvParamBlock, ConstraintsFollowTheValueAtTheNextPass)
{
    // With action 0 a matching rule adds a constraint on the chosen location. cnt[2] matches both
    // patterns and gives two entries; cnt[5] matches only the first and gives one.
    Block block(QStringLiteral("false"), constraints({ { 0, "cnt\\[\\d\\]" }, { 0, "cnt\\[2\\]" } }));
    block.context.addPersonality("cnt[2]", "cnt2", "x (cnt2)", "devA");
    block.context.addPersonality("cnt[5]", "cnt5", "x (cnt5)", "devB");
    block.context.addPersonality("cnt 7[0]", "odd", "odd");
    ASSERT_EQ(block.param.setValue("cnt2").code, 0);
    EXPECT_TRUE(block.constrained().isEmpty());
    ASSERT_EQ(block.param.evaluate(block.evaluator.callback()).code, 0);
    EXPECT_EQ(block.constrained(), QStringList({ "devA cnt[2]", "devA cnt[2]" }));

    ASSERT_EQ(block.param.setValue("cnt5").code, 0);
    // Setting the value leaves the constraints on the former choice until the next pass replaces
    // them.
    EXPECT_EQ(block.constrained(), QStringList({ "devA cnt[2]", "devA cnt[2]" }));
    ASSERT_EQ(block.param.evaluate(block.evaluator.callback()).code, 0);
    EXPECT_EQ(block.constrained(), QStringList({ "devB cnt[5]" }));

    // No value, an unknown name, and a location that neither pattern matches must all leave no
    // constraint behind. The first round also shows that the one on cnt[5] is removed.
    for (const char *value : { "", "nobody", "odd" }) {
        ASSERT_EQ(block.param.setValue(QString::fromUtf8(value)).code, 0);
        ASSERT_EQ(block.param.evaluate(block.evaluator.callback()).code, 0);
        EXPECT_TRUE(block.constrained().isEmpty()) << value;
    }
}

TEST(KvParamBlock, AutoConnectsTheOnlyVisibleChoice)
{
    Block block;
    block.context.addPersonality("cnt[2]", "cnt2", "x (cnt2)");
    EXPECT_TRUE(block.param.autoConnectSingleChoice());
    EXPECT_EQ(block.param.value(), QStringLiteral("cnt2"));
    // The value is already set, so the second call has nothing to do and says so.
    EXPECT_FALSE(block.param.autoConnectSingleChoice());
}

TEST(KvParamBlock, CanBeEmptyMayBeAnExpression)
{
    Block block(expr("empty"));
    // Until the expression has been evaluated the answer is no. After the pass an empty value is
    // valid even though there is nothing to choose.
    EXPECT_FALSE(block.param.canBeEmpty());
    block.evaluator.values = { { expr("empty"), "true" } };
    ASSERT_EQ(block.param.evaluate(block.evaluator.callback()).code, 0);
    EXPECT_TRUE(block.param.canBeEmpty());
    EXPECT_TRUE(block.param.validate().empty());
}
