/*
 * Pins down the exact results of the text helpers, mostly through tables of inputs and expected
 * outputs. Conversions that return a value are compared directly, while comment escaping and
 * marker replacement change a string in place and are checked on that string afterwards. File
 * reading works on files made in a temporary directory, which is deleted with its contents when
 * the test ends.
 */
#include "base/KvStringUtils.h"

#include "tests/common/KvTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;

namespace {

// Decodes as UTF-8 because some tables hold letters and symbols outside ASCII.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(KvStringUtils, BooleanTexts)
{
    EXPECT_EQ(boolToString(true), QStringLiteral("true"));
    EXPECT_EQ(boolToString(false), QStringLiteral("false"));
    // Equal addresses show that the function returns a reference to one lasting string, not a new
    // one for each call.
    EXPECT_EQ(&boolToString(true), &boolToString(true));

    // Only the word "true" counts, in any case. Spaces are not trimmed, and other common words for
    // yes give false.
    const struct
    {
        const char *text;
        bool value;
    } cases[] = {
        { "true", true },   { "TRUE", true }, { "True", true }, { "true ", false },
        { " true", false }, { "1", false },   { "yes", false }, { "", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stringToBool(text(c.text)), c.value);
    }
}

TEST(KvStringUtils, Ranges)
{
    EXPECT_EQ(rangeToString(QStringLiteral("1"), QStringLiteral("8")), QStringLiteral("1-8"));
    // A placeholder inside an argument must survive. Filling "%1-%2" with two chained arg calls
    // would turn the first argument's "%2" into "x" and give "x-x".
    EXPECT_EQ(rangeToString(QStringLiteral("%2"), QStringLiteral("x")), QStringLiteral("%2-x"));

    // A null error marks a text that parses. The name before the dash may be empty, the version
    // after it may not, and a second dash is an error even when the end is a good version.
    const struct
    {
        const char *text;
        const char *name;
        KvVersion version;
        const char *error;
    } cases[] = {
        { "abc-1.2", "abc", KvVersion(1, 2), nullptr },
        { "-1.0", "", KvVersion(1, 0), nullptr },
        { "kit-2.0.0.1483", "kit", KvVersion(2, 0, 0, 1483), nullptr },
        { "a-b-1.0", nullptr, {}, "Exactly 1 dash should be in the string." },
        { "abc", nullptr, {}, "Exactly 1 dash should be in the string." },
        { "abc-", nullptr, {}, "String version is empty" },
        { "abc-x.1", nullptr, {}, "Invalid version number: x.1" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = parseRange(text(c.text));
        if (c.error) {
            EXPECT_EQ(result.code, -1);
            EXPECT_FALSE(result.hasValue());
            EXPECT_EQ(result.message().toStdString(), c.error);
        } else {
            ASSERT_TRUE(result.hasValue());
            EXPECT_EQ(result.value().first, text(c.name));
            EXPECT_EQ(result.value().second, c.version);
        }
    }
}

TEST(KvStringUtils, CIdentifiers)
{
    // A run of unusable characters becomes one underscore, so "a-+-b" gives "a_b". At the end the
    // run is dropped, which leaves "!!!" empty, and a leading digit gets an underscore in front.
    // Letters outside ASCII stay.
    const struct
    {
        const char *text;
        const char *identifier;
    } cases[] = {
        { "1abc", "_1abc" }, { "a b c", "a_b_c" },       { " ab", "_ab" }, { "ab!", "ab" },    { "a__b", "a_b" },
        { "", "" },          { "Zähler 2", "Zähler_2" }, { "_x", "_x" },   { "a-+-b", "a_b" }, { "!!!", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(toCIdentifier(text(c.text)), text(c.identifier));
    }
}

TEST(KvStringUtils, EscapesForComments)
{
    // Escaping the asterisk keeps a text from closing the comment around it. Characters outside
    // ASCII are written by UTF-16 unit, so the emoji becomes two escapes, one for each half of its
    // surrogate pair.
    const struct
    {
        const char *text;
        const char *escaped;
    } cases[] = {
        { "a*b", "a&#x2A;b" },       { "/* é and é */", "/&#x2A; &#xE9; and &#xE9; &#x2A;/" },
        { "plain", "plain" },        { "€", "&#x20AC;" },
        { "😀", "&#xD83D;&#xDE00;" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString value = text(c.text);
        escapeForComment(value);
        EXPECT_EQ(value, text(c.escaped));
    }
}

TEST(KvStringUtils, NumericTexts)
{
    // A whole number also counts as floating. A point needs digits after it but not before it, so
    // ".5" passes and "1." does not. Signs, exponents and spaces are refused, and hex needs its
    // prefix and at least one digit.
    const struct
    {
        const char *text;
        bool integer, floating, hex;
    } cases[] = {
        { "15", true, true, false },   { ".5", false, true, false },    { "1.5", false, true, false },
        { "1.", false, false, false }, { "-1", false, false, false },   { "1e3", false, false, false },
        { "", false, false, false },   { "0XfF", false, false, true },  { "0x", false, false, false },
        { "FF", false, false, false }, { "0x1g", false, false, false }, { " 1", false, false, false },
        { "007", true, true, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isIntegerText(text(c.text)), c.integer);
        EXPECT_EQ(isFloatText(text(c.text)), c.floating);
        EXPECT_EQ(isHexText(text(c.text)), c.hex);
    }
}

TEST(KvStringUtils, FormatsIntegers)
{
    // The width counts digits without the prefix. A positive width pads with zeros in front, so
    // 255 becomes "0x00FF"; a negative one pads behind, so 171 becomes "0xAB00". Base 8 has the
    // prefix "0", and bases 2 and 10 have none.
    const struct
    {
        unsigned int value;
        int base, width;
        const char *text;
    } cases[] = {
        { 255, 16, 4, "0x00FF" }, { 8, 8, 0, "010" },        { 10, 10, 3, "010" },
        { 0, 16, 0, "0x0" },      { 171, 16, -4, "0xAB00" }, { 4294967295u, 16, 0, "0xFFFFFFFF" },
        { 5, 2, 4, "0101" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatInteger(c.value, c.base, c.width), text(c.text));
    }
}

TEST(KvStringUtils, ReadsTextFiles)
{
    QTemporaryDir dir;
    const QString windows = dir.filePath(QStringLiteral("crlf.txt"));
    orvia::test::writeFile(windows, "one\r\ntw\xc3\xb6\r\n");
    EXPECT_EQ(readTextFile(windows), text("one\ntwö\n"));

    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    orvia::test::writeFile(empty, "");
    // QString comparison treats null and empty as equal, so an empty file, a missing one and a
    // directory are only required to give no text.
    EXPECT_EQ(readTextFile(empty), QString());
    EXPECT_EQ(readTextFile(dir.filePath(QStringLiteral("missing.txt"))), QString());
    EXPECT_EQ(readTextFile(dir.path()), QString());
}

TEST(KvStringUtils, ReplacesMarkers)
{
    // Only the complete marker with the exact name is replaced; a longer name, another case or a
    // missing closing brace leaves the text as it was.
    QString value = QStringLiteral("${KvMarkName}+${KvMarkNameX}+${KvMarkName}+${kvmarkname}+${KvMarkName");
    replaceMarker("Name", QStringLiteral("v"), value);
    EXPECT_EQ(value, QStringLiteral("v+${KvMarkNameX}+v+${kvmarkname}+${KvMarkName"));

    value = QStringLiteral("[${KvMarkA}]");
    replaceMarker("A", QString(), value);
    EXPECT_EQ(value, QStringLiteral("[]"));

    // The pairs are applied in order, each to the result of the one before. A turns the text into
    // two B markers, and B then replaces both; in the reverse order the marker brought in by A
    // would remain.
    value = QStringLiteral("${KvMarkA}-${KvMarkB}");
    replaceMarkers({ { "A", QStringLiteral("${KvMarkB}") }, { "B", QStringLiteral("b") } }, value);
    EXPECT_EQ(value, QStringLiteral("b-b"));
}
