/*
 * Loads, checks and saves a design file as a table of named sections, each of which reads and
 * writes its own XML. Loading opens the file within the size limit, refuses entity declarations,
 * takes the version from the root, counts costly elements and only then lets the sections read;
 * versions of 10 and below go through a temporary table first. Saving builds the whole text in
 * memory and holds it against the read limits before the disk is touched. The reading functions
 * throw, and load() turns their parse exceptions into a KvError.
 */
#include "toolkit/projmgmt/KvDesignFile.h"

#include "base/KvSafeFileWriter.h"
#include "base/KvRunLog.h"
#include "base/KvVersionInfo.h"
#include "base/KvXmlCharacters.h"
#include "base/KvXmlEntityCheck.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/devicedb/KvFitChipLocationParseException.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "toolkit/devicedb/KvXmlParseException.h"
#include "toolkit/devicedb/KvXmlSchema.h"
#include "toolkit/devicedb/KvXmlSchemaRegistry.h"
#include "toolkit/projmgmt/KvDesignFileElementConfigurators.h"
#include "toolkit/projmgmt/KvDesignFileElementDevice_v1.h"
#include "toolkit/projmgmt/KvDesignFileElementDevices.h"
#include "toolkit/projmgmt/KvDesignFileElementLibraries.h"
#include "toolkit/projmgmt/KvDesignFileElementNetlist.h"
#include "toolkit/projmgmt/KvDesignFileElementPersonalities.h"
#include "toolkit/projmgmt/KvDesignFileElementToolInfo.h"
#include "toolkit/projmgmt/KvDesignFileLimits.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initDesignFileResources()
{
    // In a static library the linker may drop the resource's own initializer, so the schemas are
    // registered by this explicit call.
    Q_INIT_RESOURCE(projmgmt);
}

namespace orvia::config_toolkit::projmgmt {

using xml_utils::KvXmlParseException;

namespace {

QString translate(const char *text)
{
    return QCoreApplication::translate("KvDesignFile", text);
}

KvVersion toolVersionOf(const KvBackendEnvironment &environment)
{
    return environment.versionInfo ? environment.versionInfo->version() : KvVersionInfo().version();
}

// Raises an error on the reader unless it stands on the end tag of the element it was called for: a section reader
// that stopped inside its section would otherwise end every enclosing loop early, and the rest of the design would
// be silently missing. Nothing after that end tag is read, so whatever follows the root's end tag is ignored.
void requireEndOf(QXmlStreamReader &reader, const QString &name)
{
    // An error raised earlier is left alone, so that the message names the first cause. If the
    // reader of Devices stops on an inner end tag, the names differ and the error is raised here.
    if (!reader.hasError() && !(reader.isEndElement() && reader.name() == name))
        reader.raiseError(translate("The design file could not be read whole: the reading of a section ended early."));
}

// Fails before anything of the design is built when the file holds more elements of a costly kind than the limits
// allow; the reader starts again at the file's beginning afterwards.
void checkElementCounts(QFile &file, QXmlStreamReader &reader, const QString &path)
{
    const KvError counted = KvDesignFileLimits::current().checkCounts(file, path);
    if (counted.isFailure())
        throw KvXmlParseException(counted.message());
    // Counting has read from the file, so it is rewound; setDevice() also clears the reader's
    // state, so that the next read meets the root again.
    file.seek(0);
    reader.setDevice(&file);
}

template<typename T> T *elementAs(const KvDesignFileElementTable &table, const QString &name)
{
    // Null when the name is not in the table or its element is of another type.
    return dynamic_cast<T *>(table.find(name));
}

// A file over the read limit says so and names the setting that raises the limit.
QString designOpenFailure(const KvError &opened, const QString &path)
{
    if (opened.code != devicedb::kLimitExceededCode)
        return translate("Could not open file: %1").arg(path);
    const qint64 limit = devicedb::KvDeviceDbLimits::current().maxFileSize;
    // One pass over the text, so that a path holding "%2" stays as it is.
    return translate("Could not open file: %1: The file is larger than %2 bytes, the limit set by the setting \"%3\".")
        .arg(path, QString::number(limit), devicedb::KvDeviceDbLimits::maxFileSizeSetting());
}

} // namespace

KvDesignFile::KvDesignFile(const QFileInfo &file, const std::vector<QString> &deviceMpns,
                           KvBackendEnvironment &environment)
    : m_fileInfo(file)
    , m_templateManager(environment.templateManager)
{
    // The names are the tags looked up while reading. readLegacy() relies on all four sections: it
    // takes three with at(), which throws for a missing name, and calls Devices directly.
    registerElement(QStringLiteral("ToolInfo"),
                    std::make_shared<KvDesignFileElementToolInfo>(toolVersionOf(environment)));
    registerElement(QStringLiteral("Devices"), std::make_shared<KvDesignFileElementDevices>(deviceMpns, m_templateManager));
    registerElement(QStringLiteral("Libraries"), std::make_shared<KvDesignFileElementLibraries>());
    registerElement(QStringLiteral("ConfiguratorData"), std::make_shared<KvDesignFileElementConfigurators>());
}

KvDesignFile::~KvDesignFile() = default;

std::pair<KvDesignFileElementTable::Elements::iterator, bool>
KvDesignFile::registerElement(const QString &name, std::shared_ptr<IKvDesignFileElement> element)
{
    return m_table.registerElement(name, std::move(element));
}

IKvDesignFileElement *KvDesignFile::element(const QString &name) const
{
    return m_table.find(name);
}

KvDesignFileElementDevices *KvDesignFile::devices() const
{
    return elementAs<KvDesignFileElementDevices>(m_table, QStringLiteral("Devices"));
}

KvDesignFileElementConfigurators *KvDesignFile::configurators() const
{
    return elementAs<KvDesignFileElementConfigurators>(m_table, QStringLiteral("ConfiguratorData"));
}

KvDesignFileElementLibraries *KvDesignFile::libraries() const
{
    return elementAs<KvDesignFileElementLibraries>(m_table, QStringLiteral("Libraries"));
}

KvDesignFileElementToolInfo *KvDesignFile::toolInfo() const
{
    return elementAs<KvDesignFileElementToolInfo>(m_table, QStringLiteral("ToolInfo"));
}

KvError KvDesignFile::load()
{
    KvError result = KvError::success();
    // Only these two kinds of exception become a KvError; others pass to the caller, and the flag
    // and time below then keep their old values.
    try {
        read();
    } catch (const KvXmlParseException &exception) {
        result = KvError::fromException(exception);
    } catch (const fitter::fitlib::KvFitChipLocationParseException &exception) {
        result = KvError::fromException(exception);
    }
    // A failed load may leave some sections filled and others not, so isModified() then answers
    // true whatever the sections say.
    m_loadFailed = result.code != 0;
    // After a failed load the earlier time is kept, so isChangedOnDisk() still compares with the
    // last complete read or write.
    if (!m_loadFailed)
        m_savedTime = fileTime();
    return result;
}

void KvDesignFile::read()
{
    QFile file(m_fileInfo.filePath());
    const KvError opened = devicedb::openWithinLimits(file);
    if (opened.isFailure())
        throw KvXmlParseException(designOpenFailure(opened, m_fileInfo.absoluteFilePath()));
    // Tested before a reader exists, so that a refused file is not parsed and none of its entities
    // is expanded.
    if (declaresXmlEntities(file))
        throw KvXmlParseException(xmlEntitiesRefusedMessage(m_fileInfo.absoluteFilePath()));
    QXmlStreamReader reader(&file);
    const int version = readDesignFileVersion(file, reader);
    // Only the major number counts: 12.3 is read as 12, while 13.0 is refused. The test comes
    // before the counting and the sections, so a newer file gets this message and not a complaint
    // about its content.
    if (version > currentVersion) {
        throw KvXmlParseException(translate("The design file was created with a newer version of the tool. Design "
                                            "file version: '%1'. Maximum supported version: '%2'.")
                                      .arg(version)
                                      .arg(currentVersion));
    }
    checkElementCounts(file, reader, m_fileInfo.absoluteFilePath());
    if (version >= 11)
        readDesignElements(reader, m_deviceLibraryHintPath, m_table, QStringLiteral("Design"), version);
    else
        readLegacy(reader, version);
}

// Old files hold one device's BlockConfig and Netlist directly under the root; they become the one device.
void KvDesignFile::readLegacy(QXmlStreamReader &reader, int version)
{
    // These three have no place in the document's own table; they collect the old sections until
    // setFromLegacy() takes them over.
    auto blockConfig = std::make_shared<KvDesignFileElementPersonalities>(m_templateManager);
    auto device = std::make_shared<KvDesignFileElementDevice_v1>(QString());
    auto netlist = std::make_shared<KvDesignFileElementNetlist>();
    KvDesignFileElementTable legacy;
    // The shared sections are the document's own objects, so reading them through this table fills
    // the document directly. Devices is left out, so a section of that name in an old file is
    // skipped as unknown.
    legacy.registerElement(QStringLiteral("ToolInfo"), m_table.elements.at(QStringLiteral("ToolInfo")));
    legacy.registerElement(QStringLiteral("Libraries"), m_table.elements.at(QStringLiteral("Libraries")));
    legacy.registerElement(QStringLiteral("BlockConfig"), blockConfig);
    legacy.registerElement(QStringLiteral("Device"), device);
    legacy.registerElement(QStringLiteral("ConfiguratorData"), m_table.elements.at(QStringLiteral("ConfiguratorData")));
    legacy.registerElement(QStringLiteral("Netlist"), netlist);
    readDesignElements(reader, m_deviceLibraryHintPath, legacy, QStringLiteral("Design"), version);
    // Reached only after a complete read; when reading throws, the document's devices are not
    // touched.
    devices()->setFromLegacy(*device, blockConfig, netlist);
}

KvResultOrError<QByteArray> KvDesignFile::text()
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("Design"));
    writer.writeAttribute(QStringLiteral("version"), QString::number(currentVersion));
    // An absent attribute reads back as an empty hint, so leaving it out loses nothing.
    if (!m_deviceLibraryHintPath.isEmpty())
        writer.writeAttribute(QStringLiteral("device_library_hint_path"), m_deviceLibraryHintPath);
    // Called while the root's start tag is still open, so that the declaration belongs to Design
    // and covers the sections inside it.
    writer.writeDefaultNamespace(designFileNamespace());
    // Writing clears the sections' modified flags, even when a check further down then fails;
    // save() makes up for that through m_modified.
    for (const QString &name : m_table.elementOrder)
        m_table.elements.at(name)->writeXml(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    // The stream writer refuses some such texts (it then has an error) and may pass others through: either way
    // the file would not read again.
    if (writer.hasError() || KvXmlCharacters::firstInvalid(bytes) >= 0) {
        return KvError(-1, translate("Error saving file (%1): The design holds a text with a character that an XML "
                                     "file cannot hold; the file was not changed.")
                               .arg(m_fileInfo.absoluteFilePath()));
    }
    const qint64 readLimit = devicedb::KvDeviceDbLimits::current().maxFileSize;
    // A text of exactly the limit passes: with a limit of 1000 bytes, 1000 are saved and 1001 are
    // refused.
    if (bytes.size() > readLimit) {
        return KvError(-1, translate("Error saving file (%1): The design would take %2 bytes, more than the %3 bytes "
                                     "a design file may have to be opened again (setting \"%4\"); the file was not "
                                     "changed.")
                               .arg(m_fileInfo.absoluteFilePath(), QString::number(bytes.size()),
                                    QString::number(readLimit), devicedb::KvDeviceDbLimits::maxFileSizeSetting()));
    }
    // The counting reads from a device; the buffer lets it run on the text in memory, before
    // anything reaches the disk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (const auto excess = KvDesignFileLimits::current().firstExcess(buffer)) {
        return KvError(-1, translate("Error saving file (%1): The design would hold more than %2 %3 elements, more "
                                     "than a design file may hold to be opened again (setting \"%4\"); the file was "
                                     "not changed.")
                               .arg(m_fileInfo.absoluteFilePath(), QString::number(excess->limit), excess->elements,
                                    excess->setting));
    }
    return bytes;
}

KvError KvDesignFile::save()
{
    // Built even for an unmodified document, since the comparison with the file, not the flags,
    // decides whether to write.
    auto bytes = text();
    // A design whose changes were all taken back (a step the design refused, undone at once) holds the file's own
    // text: the file is left as it is, its inode and time included.
    const bool unchanged = bytes.isSuccess() && fileHolds(bytes.value());
    // A text that failed its checks is not written. An equal file counts as a successful save, so
    // the time and flag below are updated just as after a write.
    const KvError result = !bytes.isSuccess() ? bytes.error()
        : unchanged                           ? KvError::success()
                                              : writeFile(bytes.value());
    if (result.isFailure()) {
        // The elements cleared their flags while writing; the document must still report unsaved changes.
        m_modified = true;
        return result;
    }
    // Taken after the write; with the earlier time, isChangedOnDisk() would report the document's
    // own save as a change from outside.
    m_savedTime = fileTime();
    m_modified = false;
    return result;
}

bool KvDesignFile::fileHolds(const QByteArray &bytes) const
{
    QFile file(m_fileInfo.filePath());
    // The size is compared first, so a file of another length is not read. A missing file has size
    // 0, which no text built here has, and so counts as different.
    return file.size() == bytes.size() && file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

// Written to a temporary file and put in place only when complete, so a failure never truncates the old file.
KvError KvDesignFile::writeFile(const QByteArray &bytes)
{
    const auto written = KvSafeFileWriter::write(m_fileInfo.filePath(), bytes);
    if (written.isSuccess()) {
        KvRunLog::savedFile(m_fileInfo.filePath());
        return KvError::success();
    }
    if (written.failure == KvSafeFileWriter::Result::CannotOpen) {
        return KvError(-1, translate("Error saving file (%1): The file cannot be written to. It may be read-only or "
                                     "locked by another process.")
                               .arg(m_fileInfo.absoluteFilePath()));
    }
    // The new content is in place, but this is still a failure, so save() keeps the document
    // marked as modified.
    if (written.replaced) {
        return KvError(-1,
                       translate("Error saving file (%1): %2; the file holds the new content, but it may not be "
                                 "on the disk.")
                           .arg(m_fileInfo.absoluteFilePath(), written.reason));
    }
    return KvError(-1, translate("Error saving file (%1): %2; the file was not changed.")
                           .arg(m_fileInfo.absoluteFilePath(), written.reason));
}

KvError KvDesignFile::saveAs(const QFileInfo &file)
{
    // Set first, because the messages, the comparison and the write all use this path. save() thus
    // compares with the new target, and an unmodified document is still written when that file is
    // missing or differs. The new path stays even when the save fails.
    m_fileInfo = file;
    return save();
}

// Works on the file as saved, so unsaved changes in the document play no part in the result.
KvError KvDesignFile::validate()
{
    QFile file(m_fileInfo.filePath());
    const KvError opened = devicedb::openWithinLimits(file);
    if (opened.isFailure())
        return KvError(-1, designOpenFailure(opened, m_fileInfo.absoluteFilePath()));
    if (declaresXmlEntities(file))
        return KvError(-1, xmlEntitiesRefusedMessage(m_fileInfo.absoluteFilePath()));
    QXmlStreamReader reader(&file);
    int version = 0;
    try {
        version = readDesignFileVersion(file, reader);
    } catch (const KvXmlParseException &exception) {
        return KvError::fromException(exception);
    }
    const QFileInfo schema = designFileSchemaFor(version);
    // Opened only to give an unreadable schema its own message; the validation below gets the
    // path, not this handle.
    QFile schemaFile(schema.filePath());
    if (!schemaFile.open(QIODevice::ReadOnly))
        return KvError(-1, translate("Could not open schema: %1").arg(schema.fileName()));
    file.seek(0);
    // A file opened from its descriptor (the regular-file check) has no name of its own: the messages name the
    // design's path.
    return xml_utils::KvXmlSchema(schema.filePath()).validate(file, m_fileInfo.filePath());
}

bool KvDesignFile::isModified() const
{
    if (m_loadFailed)
        return true;
    // The sections keep their own flags; m_modified stands for the rest, which is a changed hint
    // path or a failed save.
    for (const QString &name : m_table.elementOrder) {
        if (m_table.elements.at(name)->isModified())
            return true;
    }
    return m_modified;
}

QDateTime KvDesignFile::fileTime() const
{
    return QFileInfo(m_fileInfo.filePath()).lastModified();
}

bool KvDesignFile::isChangedOnDisk() const
{
    // Any difference counts, not only a later time, so that a restored older copy or a deleted
    // file is noticed too.
    return m_savedTime != fileTime();
}

KvError KvDesignFile::checkLibraryHintPath(const QString &path)
{
    // Stored, it would make every later save fail.
    const QString refused = KvXmlCharacters::refusal(path);
    if (!refused.isEmpty())
        return KvError(-1, translate("The device library hint path was not stored: %1").arg(refused));
    return KvError::success();
}

KvResultOrError<bool> KvDesignFile::setDeviceLibraryHintPath(const QString &path)
{
    // With the design in /work/board, the library /work/libs/a.xml is stored as ../libs/a.xml. The
    // check takes this relative text, because it is what text() writes.
    const QString relative = m_fileInfo.absoluteDir().relativeFilePath(path);
    const KvError refused = checkLibraryHintPath(relative);
    if (refused.isFailure())
        return refused;
    // Setting the same hint again must not mark the design as modified.
    if (relative == m_deviceLibraryHintPath)
        return false;
    m_deviceLibraryHintPath = relative;
    m_modified = true;
    return true;
}

KvResultOrError<std::unique_ptr<KvDesignFile>> openDesignFile(const QFileInfo &file, KvBackendEnvironment &environment)
{
    // The device list is empty because the file supplies the devices.
    auto document = std::make_unique<KvDesignFile>(file, std::vector<QString>(), environment);
    const KvError result = document->load();
    // The partly read document is destroyed on return, so the caller gets either a fully loaded
    // one or the error.
    if (result.isFailure())
        return result;
    return document;
}

int readDesignFileVersion(QFile &file, QXmlStreamReader &reader)
{
    // A file that is empty or not XML at all also ends here, since no start element is found.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("Design"))
        throw KvXmlParseException(translate("Expected '%1' element").arg(QStringLiteral("Design")));
    const QString text = reader.attributes().value(QStringLiteral("version")).toString();
    const auto version = KvVersion::fromString(text);
    if (version.isFailure())
        throw KvXmlParseException(translate("Unable to parse '%1' as a version. %3").arg(text, version.message()));
    // The root's start tag has been consumed; without this restart readDesignElements() would take
    // the first section for the root.
    file.seek(0);
    reader.setDevice(&file);
    return version.value().major;
}

QFileInfo designFileSchemaFor(int fileVersion)
{
    // The statics are initialised once and in this order, so the first call registers the
    // resources whichever schema it asks for.
    static const QString v1 = [] {
        initDesignFileResources();
        return QStringLiteral(":/kvdesignfile_v1.xsd");
    }();
    static const QString v2 = QStringLiteral(":/kvdesignfile_v2.xsd");
    static const QString v3 = QStringLiteral(":/kvdesignfile_v3.xsd");
    // Version 10 gives v1, 11 gives v2, and 12 or more gives v3.
    if (fileVersion <= 10)
        return QFileInfo(v1);
    return QFileInfo(fileVersion == 11 ? v2 : v3);
}

QString designFileNamespace()
{
    // Has to name the schema that designFileSchemaFor() returns for currentVersion, now v3 for 12,
    // so the two change together when the format does.
    return xml_utils::KvXmlSchemaRegistry::xsdNamespace(QStringLiteral("kvdesignfile_v3"));
}

void readDesignElements(QXmlStreamReader &reader, QString &hintPath, KvDesignFileElementTable &table,
                        const QString &rootName, int fileVersion)
{
    if (!reader.readNextStartElement() || reader.name() != rootName)
        throw KvXmlParseException(translate("Expected '%1' element").arg(rootName));
    // Overwrites the earlier hint even when the attribute is absent, so a reload does not keep an
    // old one.
    hintPath = reader.attributes().value(QStringLiteral("device_library_hint_path")).toString();
    QSet<QString> seen;
    while (reader.readNextStartElement()) {
        // Copied, because the reader's name changes while the section is read and requireEndOf()
        // needs this one afterwards.
        const QString name = reader.name().toString();
        IKvDesignFileElement *element = table.find(name);
        // A skipped section is not kept, so the next save writes the file without it. It does not
        // enter the seen set either, so it may occur twice.
        if (!element) {
            reader.skipCurrentElement();
            continue;
        }
        // Tested before readXml(), so that a second section cannot add to or replace what the
        // first one filled in.
        if (seen.contains(name))
            throw KvXmlParseException(translate("Duplicate design file section '%1'").arg(name));
        seen.insert(name);
        // The loop depends on readXml() stopping on the section's own end tag: from there
        // readNextStartElement() moves to the next section, and at the root's end tag it returns
        // false.
        element->readXml(reader, fileVersion);
        requireEndOf(reader, name);
    }
    requireEndOf(reader, rootName);
    // An error raised by a section or by requireEndOf() makes readNextStartElement() return false,
    // which ends the loop; here it becomes an exception that gives the position in the file.
    if (reader.hasError()) {
        throw KvXmlParseException(translate("Error encountered during parsing at line %1 column %2: %3")
                                      .arg(reader.lineNumber())
                                      .arg(reader.columnNumber())
                                      .arg(reader.errorString()));
    }
}

} // namespace orvia::config_toolkit::projmgmt
