/*
 * Checks how a repeated item is multiplied: each copy gets its index, counted from 0, in place of
 * a placeholder such as "$idx". The plain text substitution is tested first, then the expansion of
 * exposed members, parameter templates and firmware entries that builds on the same idea. A count
 * below one leaves the item as a single unexpanded copy.
 */
#include "toolkit/personalities/KvRepeatExpansion.h"

#include "toolkit/personalities/KvParamTemplateBool.h"
#include "toolkit/personalities/KvParamTemplateRange.h"

#include <gtest/gtest.h>

using namespace orvia::config_toolkit::personalities;

TEST(KvRepeatExpansion, SubstitutesEveryOccurrence)
{
    // Matching is literal, case-sensitive and runs from left to right without overlap. In "$$idxx"
    // only the inner "$idx" is replaced, giving "$2x" for index 2, and "###" with "##" gives "1#"
    // because the first two signs are used up.
    const struct
    {
        const char *text;
        int index;
        const char *placeholder;
        const char *expected;
    } cases[] = {
        { "a$idx", 0, "$idx", "a0" },  { "$idx_$idx", 10, "$idx", "10_10" }, { "no marker", 3, "$idx", "no marker" },
        { "$IDX", 1, "$idx", "$IDX" }, { "$$idxx", 2, "$idx", "$2x" },       { "m##", 7, "##", "m7" },
        { "###", 1, "##", "1#" },      { "$idx##", 4, "##", "$idx4" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(substituteRepeatIndex(QString::fromUtf8(c.text), c.index, QString::fromUtf8(c.placeholder)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(KvRepeatExpansion, CountsBelowOneKeepTheItemOnce)
{
    const KvExposedMember member(QStringLiteral("k$idx"), QStringLiteral("p$idx"));
    for (int count : { 0, -3 }) {
        const auto items = expandRepeatCount(member, count);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0], member);
    }
    // A count of one is still a repeat, so "k$idx" becomes "k0", whereas zero or a negative count
    // keeps the marker in the text.
    const auto one = expandRepeatCount(member, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].first, QStringLiteral("k0"));
}

// The whole group is copied for index 0 before index 1 starts, so parameters that belong together
// stay adjacent: b0, r0, b1, r1 rather than b0, b1, r0, r1.
TEST(KvRepeatExpansion, RepeatGroupsGoIndexByIndex)
{
    KvParamTemplateList group;
    group.push_back(std::make_unique<KvParamTemplateBool>("b$idx", "B", "g", "d", "false", "true", "true", "false"));
    group.push_back(std::make_unique<KvParamTemplateRange>("r$idx", "R", "g", "d", "$idx", "true", "true", "false", "0",
                                                           "$idx", "1"));
    const auto copies = expandRepeatedParamTemplates(std::move(group), 2);
    QStringList ids;
    for (const auto &copy : copies)
        ids << copy->id();
    EXPECT_EQ(ids, QStringList({ "b0", "r0", "b1", "r1" }));
    // Position 3 holds r1, a range template, which is what makes the unchecked cast valid. Its
    // maximum was "$idx", so the index reaches the bounds as well as the id.
    EXPECT_EQ(static_cast<const KvParamTemplateRange &>(*copies[3]).maximum(), QStringLiteral("1"));

    KvParamTemplateList once;
    once.push_back(std::make_unique<KvParamTemplateBool>("b$idx", "B", "g", "d", "false", "true", "true", "false"));
    const auto kept = expandRepeatedParamTemplates(std::move(once), 0);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->id(), QStringLiteral("b$idx"));
}

TEST(KvRepeatExpansion, FirmwareCopiesKeepGuardAndAliasTexts)
{
    const KvConditionalFirmware<KvPersonalityFwDefine> define(
        KvPersonalityFwDefine("N$idx", "V$idx", "P$idx", "O$idx", "G$idx", "R$idx"), "I$idx");
    const auto copies = expandRepeatCount(define, 2);
    ASSERT_EQ(copies.size(), 2u);
    const auto &second = copies[1];
    EXPECT_EQ(second.item.name, QStringLiteral("N1"));
    EXPECT_EQ(second.item.value, QStringLiteral("V1"));
    EXPECT_EQ(second.item.isPublic, QStringLiteral("P1"));
    EXPECT_EQ(second.item.preventOverride, QStringLiteral("O1"));
    EXPECT_EQ(second.include, QStringLiteral("I1"));
    // Guard and alias texts keep their marker, while the other fields and the include condition
    // receive the index.
    EXPECT_EQ(second.item.guard, QStringLiteral("G$idx"));
    EXPECT_EQ(second.item.replicateForAliases, QStringLiteral("R$idx"));

    const KvConditionalFirmware<KvPersonalityFwTool> tool(KvPersonalityFwTool("t$idx", { "a$idx", "b" }), "i$idx");
    const auto tools = expandRepeatCount(tool, 3);
    EXPECT_EQ(tools[2].item.value, QStringLiteral("t2"));
    // Each tool argument is substituted separately, and one without a marker is the same in all
    // copies.
    EXPECT_EQ(tools[2].item.args, std::vector<QString>({ "a2", "b" }));
    EXPECT_EQ(tools[2].include, QStringLiteral("i2"));
}
