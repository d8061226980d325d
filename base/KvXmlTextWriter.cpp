/*
 * Builds XML text by plain appends into a buffer that may be longer than what is written: m_size
 * marks the end of the text and m_data points at the buffer's characters. A start tag stays open
 * until a later call closes it, so attributes can still be added and an element without content
 * ends in "/>". The open element names give both the indentation level and the end tags. Values
 * are escaped here, except those with unusual characters, which a QXmlStreamWriter escapes whole.
 */
#include "base/KvXmlTextWriter.h"

#include <QXmlStreamWriter>

#include <algorithm>

namespace orvia::config_toolkit {

namespace {

// Written as they stand, apart from the four characters that have entities. Control characters, surrogates and
// the non-characters at the end of the plane follow rules of the stream writer's own (some become references,
// some are dropped), so a value holding any of them is escaped by a stream writer.
bool isPlain(ushort code)
{
    return code >= 0x20 && code < 0xD800 && code != '<' && code != '>' && code != '&' && code != '"';
}

// Tab and line feed count as well, so a value of several lines takes this slower way.
bool needsStreamWriter(ushort code)
{
    return code < 0x20 || code >= 0xD800;
}

// Writes the value as an attribute of a throwaway element and cuts it out again. The start tag is
// still open then, so only the closing quote follows the value, hence the - 1.
QString escapedByStreamWriter(const QString &value)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("a"));
    writer.writeAttribute(QStringLiteral("v"), value);
    const int prefix = 6; // <a v="
    return text.mid(prefix, text.size() - prefix - 1);
}

} // namespace

KvXmlTextWriter::KvXmlTextWriter(int indent)
    : m_indentWidth(indent)
{
}

// The characters must not lie in m_text itself, since grow() may move the buffer before they are
// copied.
inline void KvXmlTextWriter::append(const QChar *characters, int count)
{
    if (m_size + count > m_text.size())
        grow(m_size + count);
    std::copy(characters, characters + count, m_data + m_size);
    m_size += count;
}

inline void KvXmlTextWriter::append(const QString &text)
{
    append(text.constData(), text.size());
}

inline void KvXmlTextWriter::append(QLatin1String text)
{
    if (m_size + text.size() > m_text.size())
        grow(m_size + text.size());
    for (const char c : text)
        m_data[m_size++] = QLatin1Char(c);
}

inline void KvXmlTextWriter::append(QChar character)
{
    if (m_size == m_text.size())
        grow(m_size + 1);
    m_data[m_size++] = character;
}

// At least doubling keeps reallocations rare over many small appends. m_data is fetched again
// because resize() may move the buffer.
void KvXmlTextWriter::grow(int size)
{
    m_text.resize(std::max(size, 2 * m_text.size()));
    m_data = m_text.data();
}

void KvXmlTextWriter::writeStartDocument()
{
    finishStartTag();
    append(QLatin1String("<?xml version=\"1.0\"?>"));
}

void KvXmlTextWriter::writeComment(const QString &text)
{
    finishStartTag();
    writeIndent(m_openElements.size());
    append(QLatin1String("<!--"));
    append(text);
    append(QLatin1String("-->"));
    m_lastWasStartElement = false;
}

void KvXmlTextWriter::writeStartElement(const QString &name)
{
    finishStartTag();
    // The level is taken before the name is pushed, so the root element gets level 0: a line feed
    // without spaces.
    writeIndent(m_openElements.size());
    m_openElements.push_back(name);
    append(QLatin1Char('<'));
    append(name);
    m_inStartTag = m_lastWasStartElement = true;
}

// Belongs directly after writeStartElement() or another attribute; once the tag is finished, the
// text would land in the element's content.
void KvXmlTextWriter::writeAttribute(const QString &name, const QString &value)
{
    append(QLatin1Char(' '));
    append(name);
    append(QLatin1String("=\""));
    writeEscaped(value);
    append(QLatin1Char('"'));
}

void KvXmlTextWriter::writeEndElement()
{
    if (m_openElements.empty())
        return;
    if (m_inStartTag) {
        append(QLatin1String("/>"));
        m_inStartTag = m_lastWasStartElement = false;
        m_openElements.pop_back();
        return;
    }
    if (!m_lastWasStartElement)
        writeIndent(m_openElements.size() - 1);
    m_lastWasStartElement = false;
    append(QLatin1String("</"));
    append(m_openElements.back());
    append(QLatin1Char('>'));
    m_openElements.pop_back();
}

void KvXmlTextWriter::writeEndDocument()
{
    while (!m_openElements.empty())
        writeEndElement();
    append(QLatin1Char('\n'));
}

void KvXmlTextWriter::reserve(int size)
{
    if (size > m_text.size())
        grow(size);
}

// Cuts off the unused tail and hands the buffer over without copying it. The open elements and
// flags are not reset, so writeEndDocument() comes first.
QString KvXmlTextWriter::takeText()
{
    m_text.resize(m_size);
    QString text;
    text.swap(m_text);
    m_data = nullptr;
    m_size = 0;
    return text;
}

void KvXmlTextWriter::finishStartTag()
{
    if (!m_inStartTag)
        return;
    append(QLatin1Char('>'));
    m_inStartTag = false;
}

void KvXmlTextWriter::writeIndent(std::size_t level)
{
    // Entries are made once and kept; with a width of 4, entry 2 is a line feed and 8 spaces.
    while (m_indents.size() <= level)
        m_indents.push_back(QLatin1Char('\n') + QString(int(m_indents.size()) * m_indentWidth, QLatin1Char(' ')));
    append(m_indents[level]);
}

void KvXmlTextWriter::writeEscaped(const QString &value)
{
    const QChar *begin = value.constBegin();
    const QChar *end = value.constEnd();
    const QChar *plainEnd = std::find_if_not(begin, end, [](QChar c) { return isPlain(c.unicode()); });
    const int start = m_size;
    append(begin, int(plainEnd - begin));
    for (const QChar *it = plainEnd; it != end; ++it) {
        const ushort code = it->unicode();
        if (isPlain(code)) {
            append(*it);
            continue;
        }
        if (needsStreamWriter(code)) {
            // Drops what was written of this value, so that one writer escapes all of it: "a<b"
            // followed by a tab has already put out "a&lt;b" here.
            m_size = start;
            append(escapedByStreamWriter(value));
            return;
        }
        switch (code) {
        case '<':
            append(QLatin1String("&lt;"));
            break;
        case '>':
            append(QLatin1String("&gt;"));
            break;
        case '&':
            append(QLatin1String("&amp;"));
            break;
        // Only the double quote is left, as the two checks above have dealt with the rest.
        default:
            append(QLatin1String("&quot;"));
        }
    }
}

} // namespace orvia::config_toolkit
