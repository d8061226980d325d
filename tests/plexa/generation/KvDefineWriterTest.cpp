/*
 * Checks the two helpers that put configuration values into C text. KvDefineWriter gathers
 * defines, formatted lines, pin entries and preprocessor checks in one buffer, which text()
 * returns, so the order of the calls is the order of the output. KvCText changes names from a
 * configuration so that they can stand in an identifier, a comment or an #error line without
 * ending it early. The tests compare whole texts, blanks included.
 */
#include "plexa/generation/KvDefineWriter.h"

#include "plexa/generation/KvCText.h"

#include <gtest/gtest.h>

using namespace orvia::plexa;

TEST(KvDefineWriter, AlignsDefinesWithoutCuttingLongTexts)
{
    const struct
    {
        const char *name;
        const char *value;
        // Widths are minimums. A name of 40 characters or more gets no filling, only the
        // separating blank, and the value is still filled to 6: the name of exactly forty has 1 +
        // 1 = 2 blanks, the longer one 1 + 2 = 3. A value wider than 6 gets none, so WIDE has 36 +
        // 1 = 37. The prefix does not count towards the 40.
        int blanks;
    } cases[] = {
        // 28 blanks fill the name to 40, one separates, two fill the value to 6.
        { "WIDGET_COUNT", "(3u)", 31 },
        { "A_NAME_OF_EXACTLY_FORTY_CHARACTERS_LONG_", "(10u)", 2 },
        { "A_NAME_THAT_IS_LONGER_THAN_FORTY_CHARACTERS_X", "(1u)", 3 },
        { "WIDE", "(1234567u)", 37 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KvDefineWriter writer(1000);
        writer.setPrefix("KV_PLEXA_");
        writer.addDefine(c.name, QString::fromLatin1(c.value));
        EXPECT_EQ(writer.text(),
                  QStringLiteral("#define KV_PLEXA_%1%2%3\n")
                      .arg(QLatin1String(c.name), QString(c.blanks, QLatin1Char(' ')), QLatin1String(c.value)));
    }
    KvDefineWriter writer(1000);
    // The number is written as "(3u)". No prefix is set on this writer, so the name follows
    // "#define " directly and is filled by 39 blanks.
    writer.addNumberDefine("X", 3u);
    EXPECT_EQ(writer.text(), QStringLiteral("#define X%1(3u)\n").arg(QString(39 + 1 + 2, QLatin1Char(' '))));
}

// The formatted write gives what QString::arg gives, also for formats and values the in-place writing must
// leave to it.
TEST(KvDefineWriter, FormattedWritesReadAsArgumentSubstitution)
{
    const struct
    {
        const char *format;
        QVariant value;
    } cases[] = {
        { "{ /* %1 */", QStringLiteral("Button0_Sns0") },
        { "%1", 42u },
        { "%1_PORT, %1_PIN,", QStringLiteral("Pin") }, // every marker
        { ".numPins = %1u,", QStringLiteral("%2 stays") }, // a marker inside the value is not read again
        { "%10 and %1", QStringLiteral("x") }, // "%10" is another marker
        { "100%% of %1", QStringLiteral("y") },
        { "%L1", 1234567 },
        { "no marker", QStringLiteral("z") },
        { "%2 then %3", QStringLiteral("w") }, // the lowest marker is the one replaced
        { "", QStringLiteral("v") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        KvDefineWriter writer(100);
        writer.writeFormatted(c.format, c.value);
        // QString::arg itself gives the expected text, so the table needs no results. For "%10 and
        // %1" that is "%10 and x", and a format without a marker stays as it is.
        EXPECT_EQ(writer.text(), QString::fromLatin1(c.format).arg(c.value.toString()));
    }
}

TEST(KvDefineWriter, WritesPinEntriesAndChecks)
{
    KvDefineWriter writer(1000);
    // The 4 is the indentation of the braces; the port and pin lines stand four blanks further in.
    writer.writePinEntry(QStringLiteral("Button0_Sns0"), 4);
    // A capacitor needs three macros, its port number among them, a sensor only two.
    writer.writeCapacitorCheck(QStringLiteral("Cmod"));
    writer.writeSensorCheck(QStringLiteral("Button0_Sns0"));
    writer.writeDefineCheck("KV_PLEXA_CPU_CLK", "CPU clock frequency is not set");
    EXPECT_EQ(writer.text().toStdString(),
              "    { /* Button0_Sns0 */\n"
              "        Button0_Sns0_PORT,\n"
              "        Button0_Sns0_PIN,\n"
              "    },\n"
              "#if !defined(Cmod_PORT) || !defined(Cmod_PIN) || !defined(Cmod_PORT_NUM)\n"
              "#error Cmod Capacitor is not assigned: missing #define Cmod_PORT, #define Cmod_PIN, #define "
              "Cmod_PORT_NUM\n"
              "#endif\n"
              "\n"
              "#if !defined(Button0_Sns0_PORT) || !defined(Button0_Sns0_PIN)\n"
              "#error Button0_Sns0 Sensor is not assigned: missing #define Button0_Sns0_PORT, #define "
              "Button0_Sns0_PIN\n"
              "#endif\n"
              "\n"
              "#if !defined(KV_PLEXA_CPU_CLK)\n"
              "#error CPU clock frequency is not set: missing #define KV_PLEXA_CPU_CLK\n"
              "#endif\n"
              "\n");
}

TEST(KvCText, KeepsConfigurationTextInsideItsPlace)
{
    const struct
    {
        const char *text;
        // A character that is no ASCII letter, digit or underscore becomes one underscore. A
        // leading digit gets an underscore in front, and an empty text becomes "_", since neither
        // could start an identifier.
        const char *identifier;
        const char *comment;
        // As for a comment, but backslashes at the end are dropped as well, because there they
        // would join the following line to the #error.
        const char *error;
    } cases[] = {
        { "Button0_Sns0", "Button0_Sns0", "Button0_Sns0", "Button0_Sns0" },
        { "", "_", "", "" },
        { "9lives", "_9lives", "9lives", "9lives" },
        { "a b-c", "a_b_c", "a b-c", "a b-c" },
        { "end*/start", "end__start", "end* /start", "end* /start" },
        { "open/*", "open__", "open/ *", "open/ *" },
        { "x*/*/y", "x____y", "x* / * /y", "x* / * /y" },
        { "line\nbreak\r\n", "line_break__", "line break  ", "line break  " },
        { "trigraph?"
          "?/",
          "trigraph___", "trigraph? ?/", "trigraph? ?/" },
        { "tail\\\\", "tail__", "tail\\\\", "tail" },
        { "\xc3\xa4rger", "_rger", "\xc3\xa4rger", "\xc3\xa4rger" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The last case is two bytes of UTF-8 but one character, so the identifier gets a single
        // underscore for it.
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(KvCText::identifier(text).toStdString(), c.identifier);
        EXPECT_EQ(KvCText::comment(text).toUtf8().toStdString(), c.comment);
        EXPECT_EQ(KvCText::errorText(text).toUtf8().toStdString(), c.error);
    }
}
