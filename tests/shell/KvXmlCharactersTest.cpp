/*
 * Holds KvXmlCharacters against two references: a table of expected positions and Qt's own XML
 * reader. Each text is checked as a QString, then turned into bytes by asStoredInAFile() and
 * checked again as a QByteArray, and the same bytes are put between tags and parsed. The three
 * answers must agree on whether the text is valid. A second test feeds byte sequences that are
 * malformed UTF-8, which a QString could not express.
 */
#include "base/KvXmlCharacters.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;

namespace {

// UTF-8 as an encoder that does not look at surrogates writes it: a lone surrogate becomes its own three bytes.
QByteArray asStoredInAFile(const QString &text)
{
    QByteArray utf8;
    for (int index = 0; index < text.size(); ++index) {
        const QChar character = text.at(index);
        // A complete pair is one character and must be encoded in one go as four bytes; the extra
        // step of the index keeps its low half from being encoded again as a lone surrogate.
        if (character.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
            utf8 += text.mid(index, 2).toUtf8();
            ++index;
        } else if (character.isSurrogate()) {
            const ushort unit = character.unicode();
            // The three-byte pattern is filled by hand, because toUtf8() would replace a lone
            // surrogate and hide it from the check. For U+D800 the bytes are ED, A0 and 80.
            utf8 += char(0xE0 | (unit >> 12));
            utf8 += char(0x80 | ((unit >> 6) & 0x3F));
            utf8 += char(0x80 | (unit & 0x3F));
        } else {
            utf8 += QString(character).toUtf8();
        }
    }
    return utf8;
}

} // namespace

// The check agrees with what the XML reader accepts: every text it passes reads back as written, every text it
// refuses makes the document unreadable.
TEST(KvXmlCharacters, RefusesExactlyWhatAnXmlFileCannotHold)
{
    const struct
    {
        const char *name;
        QString text;
        // Position in UTF-16 units of the first character refused, or -1 when the text is valid.
        int firstInvalid;
        const char *described;
    } cases[] = {
        { "plain", QStringLiteral("Sensor_0 > \"x\" 'y'"), -1, "" },
        { "tab, line feed and return", QStringLiteral("a\tb\nc\rd"), -1, "" },
        { "accents and a pair", QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80"), -1, "" },
        { "last characters of the planes", QString::fromUcs4(U"\uFFFD\U0010FFFF"), -1, "" },
        { "vertical tab", QStringLiteral("ab\x0B"), 2, "U+000B" },
        { "null", QString(QChar(0)) + QStringLiteral("x"), 0, "U+0000" },
        { "escape", QStringLiteral("\x1B[0m"), 0, "U+001B" },
        { "lone high surrogate", QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y"), 1, "U+D800" },
        { "lone low surrogate at the end", QStringLiteral("xy") + QChar(0xDC00), 2, "U+DC00" },
        { "not a character", QStringLiteral("a") + QChar(0xFFFE), 1, "U+FFFE" },
        { "not a character either", QString(QChar(0xFFFF)), 0, "U+FFFF" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KvXmlCharacters::firstInvalid(c.text), c.firstInvalid);
        const bool valid = c.firstInvalid < 0;
        if (!valid) {
            EXPECT_EQ(KvXmlCharacters::describe(c.text, c.firstInvalid), QString::fromUtf8(c.described));
            EXPECT_EQ(KvXmlCharacters::refusal(c.text),
                      QStringLiteral("The text holds the character %1, which an XML file cannot hold.")
                          .arg(QString::fromUtf8(c.described)));
        } else {
            EXPECT_TRUE(KvXmlCharacters::refusal(c.text).isEmpty());
        }

        const QByteArray utf8 = asStoredInAFile(c.text);
        // Only validity is compared here, since this overload counts bytes and the other one
        // UTF-16 units; the two positions differ after a character that takes several bytes.
        EXPECT_EQ(KvXmlCharacters::firstInvalid(utf8) >= 0, !valid);

        QXmlStreamReader reader("<a>" + utf8 + "</a>");
        QString read;
        while (!reader.atEnd()) {
            // The reader may deliver the text in several pieces, so they are joined before
            // comparing.
            if (reader.readNext() == QXmlStreamReader::Characters)
                read += reader.text();
        }
        EXPECT_EQ(!reader.hasError(), valid) << reader.errorString().toStdString();
        // A reader turns a lone carriage return into a line feed, as XML wants.
        if (valid) {
            EXPECT_EQ(read.toStdString(), QString(c.text).replace(QLatin1Char('\r'), QLatin1Char('\n')).toStdString());
        }
    }
}

TEST(KvXmlCharacters, BytesThatAreNotUtf8AreRefused)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        // Byte position where the bad sequence starts, not where it breaks off: "ab" followed by
        // the cut sequence E2 82 gives 2.
        int firstInvalid;
    } cases[] = {
        { "valid", QByteArray("ok \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"), -1 },
        { "stray continuation", QByteArray("ab\x80"), 2 },
        { "truncated sequence", QByteArray("ab\xE2\x82"), 2 },
        { "overlong slash", QByteArray("a\xC0\xAF"), 1 },
        { "overlong three bytes", QByteArray("a\xE0\x80\xAF"), 1 },
        { "above the last plane", QByteArray("a\xF4\x90\x80\x80"), 1 },
        { "invalid lead", QByteArray("\xFF"), 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KvXmlCharacters::firstInvalid(c.bytes), c.firstInvalid);
    }
}
