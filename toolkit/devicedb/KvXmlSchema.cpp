#include "toolkit/devicedb/KvXmlSchema.h"

#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "toolkit/devicedb/KvXmlMessageHandler.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QUrl>
#include <QXmlSchema>
#include <QXmlSchemaValidator>

namespace orvia::config_toolkit::xml_utils {

namespace {

QString trXmlSchema(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::xml_utils::KvXmlSchema", text);
}

// The schema text with every "\$" read as "$", one line feed after each line.
QByteArray schemaBytes(QFile &file)
{
    QByteArray bytes;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    while (!stream.atEnd()) {
        QString line = stream.readLine();
        line.replace(QStringLiteral("\\$"), QStringLiteral("$"));
        bytes.append(line.toUtf8());
        bytes.append('\n');
    }
    return bytes;
}

} // namespace

struct KvXmlSchema::Record
{
    QString path;
    QXmlSchema schema;
};

KvXmlSchema::KvXmlSchema(const QString &path)
    : m_record(std::make_unique<Record>())
{
    m_record->path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    m_record->schema.load(schemaBytes(file), QUrl());
}

KvXmlSchema::KvXmlSchema(KvXmlSchema &&other) noexcept = default;
KvXmlSchema &KvXmlSchema::operator=(KvXmlSchema &&other) noexcept = default;
KvXmlSchema::~KvXmlSchema() = default;

bool KvXmlSchema::isValid() const
{
    return m_record && m_record->schema.isValid();
}

const QString &KvXmlSchema::path() const
{
    return m_record->path;
}

KvError KvXmlSchema::validate(QIODevice &device, const QString &name) const
{
    if (!device.isOpen())
        return KvError(trXmlSchema("%1: file is not open").arg(name));
    if (!isValid())
        return KvError(trXmlSchema("Failed to load XML schema %1").arg(m_record ? m_record->path : QString()));
    QXmlSchemaValidator validator(m_record->schema);
    KvXmlMessageHandler handler;
    validator.setMessageHandler(&handler);
    if (validator.validate(&device, QUrl(name, QUrl::TolerantMode)))
        return KvError::success();
    return KvError(trXmlSchema("schema validation failed: \n%1").arg(handler.result().message()));
}

KvError KvXmlSchema::validate(const QString &path) const
{
    QFile file(path);
    const KvError opened = devicedb::openRegularFile(file, devicedb::KvDeviceDbLimits::current().maxFileSize);
    if (opened.isFailure())
        return opened;
    return validate(file, path);
}

} // namespace orvia::config_toolkit::xml_utils
