/*
 * Compares KvXmlTextWriter with QXmlStreamWriter, which serves as the reference for the expected
 * text. A test describes a document as a list of Call values, and play() sends the same list to
 * either writer, so streamText() and fastText() can differ only by what the writers do. The tests
 * cover document structure, the escaping of attribute values, and the growth and handing over of
 * the text buffer.
 */
#include "base/KvXmlTextWriter.h"

#include <QXmlStreamWriter>

#include <gtest/gtest.h>
#include <vector>

using namespace orvia::config_toolkit;

namespace {

enum class Step { StartDocument, Comment, Start, Attribute, End, EndDocument };

// One writer call as data. The name is the element or attribute name, or the text of a comment;
// the value is used by Attribute alone, and the steps that need neither leave both empty.
struct Call
{
    Step step;
    QString name;
    QString value;
};

// Plays the calls on either writer; the text writer must give the stream writer's text exactly.
template<typename Writer> void play(Writer &writer, const std::vector<Call> &calls)
{
    for (const Call &call : calls) {
        switch (call.step) {
        case Step::StartDocument:
            writer.writeStartDocument();
            break;
        case Step::Comment:
            writer.writeComment(call.name);
            break;
        case Step::Start:
            writer.writeStartElement(call.name);
            break;
        case Step::Attribute:
            writer.writeAttribute(call.name, call.value);
            break;
        case Step::End:
            writer.writeEndElement();
            break;
        case Step::EndDocument:
            writer.writeEndDocument();
            break;
        }
    }
}

QString streamText(const std::vector<Call> &calls)
{
    QString text;
    QXmlStreamWriter writer(&text);
    // The reference has to be formatted with the same indent of 4 that fastText() passes to its
    // writer, or nested elements would differ in white space alone.
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    play(writer, calls);
    return text;
}

QString fastText(const std::vector<Call> &calls)
{
    KvXmlTextWriter writer(4);
    play(writer, calls);
    return writer.takeText();
}

Call start(const char *name)
{
    return { Step::Start, QString::fromUtf8(name), {} };
}

Call attribute(const char *name, const QString &value)
{
    return { Step::Attribute, QString::fromUtf8(name), value };
}

const Call end { Step::End, {}, {} };

} // namespace

TEST(KvXmlTextWriter, WritesTheStreamWritersFormattedText)
{
    const Call document { Step::StartDocument, {}, {} };
    const Call endDocument { Step::EndDocument, {}, {} };
    // Besides ordinary nesting, the rows hold unbalanced calls: elements still open when the
    // document ends, and two more ends than there are open elements. The text writer must treat
    // these as the stream writer does.
    const struct
    {
        const char *what;
        std::vector<Call> calls;
    } cases[] = {
        { "frame",
          { document,
            { Step::Comment, QStringLiteral("made by us"), {} },
            start("Root"),
            attribute("app", QStringLiteral("Plexa")),
            attribute("major", QStringLiteral("2")),
            endDocument } },
        { "nesting",
          { document, start("A"), start("B"), start("C"), attribute("id", QStringLiteral("x")), end, end, start("B"),
            end, start("D"), start("E"), end, end, end, endDocument } },
        { "comment inside", { start("A"), start("B"), { Step::Comment, QStringLiteral("note"), {} }, end, end } },
        { "open elements closed at the end", { document, start("A"), start("B"), start("C"), endDocument } },
        { "end without open element", { start("A"), end, end, end } },
        { "empty names and values", { start(""), attribute("", QString()), end } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fastText(c.calls), streamText(c.calls));
    }
}

TEST(KvXmlTextWriter, EscapesAttributeValuesAsTheStreamWriter)
{
    // The values mix markup, white space, control characters, lone surrogates and the
    // noncharacters U+FFFE and U+FFFF. No expected text is spelled out, as whatever the stream
    // writer makes of them is the answer.
    const QString values[] = {
        QStringLiteral("plain"),
        QStringLiteral("<a href=\"x\">&amp; 'quoted'</a>"),
        QStringLiteral("\t\n\r"),
        QString(QChar(0)) + QChar(0x01) + QChar(0x0B) + QChar(0x0C) + QChar(0x1F),
        QStringLiteral("\U0001F600 surrogate pair, \u00E9, \u4E2D"),
        QString(QChar(0xD800)) + QStringLiteral("lone high, lone low") + QChar(0xDFFF),
        QString(QChar(0xE000)) + QChar(0xFFFD) + QChar(0xFFFE) + QChar(0xFFFF),
        QStringLiteral("mixed < and \x01 and &"),
    };
    for (const QString &value : values) {
        // The trace shows the value in hex because several values hold control characters that
        // would not be readable in a test log.
        SCOPED_TRACE(value.toUtf8().toHex().toStdString());
        const std::vector<Call> calls { start("E"), attribute("v", value), attribute("w", value), end };
        EXPECT_EQ(fastText(calls), streamText(calls));
    }
}

TEST(KvXmlTextWriter, LongTextGrowsAndIsTakenOnce)
{
    std::vector<Call> calls { start("Root") };
    for (int i = 0; i < 5000; ++i) {
        calls.push_back(start("Property"));
        calls.push_back(attribute("value", QString::number(i)));
        calls.push_back(end);
    }
    calls.push_back(end);
    // No indent is given, so the comparison with streamText() also fixes the default indent at 4.
    KvXmlTextWriter writer;
    // Room for 16 characters is far too little for 5000 elements, so the buffer has to grow many
    // times while writing.
    writer.reserve(16);
    play(writer, calls);
    // text() leaves the content in place, so takeText() still returns all of it on the next line;
    // takeText() empties the writer, and a second call returns nothing.
    EXPECT_EQ(writer.text(), streamText(calls));
    EXPECT_EQ(writer.takeText(), streamText(calls));
    EXPECT_TRUE(writer.takeText().isEmpty());
}
