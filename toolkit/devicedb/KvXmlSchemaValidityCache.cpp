#include "toolkit/devicedb/KvXmlSchemaValidityCache.h"

#include "base/KvSafeFileWriter.h"
#include "toolkit/devicedb/KvRegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>

namespace orvia::config_toolkit::xml_utils {

namespace {

constexpr QCryptographicHash::Algorithm digestAlgorithm = QCryptographicHash::RealSha3_256;
constexpr int keySize = 32;
// Far more documents than the libraries and designs of one user hold; the oldest keys go first.
constexpr int maxKeys = 4096;

const QByteArray &fileHeader()
{
    static const QByteArray header("KvXmlSchemaValidity 1\n");
    return header;
}

QByteArray digest(const QByteArray &first, const QByteArray &second)
{
    QCryptographicHash hash(digestAlgorithm);
    hash.addData(first);
    hash.addData(second);
    return hash.result();
}

// The encoding that the XML declaration names, empty when it names none; null when the declaration is cut off.
QByteArray declaredEncoding(const QByteArray &document)
{
    static const QByteArray utf8Mark("\xEF\xBB\xBF");
    const int start = document.startsWith(utf8Mark) ? utf8Mark.size() : 0;
    if (document.mid(start, 5) != "<?xml")
        return QByteArray("");
    const int end = document.indexOf("?>", start);
    if (end < 0)
        return QByteArray();
    const QByteArray declaration = document.mid(start, end - start);
    int at = declaration.indexOf("encoding");
    if (at < 0)
        return QByteArray("");
    at += 8;
    const auto skipSpace = [&] {
        while (at < declaration.size() && QByteArray(" \t\r\n").contains(declaration.at(at)))
            ++at;
    };
    skipSpace();
    if (at >= declaration.size() || declaration.at(at) != '=')
        return QByteArray();
    ++at;
    skipSpace();
    if (at >= declaration.size() || (declaration.at(at) != '"' && declaration.at(at) != '\''))
        return QByteArray();
    const char quote = declaration.at(at);
    const int close = declaration.indexOf(quote, at + 1);
    if (close < 0)
        return QByteArray();
    return declaration.mid(at + 1, close - at - 1).toLower();
}

// Whether the validator's verdict on the document follows from its bytes and the schema alone. It would not when
// the document names schema files of its own (the validator loads them, and they may change), and it cannot be
// told from the bytes when the text is not in UTF-8: in UTF-16 and UTF-32 every ASCII character has a NUL byte,
// and other declared encodings may spell those names in other bytes.
bool dependsOnBytesAlone(const QByteArray &document)
{
    if (document.contains('\0'))
        return false;
    const QByteArray encoding = declaredEncoding(document);
    if (encoding.isNull())
        return false;
    if (!encoding.isEmpty() && encoding != "utf-8" && encoding != "utf8" && encoding != "us-ascii")
        return false;
    // "schemaLocation" and "noNamespaceSchemaLocation"; a document type declaration may name outside files too.
    return !document.contains("chemaLocation") && !document.contains("<!DOCTYPE");
}

QString cacheFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("xml-schema-validity"));
}

} // namespace

KvXmlSchemaValidityCache &KvXmlSchemaValidityCache::instance()
{
    // Never destroyed: validations may still run while static objects are torn down at exit.
    static KvXmlSchemaValidityCache *cache = new KvXmlSchemaValidityCache(cacheFilePath());
    return *cache;
}

KvXmlSchemaValidityCache::KvXmlSchemaValidityCache(const QString &path)
    : m_path(path)
{
}

QByteArray KvXmlSchemaValidityCache::schemaDigest(const QByteArray &schemaText)
{
    return digest(QByteArray("XML Schema ") + qVersion() + '\n', schemaText);
}

QByteArray KvXmlSchemaValidityCache::documentKey(const QByteArray &schemaDigest, const QByteArray &document)
{
    if (schemaDigest.isEmpty() || !dependsOnBytesAlone(document))
        return QByteArray();
    return digest(schemaDigest, document);
}

bool KvXmlSchemaValidityCache::isKnownValid(const QByteArray &key)
{
    if (key.isEmpty())
        return false;
    QMutexLocker lock(&m_lock);
    loadOnce();
    return m_known.contains(key);
}

void KvXmlSchemaValidityCache::rememberValid(const QByteArray &key)
{
    if (key.size() != keySize)
        return;
    QMutexLocker lock(&m_lock);
    loadOnce();
    if (m_known.contains(key))
        return;
    m_known.insert(key);
    m_order.push_back(key);
    while (m_order.size() > std::size_t(maxKeys)) {
        m_known.remove(m_order.front());
        m_order.pop_front();
    }
    save();
}

void KvXmlSchemaValidityCache::loadOnce()
{
    if (m_loaded)
        return;
    m_loaded = true;
    if (m_path.isEmpty())
        return;
    // Only a regular file is read: anything else at the path (a FIFO above all, which would wait for a writer)
    // counts as no cache.
    const qint64 largest = fileHeader().size() + qint64(maxKeys) * keySize;
    const KvResultOrError<QByteArray> read = devicedb::readRegularFile(m_path, largest);
    if (read.isFailure())
        return;
    const QByteArray &content = read.value();
    if (!content.startsWith(fileHeader()) || (content.size() - fileHeader().size()) % keySize != 0)
        return;
    for (int at = fileHeader().size(); at < content.size(); at += keySize) {
        const QByteArray key = content.mid(at, keySize);
        if (!m_known.contains(key)) {
            m_known.insert(key);
            m_order.push_back(key);
        }
    }
}

void KvXmlSchemaValidityCache::save() const
{
    if (m_path.isEmpty() || !QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return;
    QByteArray content = fileHeader();
    content.reserve(fileHeader().size() + int(m_order.size()) * keySize);
    for (const QByteArray &key : m_order)
        content.append(key);
    // A failed write leaves the earlier file as it was; the keys it lacks are only validated again.
    KvSafeFileWriter::write(m_path, content);
}

} // namespace orvia::config_toolkit::xml_utils
