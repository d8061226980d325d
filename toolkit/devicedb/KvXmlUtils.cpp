/*
 * Validates XML files against a schema and reads boolean attributes. The path variant reads the
 * whole file within limits, refuses entity declarations and only then lets the schema parse the
 * bytes; the open-file variant hands the device straight to the schema. The first failure is
 * returned.
 */
#include "toolkit/devicedb/KvXmlUtils.h"

#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "toolkit/devicedb/KvXmlSchema.h"

#include "base/KvXmlEntityCheck.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>

namespace orvia::config_toolkit::xml_utils {

// "TRUE" and "1" give true; anything else, such as "yes" or an empty text, gives false without an
// error.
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
    auto read = devicedb::readWithinLimits(path, &openError);
    // A non-null text marks a failed open and gets the path added here; other read failures are
    // passed on unchanged.
    if (!openError.isNull())
        return KvError(QCoreApplication::translate("orvia::config_toolkit::xml_utils::KvXmlUtils", "%1: %2")
                           .arg(path, openError));
    if (read.isFailure())
        return read.error();
    QByteArray &content = read.value();
    const KvError entities = refuseEntityDeclarations(path, content);
    if (entities.isFailure())
        return entities;
    // The buffer borrows the bytes held by read, so validation sees exactly the content that
    // passed the entity check.
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    return schema.validate(buffer, path);
}

KvError refuseEntityDeclarations(const QString &path, const QByteArray &content)
{
    if (!declaresXmlEntities(content))
        return KvError::success();
    return devicedb::limitExceeded(
        path, QCoreApplication::translate("orvia::config_toolkit::xml_utils::KvXmlUtils",
                                          "The file declares XML entities, which library files do not use."));
}

} // namespace orvia::config_toolkit::xml_utils
