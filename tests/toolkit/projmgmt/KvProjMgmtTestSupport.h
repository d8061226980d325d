#pragma once

#include "toolkit/projmgmt/IKvDesignFileElement.h"

#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <ostream>

namespace orvia::test {

// Joins lines so that expected texts read like the file.
inline QString lines(std::initializer_list<const char *> parts)
{
    QStringList out;
    for (const char *part : parts)
        out.append(QString::fromUtf8(part));
    return out.join(QLatin1Char('\n'));
}


// Reads one element from its XML text as a file of the given version would; returns the reader's error, if any.
inline QString readElement(config_toolkit::projmgmt::IKvDesignFileElement &element, const QString &xml,
                           int fileVersion = 12)
{
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement())
        return QStringLiteral("no element");
    element.readXml(reader, fileVersion);
    return reader.hasError() ? reader.errorString() : QString();
}

// The element as the design file writes it, indented, without the XML declaration.
inline QString writeElement(config_toolkit::projmgmt::IKvDesignFileElement &element)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    element.writeXml(writer);
    writer.writeEndDocument();
    return text.trimmed();
}

} // namespace orvia::test

// Failure messages show texts, not code units.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
