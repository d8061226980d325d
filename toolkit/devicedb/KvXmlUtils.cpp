#include "toolkit/devicedb/KvXmlUtils.h"

#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "toolkit/devicedb/KvXmlSchema.h"

#include <QFile>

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
    QFile file(path);
    const KvError opened = devicedb::openRegularFileNamed(file, devicedb::KvDeviceDbLimits::current().maxFileSize);
    if (opened.isFailure())
        return opened;
    return schema.validate(file, path);
}

} // namespace orvia::config_toolkit::xml_utils
