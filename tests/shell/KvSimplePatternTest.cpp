/*
 * Checks a small pattern matcher against QRegularExpression, which serves as the reference for the
 * right answer. Hand-written and generated patterns are compiled, run over short texts and
 * compared with the engine's result. Patterns that compile refuses, and texts that are not plain,
 * must still get the engine's answer through patternMatches. A failure therefore means that the
 * two disagree, or that a pattern landed on the wrong side of the split.
 */
#include "base/KvSimplePattern.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace orvia::config_toolkit;

namespace {

// Compile must accept all of these. Several are here for their edge cases: "zedo|" has an empty
// alternative and so matches any text, "^(a*)*$" repeats a group that can be empty, "a$b" can
// never match, and in "^a|b$" each anchor belongs to one alternative only.
const char *const kPlainPatterns[] = {
    "^zedo\\.zedo$",
    "^ioss$",
    "zedo|ioss",
    "zedo|",
    "amux\\[\\d+\\].*",
    "^amux\\[\\d+\\].*$",
    "^zedo\\[\\d+\\]\\.zedo\\[\\d+\\]$",
    "^(srss|peri)\\[\\d+\\].*$",
    "^tcpwm\\[\\d+\\]\\.cnt\\[\\d+\\]$",
    "^kit\\-name-\\d+(\\.\\d+){1,3}$",
    "^a{2}$",
    "^a{2,}$",
    "^(ab|a)*b?$",
    "^(a*)*$",
    "x?y+z*",
    "^$",
    "",
    "a.c",
    "^a|b$",
    "(^a|b)c",
    "a$b",
    "d\\d{0,2}e",
    "p\\ q",
};

const char *const kTexts[] = {
    "",
    "a",
    "aa",
    "aaa",
    "ab",
    "abb",
    "abab",
    "b",
    "c",
    "ac",
    "bc",
    "abc",
    "a-c",
    "zedo",
    "zedo.zedo",
    "zedo.zedo.x",
    "xzedo.zedo",
    "zedoXzedo",
    "ioss",
    "ioss[0].port[1]",
    "amux[0]",
    "amux[12].x",
    "amux[]",
    "amux[a]",
    "zedo[0].zedo[3]",
    "zedo[0].zedo[3]x",
    "srss[0]",
    "peri[1].div",
    "perisrss[1]",
    "tcpwm[0].cnt[7]",
    "kit-name-1.2",
    "kit-name-1.2.3.4",
    "kit-name-1.2.3.4.5",
    "kit-name-1",
    "kit-name-1.",
    "kit-name-01.20",
    "yz",
    "xyyzz",
    "xz",
    "de",
    "d12e",
    "d123e",
    "p q",
    "pq",
};

} // namespace

// Every plain pattern answers every text exactly as the expression engine does.
TEST(KvSimplePattern, AgreesWithTheExpressionEngine)
{
    for (const char *pattern : kPlainPatterns) {
        const QString patternText = QString::fromLatin1(pattern);
        const auto compiled = KvSimplePattern::compile(patternText);
        // This has to be fatal, because the optional is dereferenced in the loop below.
        ASSERT_TRUE(compiled.has_value()) << pattern;
        const QRegularExpression expression(patternText);
        ASSERT_TRUE(expression.isValid()) << pattern;
        for (const char *text : kTexts) {
            const QString subject = QString::fromLatin1(text);
            const bool expected = expression.match(subject).hasMatch();
            EXPECT_EQ(compiled->matchesPlainText(subject), expected) << pattern << " on '" << text << "'";
            // The same answer is required through the entry point that chooses between matcher and
            // engine itself.
            EXPECT_EQ(patternMatches(expression, subject), expected) << pattern << " on '" << text << "'";
        }
    }
}

// What the automaton does not understand, or could answer differently, goes to the expression engine.
TEST(KvSimplePattern, LeavesOtherPatternsAndTextsToTheExpressionEngine)
{
    // Refusal does not mean that a pattern is invalid: "[a-z]+" and "a{99}" are good expressions
    // outside the supported subset, while "(ab" and "*a" are malformed.
    const char *const notPlain[] = {
        "[a-z]+", "a*?", "a++", "a**", "(?i)abc", "\\w+", "\\1", "a{,2}", "a{3,2}", "a{2", "(ab", "ab)", "*a",
        "^*", "\\", "a}", "a]", "\\bword", "caf\xc3\xa9", "a{99}",
    };
    for (const char *pattern : notPlain)
        EXPECT_FALSE(KvSimplePattern::compile(QString::fromUtf8(pattern)).has_value()) << pattern;

    // These pairs need the engine because of the pattern or the text. In "^ab$" on "ab\n" the
    // dollar also matches before a final newline, so the answer is yes. The literal with the
    // accented letter is split so that the following c is not read as part of the hex escape.
    const struct
    {
        const char *pattern;
        const char *text;
    } cases[] = {
        { "[a-z]+", "abc" },     { "[a-z]+", "123" }, { "^ab$", "ab\n" }, { "^a.b$", "a\nb" },
        { "^\\d+$", "\xd9\xa3" }, { "a.c", "a\xc3\xa9" "c" }, { "(ab", "ab" },
    };
    for (const auto &entry : cases) {
        const QString text = QString::fromUtf8(entry.text);
        const QRegularExpression expression(QString::fromUtf8(entry.pattern));
        EXPECT_EQ(patternMatches(expression, text), expression.match(text).hasMatch()) << entry.pattern;
    }
    EXPECT_FALSE(KvSimplePattern::isPlainText(QStringLiteral("ab\n")));
    EXPECT_FALSE(KvSimplePattern::isPlainText(QString::fromUtf8("caf\xc3\xa9")));
    EXPECT_TRUE(KvSimplePattern::isPlainText(QStringLiteral("ioss[0].port[1]")));

    // A pattern with options is the expression's own business.
    const QRegularExpression caseless(QStringLiteral("^zedo$"), QRegularExpression::CaseInsensitiveOption);
    // The pattern text alone would be simple, but a matcher that ignores the option would compare
    // case and say no.
    EXPECT_TRUE(patternMatches(caseless, QStringLiteral("ZEDO")));
}

// Patterns and texts drawn from a small alphabet with a fixed seed, so that quantifiers, groups, anchors and
// alternatives meet in combinations nobody would write down by hand.
TEST(KvSimplePattern, AgreesWithTheExpressionEngineOnGeneratedPatterns)
{
    const char *const pieces[] = { "a", "b", "1", "\\.", ".", "\\d", "^", "$", "|", "(", ")", "*", "+", "?", "{1,2}",
                                   "{2}", "{0,}", "(a|b)", "(ab)" };
    const char *const alphabet = "ab1.";
    std::uint32_t state = 12345;
    const auto next = [&state](std::uint32_t bound) {
        // Unsigned arithmetic wraps at 32 bits, which keeps the sequence the same on every
        // platform. The first step takes 12345 to 87628868.
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, so eight are dropped before the
        // remainder is taken. The first draw is 342300 % 7 = 0, which makes the first pattern one
        // piece long.
        return (state >> 8) % bound;
    };
    int compared = 0;
    for (int round = 0; round < 3000; ++round) {
        QString pattern;
        const int length = int(next(7)) + 1;
        for (int i = 0; i < length; ++i)
            pattern += QLatin1String(pieces[next(sizeof(pieces) / sizeof(pieces[0]))]);
        const auto compiled = KvSimplePattern::compile(pattern);
        const QRegularExpression expression(pattern);
        // A refused pattern draws no texts, so a change in what compile accepts also shifts all
        // patterns generated after it.
        if (!compiled)
            continue;
        // Whatever compile accepts must also be valid for the engine, or there would be no
        // reference answer.
        ASSERT_TRUE(expression.isValid()) << qPrintable(pattern);
        for (int t = 0; t < 8; ++t) {
            QString text;
            const int textLength = int(next(6));
            for (int i = 0; i < textLength; ++i)
                text += QLatin1Char(alphabet[next(4)]);
            ASSERT_EQ(compiled->matchesPlainText(text), expression.match(text).hasMatch())
                << qPrintable(pattern) << " on '" << qPrintable(text) << "'";
            ++compared;
        }
    }
    // Guards against passing with hardly anything compared. At eight texts a pattern, at least 126
    // of the 3000 patterns must be accepted.
    EXPECT_GT(compared, 1000);
}

TEST(KvSimplePattern, TellsWhichExpressionsItAnswers)
{
    EXPECT_TRUE(isSimplePattern(QRegularExpression(QStringLiteral("^tcpwm\\[\\d+\\]$"))));
    EXPECT_FALSE(isSimplePattern(QRegularExpression(QStringLiteral("^[a-z]+$"))));
    // An invalid expression is not simple either, so the caller is left with the engine's own
    // handling of it.
    EXPECT_FALSE(isSimplePattern(QRegularExpression(QStringLiteral("(ab"))));
    EXPECT_FALSE(isSimplePattern(QRegularExpression(QStringLiteral("ab"), QRegularExpression::CaseInsensitiveOption)));
}
