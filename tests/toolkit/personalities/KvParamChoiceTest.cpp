/*
 * Tests a parameter with a fixed list of choices, in single and multiple selection. Display names
 * and visibility may be expressions, which stay blank and hidden until evaluate has run. A value
 * is judged either before it is stored, by checkValue, or afterwards, by validate, and the
 * selection test requires both to give the same message. The remaining tests cover duplicate
 * entries, the order of evaluation and the splitting of a stored selection.
 */
#include "toolkit/personalities/KvParamChoice.h"

#include "KvPersonalitiesTestSupport.h"

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::parameters;
using namespace orvia::config_toolkit::personalities;
using orvia::test::expr;
using orvia::test::FakeEvaluator;

namespace {

KvParamTemplateChoice choiceTemplate(bool multiSelect, std::vector<KvParamTemplateChoiceEntry> entries)
{
    return KvParamTemplateChoice("c", "Mode", "", "", "", "true", "true", "false", multiSelect, std::move(entries));
}

// Puts value, display name and visibility on one line, so that a single comparison also covers the
// order of the entries.
QString describe(const KvParamChoices &choices)
{
    QStringList lines;
    for (const KvParamChoiceEntry &entry : choices.entries())
        lines << QStringLiteral("%1=%2%3").arg(entry.value, entry.displayText, entry.visible ? "" : " (hidden)");
    return lines.join(QLatin1String(", "));
}

} // namespace

TEST(KvParamChoice, ChecksSelections)
{
    const std::vector<KvParamTemplateChoiceEntry> abc
        = { { "a", "Alpha", "true" }, { "b", "Beta", "true" }, { "h", "Hidden", "false" } };
    // A null error marks a value that must pass. The semicolon separates values only in multiple
    // selection, so a single selection accepts "a;b" only if an entry has exactly that value. In
    // "a;x;h" the valid a is left out of the message, x appears as typed and the hidden h by its
    // display name. A blank counts as empty. The message about no available value needs an empty
    // list; one hidden entry is enough to get the other message.
    const struct
    {
        bool multiSelect;
        std::vector<KvParamTemplateChoiceEntry> entries;
        const char *value;
        const char *error;
    } cases[] = {
        { false, abc, "a", nullptr },
        { false, abc, "a;b", "'a;b' is not a valid choice for the 'Mode' parameter." },
        { false, { { "a;b", "Both", "true" } }, "a;b", nullptr },
        { true, abc, "a;b", nullptr },
        { true, abc, "a;;b", "The 'Mode' parameter must not be empty." },
        { true, abc, "a;x;h", "'x;Hidden' is not a valid choice for the 'Mode' parameter." },
        { false, abc, "h", "'Hidden' is not a valid choice for the 'Mode' parameter." },
        { false, abc, "", "The 'Mode' parameter must not be empty." },
        { false, { { "h", "Hidden", "false" } }, "", "The 'Mode' parameter must not be empty." },
        { false, {}, "", "The 'Mode' parameter requires a value, but no valid value is available." },
        { false, {}, " ", "The 'Mode' parameter requires a value, but no valid value is available." },
        { false, abc, " ", "The 'Mode' parameter must not be empty." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.value) + (c.multiSelect ? " multi" : " single"));
        const KvParamTemplateChoice paramTemplate = choiceTemplate(c.multiSelect, c.entries);
        KvParamChoice param(paramTemplate);
        const KvParamCheck check = param.checkValue(QString::fromUtf8(c.value));
        // The check reports its verdict through the error alone and hands back no choices for this
        // kind of parameter.
        EXPECT_TRUE(check.choices.empty());
        param.storeValue(QString::fromUtf8(c.value));
        const std::vector<KvParamIssue> issues = param.validate();
        if (!c.error) {
            EXPECT_EQ(check.error.code, 0) << check.error.message().toStdString();
            EXPECT_TRUE(issues.empty());
            continue;
        }
        EXPECT_EQ(check.error.code, -1);
        EXPECT_EQ(check.error.message(), QString::fromUtf8(c.error));
        ASSERT_EQ(issues.size(), 1u);
        EXPECT_EQ(issues[0].message, QString::fromUtf8(c.error));
        EXPECT_EQ(issues[0].paramId, QStringLiteral("c"));
    }
}

TEST(KvParamChoice, FirstEntryOfAValueWins)
{
    // The later entry for a is dropped whole. Its hidden state does not affect the first one
    // either.
    const KvParamTemplateChoice paramTemplate
        = choiceTemplate(false, { { "a", "First", "true" }, { "b", "B", "true" }, { "a", "Second", "false" } });
    const KvParamChoice param(paramTemplate);
    EXPECT_EQ(describe(param.choices()), QStringLiteral("a=First, b=B"));
    EXPECT_EQ(KvParamChoice::choiceDisplayName("b", param.choices()), QStringLiteral("B"));
    // A value with no entry stands in for its own name.
    EXPECT_EQ(KvParamChoice::choiceDisplayName("zz", param.choices()), QStringLiteral("zz"));
}

TEST(KvParamChoice, EntryExpressionsRunFirstLastEntryFirstVisibilityBeforeName)
{
    const KvParamTemplateChoice paramTemplate("c", expr("pname"), "", "", "", "true", "true", "false", false,
                                              { { "a", expr("an"), expr("av") }, { "b", expr("bn"), expr("bv") } });
    KvParamChoice param(paramTemplate);
    // Before the first pass an entry given by expressions has an empty name and counts as hidden.
    EXPECT_EQ(describe(param.choices()), QStringLiteral("a= (hidden), b= (hidden)"));
    FakeEvaluator evaluator;
    evaluator.values = { { expr("pname"), "Mode" },
                         { expr("an"), "Alpha" },
                         { expr("av"), "true" },
                         { expr("bn"), "Beta" },
                         { expr("bv"), "false" } };
    ASSERT_EQ(param.evaluate(evaluator.callback()).code, 0);
    // Entries are evaluated from last to first, visibility before name, and the parameter's own
    // name comes after all of them.
    EXPECT_EQ(evaluator.asked, QStringList({ expr("bv"), expr("bn"), expr("av"), expr("an"), expr("pname") }));
    EXPECT_EQ(describe(param.choices()), QStringLiteral("a=Alpha, b=Beta (hidden)"));

    // The failure comes after b has been evaluated and before the name of a. The error is passed
    // on unchanged, and a stays visible as in the pass before.
    evaluator.errors = { { expr("av"), "bad visibility" } };
    const KvError failed = param.evaluate(evaluator.callback());
    EXPECT_EQ(failed.message(), QStringLiteral("bad visibility"));
    EXPECT_EQ(describe(param.choices()), QStringLiteral("a=Alpha, b=Beta (hidden)"));
}

TEST(KvParamChoice, SelectedValuesDropEmptyParts)
{
    const KvParamTemplateChoice paramTemplate = choiceTemplate(true, {});
    KvParamChoice param(paramTemplate);
    // Reading the selection drops the empty parts, although checking a value such as "a;;b"
    // refuses it for the same gap. The template has no entries, so the split does not depend on
    // which choices exist.
    param.storeValue(";a;;b;");
    EXPECT_EQ(param.selectedValues(), QStringList({ "a", "b" }));
}
