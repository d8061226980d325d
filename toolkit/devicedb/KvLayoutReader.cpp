#include "toolkit/devicedb/KvLayoutReader.h"

#include "toolkit/devicedb/KvDeviceDataFile.h"
#include "toolkit/devicedb/KvDeviceDbResources.h"
#include "toolkit/devicedb/KvXmlUtils.h"

#include <QFile>
#include <QObject>

namespace orvia::config_toolkit::devicedb::layout {

QString tr(const char *text)
{
    return QObject::tr(text);
}

KvError pathFailure(const QString &path, const QString &text)
{
    return KvError(tr("%1: %2").arg(path, text));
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

KvResultOrError<QByteArray> readContent(const QString &path, bool throughLoader, QString *openError)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *openError = file.errorString();
        if (openError->isNull())
            *openError = QLatin1String("");
        return KvError(*openError);
    }
    if (!throughLoader)
        return file.readAll();
    auto content = loadDeviceDataFile(file);
    if (content.isFailure())
        return pathFailure(path, content.message());
    return content;
}

bool checkXmlVersion(QXmlStreamReader &reader)
{
    const QString text = reader.attributes().value(QLatin1String("xml_version")).toString();
    bool ok = false;
    const int version = text.toInt(&ok, 10);
    if (ok && version <= 1)
        return true;
    reader.raiseError(tr("Unsupported version %1").arg(text));
    return false;
}

void forEachChild(QXmlStreamReader &reader, const std::function<bool(const QStringRef &name)> &handler)
{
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
    reader.raiseError(tr(message).arg(text));
    return -1;
}

} // namespace orvia::config_toolkit::devicedb::layout
