/*
 * Builds the text of XML reading errors, putting the file name and position before the message
 * when they are known. The text is complete once the base class is constructed, so the exception
 * keeps no reference to the reader.
 */
#include "toolkit/devicedb/KvXmlParseException.h"

#include <QCoreApplication>
#include <QFileDevice>
#include <QXmlStreamReader>

namespace orvia::config_toolkit::xml_utils {

namespace {

QString positionedMessage(const QString &file, qint64 line, qint64 column, const QString &message)
{
    // One arg call fills all four places in a single pass, so a "%2" inside a file name or message
    // stays as it is.
    return QCoreApplication::translate("orvia::config_toolkit::xml_utils::KvXmlParseException", "%1(%2,%3): %4")
        .arg(file, QString::number(line), QString::number(column), message);
}

QString deviceName(const QXmlStreamReader &reader)
{
    const QIODevice *device = reader.device();
    // A reader fed from memory has no device; its message then starts at the bracket, as in
    // "(3,7): text".
    if (!device)
        return QString();
    if (const auto *file = qobject_cast<const QFileDevice *>(device))
        return file->fileName();
    return device->objectName();
}

} // namespace

KvXmlParseException::KvXmlParseException(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

KvXmlParseException::KvXmlParseException(const QString &file, int line, int column, const QString &message)
    : std::runtime_error(positionedMessage(file, line, column, message).toStdString())
{
}

KvXmlParseException::KvXmlParseException(QXmlStreamReader &reader, const QString &message)
    : std::runtime_error(
        positionedMessage(deviceName(reader), reader.lineNumber(), reader.columnNumber(), message).toStdString())
{
}

} // namespace orvia::config_toolkit::xml_utils
