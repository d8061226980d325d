#include "toolkit/devicedb/KvXmlSchema.h"

#include "base/KvXmlEntityCheck.h"
#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "toolkit/devicedb/KvXmlMessageHandler.h"
#include "toolkit/devicedb/KvXmlSchemaValidityCache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QStringList>
#include <QTextStream>
#include <QUrl>
#include <QXmlSchema>
#include <QXmlSchemaValidator>

#include <mutex>

namespace orvia::config_toolkit::xml_utils {

namespace {

QString trXmlSchema(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::xml_utils::KvXmlSchema", text);
}

// The schema text with every "\$" read as "$", one line feed after each line.
QByteArray schemaBytes(const QByteArray &file)
{
    QByteArray bytes;
    QTextStream stream(file);
    stream.setCodec("UTF-8");
    while (!stream.atEnd()) {
        QString line = stream.readLine();
        line.replace(QStringLiteral("\\$"), QStringLiteral("$"));
        bytes.append(line.toUtf8());
        bytes.append('\n');
    }
    return bytes;
}

// Every QXmlSchema makes a network access manager, and the first one made in the process sets up the network
// configuration: it loads the system's bearer plugins, which talk to D-Bus on threads of their own and wait for
// ever when such a thread cannot start. These schemas are compiled from memory and fetch nothing, so the
// configuration is set up once while no plugin folder is searched: it then has no bearer plugin and needs no D-Bus.
void setUpNetworkWithoutBearers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList pluginFolders = QCoreApplication::libraryPaths();
        QCoreApplication::setLibraryPaths({});
        {
            const QNetworkAccessManager configured;
        }
        QCoreApplication::setLibraryPaths(pluginFolders);
    });
}

// A schema with the validator that checks documents against it. Compiling costs far more than most documents'
// validation, and setting up a validator costs as much as validating a small document, so both are made once, and
// only when a document is to be validated: a document that the validity cache already knows needs neither. Qt
// does not promise that one compiled schema may serve validations at the same time: they take turns.
class CompiledSchema
{
public:
    explicit CompiledSchema(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        m_file = file.readAll();
        m_digest = KvXmlSchemaValidityCache::schemaDigest(m_file);
    }

    // Whether loading has failed for sure: the file could not be read, or its text does not compile.
    bool failed()
    {
        QMutexLocker lock(&m_validating);
        return m_digest.isEmpty() || (m_schema && !m_schema->isValid());
    }

    bool isValid()
    {
        QMutexLocker lock(&m_validating);
        return compiledSchema().isValid();
    }

    // The digest of the schema's text for the validity cache; empty when the file could not be read.
    const QByteArray &digest() const { return m_digest; }

    bool validate(QIODevice &device, const QUrl &name, QAbstractMessageHandler &handler)
    {
        QMutexLocker lock(&m_validating);
        if (!m_validator)
            m_validator = std::make_unique<QXmlSchemaValidator>(compiledSchema());
        m_validator->setMessageHandler(&handler);
        const bool valid = m_validator->validate(&device, name);
        m_validator->setMessageHandler(nullptr);
        return valid;
    }

private:
    const QXmlSchema &compiledSchema()
    {
        if (!m_schema) {
            setUpNetworkWithoutBearers();
            m_schema = std::make_unique<QXmlSchema>();
            if (!m_digest.isEmpty())
                m_schema->load(schemaBytes(m_file), QUrl());
            m_file.clear();
        }
        return *m_schema;
    }

    // The schema file as read, until it is compiled.
    QByteArray m_file;
    QByteArray m_digest;
    std::unique_ptr<QXmlSchema> m_schema;
    QMutex m_validating;
    std::unique_ptr<QXmlSchemaValidator> m_validator;
};

std::shared_ptr<CompiledSchema> compile(const QString &path)
{
    return std::make_shared<CompiledSchema>(path);
}

bool isResource(const QString &path)
{
    return path.startsWith(QLatin1Char(':'));
}

// The validator resolves a document address that is not absolute against the program's own file, so the name, a
// file path as every caller gives it, becomes the URL of that file.
QUrl documentUrl(const QString &name)
{
    return QUrl::fromLocalFile(QFileInfo(name).absoluteFilePath());
}

// The schemas compiled from resources, by resource path. Every compile keeps memory that Qt never returns, and a
// resource cannot change while the process runs, so each is compiled once. A schema that failed to compile is not kept:
// its resource may be registered later. Files on disk may change and are compiled for each schema object.
class CompiledSchemaCache
{
public:
    static CompiledSchemaCache &instance()
    {
        // Never destroyed: validations may still run while static objects are torn down at exit.
        static CompiledSchemaCache *cache = new CompiledSchemaCache;
        return *cache;
    }

    std::shared_ptr<CompiledSchema> schemaAt(const QString &path)
    {
        if (!isResource(path))
            return compile(path);
        QMutexLocker lock(&m_lock);
        std::shared_ptr<CompiledSchema> &stored = m_schemas[path];
        if (!stored || stored->failed())
            stored = compile(path);
        return stored;
    }

private:
    QMutex m_lock;
    QHash<QString, std::shared_ptr<CompiledSchema>> m_schemas;
};

} // namespace

struct KvXmlSchema::Record
{
    QString path;
    std::shared_ptr<CompiledSchema> compiled;
};

KvXmlSchema::KvXmlSchema(const QString &path)
    : m_record(std::make_unique<Record>())
{
    m_record->path = path;
    m_record->compiled = CompiledSchemaCache::instance().schemaAt(path);
}

void KvXmlSchema::prepareLoading()
{
    setUpNetworkWithoutBearers();
}

KvXmlSchema::KvXmlSchema(KvXmlSchema &&other) noexcept = default;
KvXmlSchema &KvXmlSchema::operator=(KvXmlSchema &&other) noexcept = default;
KvXmlSchema::~KvXmlSchema() = default;

bool KvXmlSchema::isValid() const
{
    return m_record && m_record->compiled->isValid();
}

const QString &KvXmlSchema::path() const
{
    return m_record->path;
}

KvError KvXmlSchema::validate(QIODevice &device, const QString &name) const
{
    if (!device.isOpen())
        return KvError(trXmlSchema("%1: file is not open").arg(name));
    QByteArray document = device.readAll();
    KvXmlSchemaValidityCache &cache = KvXmlSchemaValidityCache::instance();
    const QByteArray key
        = m_record ? KvXmlSchemaValidityCache::documentKey(m_record->compiled->digest(), document) : QByteArray();
    // A document of these very bytes passed every check below against this very schema text before.
    if (cache.isKnownValid(key))
        return KvError::success();
    if (!isValid())
        return KvError(trXmlSchema("Failed to load XML schema %1").arg(m_record ? m_record->path : QString()));
    // The validator expands declared entities as the reader does, without a bound on the total.
    if (declaresXmlEntities(document))
        return KvError(xmlEntitiesRefusedMessage(name));
    QBuffer content(&document);
    content.open(QIODevice::ReadOnly);
    KvXmlMessageHandler handler;
    if (!m_record->compiled->validate(content, documentUrl(name), handler))
        return KvError(trXmlSchema("schema validation failed: \n%1").arg(handler.result().message()));
    cache.rememberValid(key);
    return KvError::success();
}

KvError KvXmlSchema::validate(const QString &path) const
{
    QFile file(path);
    const KvError opened = devicedb::openWithinLimits(file);
    if (opened.isFailure())
        return opened;
    return validate(file, path);
}

} // namespace orvia::config_toolkit::xml_utils
