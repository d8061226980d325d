#include "toolkit/devicedb/KvXmlUtils.h"

#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "toolkit/devicedb/KvXmlSchema.h"

#include "shell/KvXmlEntityCheck.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>

#include <cstring>
#include <string_view>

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

namespace {

// Whether UTF-8 content may hold a document type declaration, the only place where entities are declared. The XML
// reader knows the keyword in capitals only; any "<!D" or "<!d" is taken as one here.
bool mayHoldDocumentType(const QByteArray &content)
{
    const std::string_view text(content.constData(), std::size_t(content.size()));
    for (auto at = text.find("<!"); at != std::string_view::npos; at = text.find("<!", at + 2)) {
        if (at + 2 < text.size() && (text[at + 2] == 'D' || text[at + 2] == 'd'))
            return true;
    }
    return false;
}

} // namespace

bool decodesAsUtf8(const QByteArray &content)
{
    const bool zeroByte = std::memchr(content.constData(), 0, std::size_t(content.size())) != nullptr;
    if (zeroByte || content.startsWith("\xFE\xFF") || content.startsWith("\xFF\xFE"))
        return false;
    const int start = content.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const auto found = std::string_view(content.constData(), std::size_t(content.size())).find("<?xml");
    if (found == std::string_view::npos)
        return true;
    const int declaration = int(found);
    if (declaration != start)
        return false;
    const int declarationEnd = content.indexOf("?>", declaration);
    if (declarationEnd < 0)
        return false;
    const QByteArray text = content.mid(declaration, declarationEnd - declaration);
    const int encoding = text.indexOf("encoding");
    if (encoding < 0)
        return true;
    if (text.indexOf("encoding", encoding + 1) >= 0)
        return false;
    const QByteArray value = text.mid(encoding + int(sizeof "encoding") - 1).trimmed();
    if (!value.startsWith('='))
        return false;
    const QByteArray quoted = value.mid(1).trimmed();
    if (quoted.isEmpty() || (quoted.at(0) != '"' && quoted.at(0) != '\''))
        return false;
    const int closing = quoted.indexOf(quoted.at(0), 1);
    return closing > 0 && quoted.mid(1, closing - 1).compare("UTF-8", Qt::CaseInsensitive) == 0;
}

KvError refuseEntityDeclarations(const QString &path, const QByteArray &content)
{
    // Content without a document type declaration declares nothing: the reader's scan of the prolog, which decodes
    // the whole text, is spared.
    if (decodesAsUtf8(content) && !mayHoldDocumentType(content))
        return KvError::success();
    if (!declaresXmlEntities(content))
        return KvError::success();
    return devicedb::limitExceeded(
        path, QCoreApplication::translate("orvia::config_toolkit::xml_utils::KvXmlUtils",
                                          "The file declares XML entities, which library files do not use."));
}

} // namespace orvia::config_toolkit::xml_utils
