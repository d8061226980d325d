#pragma once

#include <QString>

#include <vector>

namespace orvia::config_toolkit {

// Writes an XML document into a text character for character as QXmlStreamWriter does with automatic
// formatting, for the calls a configuration file needs. The stream writer spends most of its time on
// namespace bookkeeping and small allocations per call; the configuration text is rebuilt on every modified
// check, so it is written here by plain appends instead.
class KvXmlTextWriter
{
public:
    explicit KvXmlTextWriter(int indent = 4);

    // The declaration without an encoding, as a stream writer on a string writes it.
    void writeStartDocument();
    void writeComment(const QString &text);
    void writeStartElement(const QString &name);
    // Written into the open start tag; the value is escaped.
    void writeAttribute(const QString &name, const QString &value);
    // Closes an element without content in its start tag.
    void writeEndElement();
    // Closes every open element and ends the text with a line feed.
    void writeEndDocument();

    // Room for a text of that many characters, so that a text of a known size is written without growing.
    void reserve(int size);
    QString text() const { return m_text.left(m_size); }
    QString takeText();

private:
    void append(const QChar *characters, int count);
    void append(const QString &text);
    void append(QLatin1String text);
    void append(QChar character);
    void grow(int size);
    void finishStartTag();
    void writeIndent(std::size_t level);
    void writeEscaped(const QString &value);

    // Written into a buffer of its own length, which is cut to the written size when the text is taken: a
    // QString append checks sharing and capacity on every call, which is most of the cost on a large text.
    QString m_text;
    QChar *m_data = nullptr;
    int m_size = 0;
    int m_indentWidth;
    // Line feed and indentation per nesting level.
    std::vector<QString> m_indents;
    std::vector<QString> m_openElements;
    bool m_inStartTag = false;
    bool m_lastWasStartElement = false;
};

} // namespace orvia::config_toolkit
