#include "toolkit/devicedb/KvXmlUtils.h"

#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "toolkit/devicedb/KvXmlSchema.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>

namespace orvia::config_toolkit::xml_utils {

bool parseXmlBool(const QStringRef &text)
{
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

bool parseXmlBool(const QString &text)
{
    return parseXmlBool(QStringRef(&text));
}

KvError validateWithSchema(QFileDevice &file, const QString &schemaPath)
{
    const KvXmlSchema schema(schemaPath);
    return schema.validate(file, file.fileName());
}

KvError validateFileWithSchema(const QString &path, const QString &schemaPath)
{
    const KvXmlSchema schema(schemaPath);
    QString openError;
    auto read = devicedb::readRegularFile(path, devicedb::KvDeviceDbLimits::current().maxFileSize, &openError);
    if (!openError.isNull())
        return KvError(QCoreApplication::translate("orvia::config_toolkit::xml_utils::KvXmlUtils", "%1: %2")
                           .arg(path, openError));
    if (read.isFailure())
        return read.error();
    QByteArray &content = read.value();
    const KvError entities = refuseEntityDeclarations(path, content);
    if (entities.isFailure())
        return entities;
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    return schema.validate(buffer, path);
}

KvError refuseEntityDeclarations(const QString &path, const QByteArray &content)
{
    // Entities are declared only in the document type declaration, which comes before the root element.
    QXmlStreamReader reader(content);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            if (reader.entityDeclarations().isEmpty() && !reader.text().contains(QLatin1String("<!ENTITY")))
                return KvError::success();
            return devicedb::limitExceeded(
                path, QCoreApplication::translate("orvia::config_toolkit::xml_utils::KvXmlUtils",
                                                  "The file declares XML entities, which library files do not use."));
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::Invalid:
            return KvError::success();
        default:
            break;
        }
    }
    return KvError::success();
}

} // namespace orvia::config_toolkit::xml_utils
