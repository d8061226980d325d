/*
 * Turns a layout file's path into checked XML bytes and gives readers the helpers to walk them.
 * readContent is the centre: it reads the stored bytes, optionally passes them through the
 * data-file loader, then refuses entity declarations and excess elements before a parser sees the
 * content. The attribute helpers either fall back to a default or raise an error on the shared
 * QXmlStreamReader, which stops further reading and which the caller finds through hasError.
 * positionFailure then turns that reader state into a located message, so it has to be called
 * while the reader still stands at the error.
 */
#include "toolkit/devicedb/KvLayoutReader.h"

#include "toolkit/devicedb/KvDeviceDataFile.h"
#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/devicedb/KvDeviceDbResources.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "toolkit/devicedb/KvXmlUtils.h"

#include <QBuffer>
#include <QObject>

#include <cstring>

namespace orvia::config_toolkit::devicedb::layout {

QString tr(const char *text)
{
    return QObject::tr(text);
}

KvError pathFailure(const QString &path, const QString &text)
{
    return KvError(tr("%1: %2").arg(path, text));
}

KvError pathFailure(const QString &path, const KvError &error)
{
    // The text overload builds the message and the original code is put back, so callers can still
    // tell a limit refusal from other failures.
    return KvError(error.code, pathFailure(path, error.message()).message());
}

KvError positionFailure(const QString &path, const QXmlStreamReader &reader)
{
    return KvError(tr("%1(%2,%3): %4")
                       .arg(path, QString::number(reader.lineNumber()), QString::number(reader.columnNumber()),
                            reader.errorString()));
}

KvError checkSchema(bool validate, const QString &path, const QString &schemaPath)
{
    if (!validate)
        return KvError::success();
    initDeviceDbResources();
    return xml_utils::validateFileWithSchema(path, schemaPath);
}

namespace {

// The start tags of XML content: each '<' that opens neither an end tag, a comment, a declaration nor a
// processing instruction. Markup inside comments and CDATA sections counts too, so this is an upper bound of
// the elements, found without parsing.
qint64 startTags(const QByteArray &content)
{
    qint64 count = 0;
    const char *const end = content.constData() + content.size();
    const char *at = content.constData();
    while (at + 1 < end) {
        // The search leaves out the last byte, so at[1] can be read after every hit. For
        // "<a><b/></a>" the count is 2: "<a" and "<b" count, "</" does not.
        at = static_cast<const char *>(std::memchr(at, '<', std::size_t(end - 1 - at)));
        if (!at)
            break;
        if (at[1] != '/' && at[1] != '!' && at[1] != '?')
            ++count;
        ++at;
    }
    return count;
}

KvError checkElements(const QString &path, const QByteArray &content, qint64 *elementBudget)
{
    const qint64 elements = startTags(content);
    const qint64 perFile = KvDeviceDbLimits::current().maxElementsPerFile;
    if (elements > perFile)
        return limitExceeded(path,
                             KvDeviceDbLimits::refusal(tr("The file holds more than %1 elements").arg(perFile),
                                                       KvDeviceDbLimits::settingName("maxElementsPerFile")));
    // A null budget means that only the per-file limit applies.
    if (!elementBudget)
        return KvError::success();
    // Both checks come before the subtraction, so a refused file takes nothing. With a budget of
    // 100, a file of 30 leaves 70; a following file of 80 fails and the budget stays at 70.
    if (elements > *elementBudget)
        return limitExceeded(
            path,
            KvDeviceDbLimits::refusal(tr("The files read with this one hold too many elements together"),
                                      KvDeviceDbLimits::settingName("maxConnectivityElements")));
    *elementBudget -= elements;
    return KvError::success();
}

} // namespace

KvResultOrError<QByteArray> readContent(const QString &path, bool throughLoader, QString *openError,
                                        qint64 *elementBudget)
{
    // Read to the size limit only: a file may report a size below what it holds (a system file reports none).
    auto stored = readWithinLimits(path, openError);
    if (stored.isFailure())
        return stored.error();
    // The buffer works on the byte array inside stored and does not own it, so stored has to
    // outlive the loader call.
    QBuffer buffer(&stored.value());
    buffer.open(QIODevice::ReadOnly);
    auto content = throughLoader ? loadDeviceDataFile(buffer) : stored;
    if (content.isFailure())
        return pathFailure(path, content.error());
    // The checks run on the loader's output rather than the stored bytes, because that output is
    // what the XML parser will receive.
    const KvError entities = xml_utils::refuseEntityDeclarations(path, content.value());
    if (entities.isFailure())
        return entities;
    const KvError elements = checkElements(path, content.value(), elementBudget);
    if (elements.isFailure())
        return elements;
    return content;
}

bool checkXmlVersion(QXmlStreamReader &reader)
{
    const QString text = reader.attributes().value(QLatin1String("xml_version")).toString();
    bool ok = false;
    const int version = text.toInt(&ok, 10);
    // A missing or non-numeric attribute leaves ok false and is refused like version 2; 0 and
    // negative numbers pass.
    if (ok && version <= 1)
        return true;
    reader.raiseError(tr("Unsupported version %1").arg(text));
    return false;
}

void forEachChild(QXmlStreamReader &reader, const std::function<bool(const QStringRef &name)> &handler)
{
    // readNextStartElement returns false at the end tag of the current element. A handler that
    // returns true without reading its child to the end would make the loop go on inside that
    // child and stop at the wrong end tag.
    while (reader.readNextStartElement()) {
        if (!handler(reader.name()))
            reader.skipCurrentElement();
    }
}

QString textAttribute(const QXmlStreamReader &reader, const char *name)
{
    return reader.attributes().value(QLatin1String(name)).toString();
}

int intAttribute(const QXmlStreamReader &reader, const char *name)
{
    return reader.attributes().value(QLatin1String(name)).toInt(nullptr, 10);
}

int intAttributeOr(const QXmlStreamReader &reader, const char *name, int fallback)
{
    bool ok = false;
    const int value = reader.attributes().value(QLatin1String(name)).toInt(&ok, 10);
    return ok ? value : fallback;
}

int enumAttribute(QXmlStreamReader &reader, const QMetaEnum &metaEnum, const char *name, const char *message)
{
    const QString text = textAttribute(reader, name);
    bool ok = false;
    const int value = metaEnum.keyToValue(text.toUtf8().constData(), &ok);
    if (ok)
        return value;
    // An enumeration may itself define -1, so the raised error, not the return value, is the
    // reliable sign of failure.
    reader.raiseError(tr(message).arg(text));
    return -1;
}

} // namespace orvia::config_toolkit::devicedb::layout
