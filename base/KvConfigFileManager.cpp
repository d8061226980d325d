/*
 * Loads an XML configuration document into a KvConfigurationBase and saves it together with a
 * generated C header and source. setFilePath derives every path from the one given; openFile then
 * goes through load, one of the two file readers and readXmlDocument to the readXmlBody hook.
 * Saving first builds all texts, then writes the configuration file, then the generated pair. The
 * saved text is the shared baseline: isModified and the headless save compare the current document
 * with it. The generate and command-line flags decide whether a failed read ends the run, restores
 * the previous document or opens defaults.
 */
#include "base/KvConfigFileManager.h"

#include "base/KvCommandLineParser.h"
#include "base/KvConfigurationBase.h"
#include "base/KvSafeFileSet.h"
#include "base/KvSafeFileWriter.h"
#include "base/KvRunLog.h"
#include "base/KvUserPrompts.h"
#include "base/KvVersionInfo.h"
#include "base/KvXmlEntityCheck.h"
#include "base/KvXmlTextWriter.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QTextCodec>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdio>
#include <exception>
#include <optional>

namespace orvia::config_toolkit {

namespace {

constexpr int utf8Mib = 106;

const QString &rootElementName()
{
    static const QString name = QStringLiteral("Configuration");
    return name;
}

// One slot for the whole process, shared by all managers and empty until setTimestampWriter fills
// it. It is returned by reference so that the setter can assign to it.
KvConfigFileManager::TimestampWriter &timestampWriter()
{
    static KvConfigFileManager::TimestampWriter writer;
    return writer;
}

// "out" becomes "out/", so file names can be appended directly. An empty text would become "/",
// the root directory, which is why setOutputDirectory ignores empty input.
QString withTrailingSlash(QString directory)
{
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    return directory;
}

// Reads up to the document's first start element; false when there is none.
bool readToRootElement(QXmlStreamReader &reader)
{
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return true;
    }
    return false;
}

// Reads whatever the body reader left, so that a truncated or malformed tail is noticed.
void readToEnd(QXmlStreamReader &reader)
{
    while (!reader.atEnd() && !reader.hasError())
        reader.readNext();
}

const QByteArray &utf8ByteOrderMark()
{
    static const QByteArray mark("\xEF\xBB\xBF");
    return mark;
}

// The file's bytes with its line ends read as text files are read.
QByteArray readTextFileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty one;
    // readConfigurationFile reports both as a failure.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return file.readAll();
}

// True when every sequence is well-formed UTF-8 of a character that is not a noncharacter. Anything else is
// left to the decoded text, which replaces it the way the rest of the program does.
bool isPlainUtf8(const QByteArray &bytes)
{
    // The bytes must be unsigned: with a signed char, values from 0x80 up would be negative and
    // pass the ASCII test below.
    const auto *byte = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *const end = byte + bytes.size();
    while (byte < end) {
        if (*byte < 0x80) {
            ++byte;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        // The high bits of the lead byte give the sequence length, the low bits the start of the
        // code. For E2 82 AC the length is 3 and the code grows from 0x02 to 0x82 to 0x20AC.
        if ((*byte & 0xE0) == 0xC0) {
            length = 2;
            code = *byte & 0x1F;
        } else if ((*byte & 0xF0) == 0xE0) {
            length = 3;
            code = *byte & 0x0F;
        } else if ((*byte & 0xF8) == 0xF0) {
            length = 4;
            code = *byte & 0x07;
        } else {
            // A continuation byte (0x80 to 0xBF) in lead position, or a byte from 0xF8 up, cannot
            // start a sequence.
            return false;
        }
        // This must come before the loop, which reads length - 1 bytes past the lead one; a
        // sequence cut off by the end of the data fails here.
        if (end - byte < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((byte[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (byte[i] & 0x3F);
        }
        // Indexed by length, so the first two entries are only padding. C0 80 decodes to 0, which
        // is below 0x80 for two bytes, and is refused as overlong.
        static constexpr char32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        const bool overlong = code < smallest[length];
        const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
        // The mask matches the last two codes of every plane: 0xFFFE and 0xFFFF, but also 0x1FFFE
        // and 0x1FFFF.
        const bool nonCharacter = (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
        if (overlong || surrogate || nonCharacter || code > 0x10FFFF)
            return false;
        byte += length;
    }
    return true;
}

// A configuration file is read as UTF-8 whatever it declares. Given the bytes alone, the XML reader would
// decide the encoding by itself; it decides UTF-8 unless the file starts like a UTF-16 or UTF-32 text or its
// declaration names another encoding, and it stops at a malformed sequence: those files go through a decoded
// text instead.
bool readsAsUtf8(const QByteArray &bytes)
{
    if (!isPlainUtf8(bytes))
        return false;
    const QByteArray start = bytes.left(4);
    // A zero byte passes isPlainUtf8 as ASCII, so UTF-16 text made of ASCII characters without a
    // byte order mark is only noticed here.
    if (start.contains('\0') || start.startsWith("\xFE\xFF") || start.startsWith("\xFF\xFE"))
        return false;
    // The declaration stands at the very start, so a short prefix is enough and a large file is
    // not parsed twice.
    QXmlStreamReader prolog(bytes.left(4096));
    if (prolog.readNext() != QXmlStreamReader::StartDocument)
        return !prolog.hasError();
    const QStringRef encoding = prolog.documentEncoding();
    // Comparing codecs rather than names accepts any spelling Qt knows, such as "utf-8" and
    // "UTF-8". "ISO-8859-1" gives another codec and an unknown name gives none, so both answer
    // false.
    return encoding.isEmpty()
        || QTextCodec::codecForName(encoding.toLatin1()) == QTextCodec::codecForMib(utf8Mib);
}

} // namespace

// The configuration must not be null: the methods use the pointer without a check.
KvConfigFileManager::KvConfigFileManager(KvConfigurationBase *configuration, QObject *parent)
    : QObject(parent)
    , m_configuration(configuration)
{
}

KvConfigFileManager::~KvConfigFileManager() = default;

QString KvConfigFileManager::dialogPath() const
{
    // setFilePath clears the file path for an untitled document but keeps the directory, so a
    // dialog still starts where the last file was.
    return hasFilePath() ? m_filePath : m_configDirectory;
}

QString KvConfigFileManager::headerFilePath() const
{
    return outputFilePath(generatedFileBaseName() + QStringLiteral(".h"));
}

QString KvConfigFileManager::sourceFilePath() const
{
    return outputFilePath(generatedFileBaseName() + QStringLiteral(".c"));
}

QString KvConfigFileManager::outputFilePath(const QString &name) const
{
    // No separator is added: the output directory has to end with a slash already.
    return m_outputDirectory + name;
}

bool KvConfigFileManager::isModified() const
{
    // The comparison is by text, so an edit that is undone counts as unmodified again. After
    // forgetSavedText the baseline is empty, and an open document always counts as modified.
    if (!m_isOpen || m_configuration->isLoading() || m_savedTextIsDocument)
        return false;
    return toXml() != m_savedText;
}

QString KvConfigFileManager::savedText() const
{
    // When the document itself stands for the saved text, no copy is kept, so the text is built on
    // request.
    return m_savedTextIsDocument ? toXml() : m_savedText;
}

bool KvConfigFileManager::fileChangedOnDisk() const
{
    const QDateTime current = QFileInfo(m_filePath).lastModified();
    // A deleted or unset file has no valid time and is not reported as changed. After
    // clearTimestamp any existing file is.
    return current.isValid() && current != m_lastModified;
}

QString KvConfigFileManager::toXml() const
{
    // This has to run before the text is built: what it commits can only appear in text built
    // afterwards.
    if (m_commitEditsBeforeSave)
        KvUserPrompts::current().commitOpenEditor();
    // The modified check builds this text on every edit: the fast text writer where the tool offers its body
    // to it, the stream writer otherwise. Both give the same text.
    KvXmlTextWriter textWriter;
    textWriter.reserve(m_savedText.size() + 1);
    // If the body declines, the frame already written is thrown away with the text writer and the
    // stream writer starts from nothing.
    if (writeDocument(textWriter, [this](KvXmlTextWriter &writer) { return writeXmlBodyText(writer); }))
        return textWriter.takeText().trimmed();
    QString text;
    QXmlStreamWriter streamWriter(&text);
    streamWriter.setAutoFormatting(true);
    streamWriter.setAutoFormattingIndent(4);
    writeDocument(streamWriter, [this](QXmlStreamWriter &writer) {
        writeXmlBody(writer);
        return true;
    });
    // Both paths trim the text, so it carries no final line end; writeTextFile adds exactly one.
    // Comparisons with the saved text rely on this uniform form.
    return std::move(text).trimmed();
}

// The frame around the body; false as soon as the body writer declines.
template<typename Writer, typename BodyWriter>
bool KvConfigFileManager::writeDocument(Writer &writer, BodyWriter writeBody) const
{
    writer.writeStartDocument();
    writer.writeComment(
        tr("This file should not be modified. It was automatically generated by %1").arg(applicationNameAndVersion()));
    writer.writeStartElement(rootElementName());
    // The attributes must come straight after the start element, before the body writes anything,
    // or they could no longer be attached to the root.
    writer.writeAttribute(QStringLiteral("app"), appName());
    writer.writeAttribute(QStringLiteral("major"), QString::number(m_configuration->majorVersion()));
    writer.writeAttribute(QStringLiteral("minor"), QString::number(m_configuration->minorVersion()));
    if (!writeBody(writer))
        return false;
    writer.writeEndElement();
    writer.writeEndDocument();
    return true;
}

QString KvConfigFileManager::versionText() const
{
    return QStringLiteral("%1.%2").arg(QString::number(m_configuration->majorVersion()),
                                       QString::number(m_configuration->minorVersion()));
}

QString KvConfigFileManager::canonicalPath(const QString &path)
{
    // Empty stays empty because setFilePath takes that to mean "no file".
    if (path.isEmpty())
        return {};
    QFileInfo info(path);
    // The link is replaced by its target, so a later save writes the target file and not the link.
    // Unlike Qt's canonicalFilePath this also gives a path for a file that does not exist yet.
    if (info.isSymLink())
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

bool KvConfigFileManager::isSameFile(const QString &a, const QString &b)
{
    // Qt leaves the comparison of two empty QFileInfo objects undefined, so empty paths are
    // settled here: two are the same, one is not.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    return QFileInfo(a) == QFileInfo(b);
}

bool KvConfigFileManager::hasExtension(const QString &path, const QString &extension)
{
    // Only the part after the last dot counts, and a link is judged by its target: "board.v2.H"
    // gives ".H" and matches ".h".
    const QString suffix = QLatin1Char('.') + QFileInfo(canonicalPath(path)).suffix();
    return suffix.compare(extension, Qt::CaseInsensitive) == 0;
}

bool KvConfigFileManager::isObsoleteHeader(const QString &path)
{
    return hasExtension(path, QStringLiteral(".h"));
}

QString KvConfigFileManager::obsoleteHeaderRefusal() const
{
    return tr("Failed to load the configuration. Update the Orviakit to the latest version or check the --config "
              "parameter. The expected file extension is %1, but C header file is passed.")
        .arg(fileExtension());
}

bool KvConfigFileManager::hasConfigExtension(const QString &path) const
{
    return hasExtension(path, fileExtension());
}

KvError KvConfigFileManager::openFile(const QString &path)
{
    // setFilePath overwrites the path members before the load is tried, so the old path is needed
    // to bring them back after a failure.
    const QString previousFilePath = m_filePath;
    const bool differs = setFilePath(path);
    m_isMigrated = false;

    QString loadPath = canonicalPath(path);
    // The command line may name a configuration file that does not exist yet while its old
    // generated header does: the content then comes from the header. headerFilePath is usable only
    // because setFilePath ran first.
    if (m_isCommandLineConfig && hasConfigExtension(loadPath) && !QFileInfo::exists(loadPath)
        && QFileInfo::exists(headerFilePath())) {
        m_isMigrated = true;
        loadPath = canonicalPath(headerFilePath());
        logMessage(tr("Migration from file: %1").arg(loadPath));
    }

    const KvError result = load(loadPath, false);
    // A command-line configuration stays bound and open even after a failed load, so that a save
    // still knows its target. Otherwise the previous path returns; an empty one means untitled
    // again.
    if (m_isCommandLineConfig)
        m_isOpen = true;
    else if (result.isFailure())
        setFilePath(previousFilePath);
    // Content read from another file (an obsolete header) is not yet in the configuration file.
    const bool bound = m_isCommandLineConfig || result.isSuccess();
    // In a migration from the header, differs is false because the path given was the
    // configuration file itself; there m_isMigrated makes the save write the file.
    if (bound && differs && !m_configuration->isEmpty()) {
        forgetSavedText();
        m_configuration->setModified(true);
    }
    // Kept for save, which in generate mode refuses to write after a failed load.
    m_loadError = result;
    return result;
}

KvError KvConfigFileManager::importFile(const QString &path)
{
    // The bound paths stay as they are and the saved text is kept, so isModified compares the
    // imported content with what the bound file held.
    return load(canonicalPath(path), true);
}

KvError KvConfigFileManager::checkReadableFile(const QString &path) const
{
    const QFileInfo info(path);
    // The checks run from general to specific so that the message names the real cause: a
    // directory would also fail isFile, but with a vaguer text.
    if (!info.exists())
        return KvError::failure(tr("The file '%1' does not exist."), path);
    if (info.isDir())
        return KvError::failure(tr("'%1' is a directory."), path);
    if (!info.isFile())
        return KvError::failure(tr("'%1' is not a file."), path);
    if (!info.isReadable())
        return KvError::failure(tr("The file '%1' cannot be read."), path);
    if (info.size() == 0)
        return KvError::failure(tr("The file '%1' is empty."), path);
    return KvError::success();
}

KvError KvConfigFileManager::load(const QString &path, bool keepSavedText)
{
    // This runs before anything is touched, so a missing or empty file leaves the open document as
    // it was.
    const KvError check = checkReadableFile(path);
    if (check.isFailure())
        return check;

    // The snapshot must be taken before the read, which resets the configuration.
    const std::optional<DocumentState> previous
        = keepsPreviousOnFailure() ? std::optional<DocumentState>(documentState()) : std::nullopt;
    m_configuration->setLoading(true);
    const KvError read = isObsoleteHeader(path) ? readObsoleteHeader(path) : readConfigurationFile(path);
    if (read.isFailure()) {
        if (previous) {
            restoreDocumentState(*previous);
            return read;
        }
        // Without a snapshot at least one of the two flags is set, so this comes down to generate
        // mode: the failure goes back to the caller. A command-line document that fails to parse
        // in the window does not get here, because readConfigurationWith has shown the error and
        // returned success.
        if (!m_isCommandLineConfig || m_isGenerateMode) {
            m_configuration->setLoading(false);
            return read;
        }
        // A configuration named on the command line opens in the window even when it cannot be read.
        logMessage(tr("Used default Config. %1").arg(read.message()));
    }

    m_isOpen = true;
    // The read announced the document already; the window's views are told again now that it is open.
    if (!m_isGenerationOnly)
        m_configuration->onConfigLoaded();
    // Loading ends before the saved text and the modified flag are set, and the signals come last,
    // so that receivers see the finished state.
    m_configuration->setLoading(false);
    if (!keepSavedText)
        setSavedText(QString());
    m_configuration->setModified(false);
    emit configFileChanged();
    emit m_configuration->widgetLayoutChanged();
    return KvError::success();
}

// In the window a file that cannot be read must not replace what the user has: a later Save would write the
// defaults over it. A configuration named on the command line, and the headless road, keep their own handling.
bool KvConfigFileManager::keepsPreviousOnFailure() const
{
    return !m_isCommandLineConfig && !m_isGenerateMode;
}

KvConfigFileManager::DocumentState KvConfigFileManager::documentState() const
{
    // A closed document is kept as an empty text, which restoreDocumentState turns into a plain
    // reset.
    return { m_isOpen ? toXml() : QString(), m_configuration->isModified() };
}

void KvConfigFileManager::restoreDocumentState(const DocumentState &state)
{
    emit m_configuration->configLoading();
    m_configuration->reset();
    // readXml is called directly, not through readConfigurationWith, so a failure here neither
    // shows another message nor resets twice. The snapshot carries the program's own major
    // version, so checkVersion asks nothing. The saved text is untouched and remains the baseline.
    if (!state.xml.isEmpty() && readXml(state.xml).isFailure())
        m_configuration->reset();
    m_configuration->onConfigLoaded();
    m_configuration->setLoading(false);
    m_configuration->setModified(state.modified);
    emit m_configuration->widgetLayoutChanged();
}

KvError KvConfigFileManager::readObsoleteHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return KvError::failure(tr("Cannot open file '%1' for reading."), path);
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QStringList lines;
    bool inXmlPart = false;
    QString line;
    while (stream.readLineInto(&line)) {
        // The end marker is tested first: one that precedes the start marker ends the search with
        // no lines and so a failure. Without an end marker everything to the end of the file is
        // taken. Markers must match the whole line.
        if (line == headerEndMarker())
            break;
        if (inXmlPart)
            lines << line;
        else if (line == headerStartMarker())
            inXmlPart = true;
    }
    if (lines.isEmpty())
        return KvError::failure(tr("There is no XML part in the file '%1'."), path);
    const QString xml = lines.join(QLatin1Char('\n'));
    // The check has to come before the text reaches the XML reader.
    if (declaresXmlEntities(xml))
        return entitiesRefused(path);
    return readConfiguration(xml);
}

KvError KvConfigFileManager::readConfigurationFile(const QString &path)
{
    const QByteArray bytes = readTextFileBytes(path);
    // Covers three cases: the file could not be opened, it is empty, or it holds nothing but a
    // byte order mark.
    if (bytes.isEmpty() || bytes == utf8ByteOrderMark())
        return KvError::failure(tr("Cannot read the configuration from the file '%1'."), path);
    if (!readsAsUtf8(bytes)) {
        // Malformed sequences become replacement characters here, so such a file can still be read
        // instead of stopping the XML reader.
        const QString text = QString::fromUtf8(bytes);
        if (declaresXmlEntities(text))
            return entitiesRefused(path);
        return readConfiguration(text);
    }
    if (declaresXmlEntities(bytes))
        return entitiesRefused(path);
    // The reader takes the bytes as they are: a large file is neither decoded into a text first nor encoded back.
    return readConfigurationWith([&] {
        QXmlStreamReader reader(bytes);
        return readXmlDocument(reader);
    });
}

// Declared entities, referenced many times, would expand to gigabytes before the document is read at all.
KvError KvConfigFileManager::entitiesRefused(const QString &path)
{
    return KvError(xmlEntitiesRefusedMessage(path));
}

KvError KvConfigFileManager::readConfiguration(const QString &text)
{
    return readConfigurationWith([&] { return readXml(text); });
}

KvError KvConfigFileManager::readConfigurationWith(const std::function<KvError()> &readDocument)
{
    emit m_configuration->configLoading();
    // The read starts from defaults, and a failed one resets again so that no half-read content
    // remains.
    m_configuration->reset();
    const KvError result = readDocument();
    if (result.isFailure()) {
        m_configuration->reset();
        // A failure ends in one of three ways: generate mode returns the error, the window returns
        // an empty error after showing the message, and a command-line configuration in the window
        // goes on with defaults and reports success.
        if (m_isGenerateMode) {
            m_configuration->onConfigLoaded();
            return result;
        }
        if (!result.message().isEmpty())
            KvUserPrompts::current().tell(KvUserPrompts::Severity::Critical,
                                          QGuiApplication::applicationDisplayName(), result.message());
        // The failure has been shown; the caller puts the previous configuration back.
        if (keepsPreviousOnFailure())
            return KvError(QString());
    }
    m_configuration->onConfigLoaded();
    return KvError::success();
}

KvError KvConfigFileManager::readXml(const QString &text)
{
    QXmlStreamReader reader(text);
    return readXmlDocument(reader);
}

KvError KvConfigFileManager::readXmlDocument(QXmlStreamReader &reader)
{
    if (!readToRootElement(reader)
        || (reader.name() != rootElementName() && reader.name() != alternateRootElementName()))
        return KvError::failure(tr("Root element '%1' is missing"), rootElementName());

    const QXmlStreamAttributes attributes = reader.attributes();
    const QString app = attributes.value(QStringLiteral("app")).toString();
    // A file without a label is accepted; only a different, non-empty label is refused.
    if (!app.isEmpty() && app != appName())
        return KvError::failure(tr("Loaded configuration is not labeled as %1 compatible."),
                                QGuiApplication::applicationDisplayName());

    // A missing or malformed number reads as 0 and so counts as an old version.
    const int major = attributes.value(QStringLiteral("major")).toInt();
    const int minor = attributes.value(QStringLiteral("minor")).toInt();
    // The version is settled before the body, so a file the user declines has changed nothing
    // beyond the reset.
    const KvError version = checkVersion(major);
    if (version.isFailure())
        return version;

    KvError body;
    // An exception from a body reader becomes an ordinary failure. If it escaped, load would
    // neither restore the previous document nor end the loading state.
    try {
        body = readXmlBody(reader, major, minor);
    } catch (const std::exception &exception) {
        return KvError::fromException(exception);
    }
    if (body.isFailure())
        return body;
    readToEnd(reader);
    // The body may have succeeded and the tail still be broken; the whole read then counts as
    // failed.
    if (reader.hasError())
        return KvError(reader.errorString());
    return KvError::success();
}

// A file of a newer major version may hold what this program cannot read: the user decides whether to go on.
KvError KvConfigFileManager::checkVersion(int fileMajor) const
{
    const int major = m_configuration->majorVersion();
    // Only the major number matters: a program at 3 takes files of 2 and 3 at once, and a file of
    // 4 leads to the warning or the question.
    if (major >= fileMajor)
        return KvError::success();
    if (!KvRunLog::isWidgetsApplication()) {
        logMessage(tr("Warning: %1 expect configuration version %2 or less but %3 is loaded.")
                       .arg(applicationNameAndVersion(), QString::number(major), QString::number(fileMajor)));
        return KvError::success();
    }
    const QString question = tr("%1 expect configuration version %2 or less but %3 is loaded. Do you want to proceed?")
                                 .arg(applicationNameAndVersion(), QString::number(major), QString::number(fileMajor));
    const bool proceed = KvUserPrompts::current().ask(KvUserPrompts::Severity::Critical,
                                                      QGuiApplication::applicationDisplayName(), question);
    // The refusal carries no message, so readConfigurationWith shows no further prompt after the
    // user's own answer.
    return proceed ? KvError::success() : KvError(-1, QString());
}

QString KvConfigFileManager::appName() const
{
    // With this empty default, readXmlDocument accepts only files without an app label.
    return {};
}

QString KvConfigFileManager::alternateRootElementName() const
{
    return rootElementName();
}

bool KvConfigFileManager::setFilePath(const QString &path)
{
    m_openedFilePath = canonicalPath(path);
    // Untitled: the name and the file path go, while the configuration and output directories keep
    // their last values.
    if (m_openedFilePath.isEmpty()) {
        m_baseName.clear();
        m_filePath.clear();
        return false;
    }
    const QFileInfo opened(m_openedFilePath);
    // Example with the output setting "gen/": opening "/w/gen/board.h" gives the base name
    // "board", the configuration directory "/w/" and the output directory "/w/gen/". The file path
    // is then "/w/board" plus the tool's extension, and the result is true because another file
    // was opened.
    m_baseName = opened.completeBaseName();
    QString directory = opened.absolutePath();
    // An obsolete header lived in the output directory, below the configuration's own directory.
    if (isObsoleteHeader(m_openedFilePath))
        directory = QFileInfo(directory).absolutePath();
    m_configDirectory = withTrailingSlash(directory);
    m_outputDirectory = QDir::isRelativePath(m_outputDirectorySetting) ? m_configDirectory + m_outputDirectorySetting
                                                                       : m_outputDirectorySetting;
    m_filePath = canonicalPath(m_configDirectory + m_baseName + fileExtension());
    // This changes the working directory of the whole process: relative paths used later resolve
    // against the configuration directory.
    QDir::setCurrent(m_configDirectory);
    return !isSameFile(m_openedFilePath, m_filePath);
}

KvError KvConfigFileManager::save()
{
    // With nothing open or no path there is nothing to write, and that counts as success;
    // saveConfiguration turns the missing path into an error.
    if (!m_isOpen || !hasFilePath())
        return KvError::success();
    // Otherwise a headless run could replace an unreadable file with defaults.
    if (m_isGenerateMode && m_loadError.isFailure())
        return KvError::failure(tr("The configuration file '%1' could not be loaded; nothing was written."),
                                m_filePath);
    for (const QString &directory : { m_configDirectory, m_outputDirectory }) {
        const KvError made = makeDirectory(directory);
        if (made.isFailure())
            return made;
    }
    const KvError written = writeFiles();
    if (written.isFailure()) {
        // The configuration file may be written already when a generated file fails. Dropping the
        // baseline keeps the document modified and makes the next save write everything.
        forgetSavedText();
        return written;
    }
    m_openedFilePath = m_filePath;
    return KvError::success();
}

KvError KvConfigFileManager::makeDirectory(const QString &directory) const
{
    const KvSafeFileWriter::Result made = KvSafeFileWriter::makeFolder(directory);
    if (!made.isSuccess())
        return KvError::failure(tr("Cannot create directory '%1'.") + QStringLiteral(" %2."), directory, made.reason);
    return KvError::success();
}

KvError KvConfigFileManager::generateTexts(QString *xml, QString &header, QString &source)
{
    // Exceptions from the generator become errors here, before writeFiles has touched a file.
    try {
        generate(xml, &header, &source);
    } catch (const std::exception &exception) {
        return KvError::fromException(exception);
    }
    return KvError::success();
}

// A headless run leaves an unchanged configuration file alone; a migrated one has no file of its own yet.
bool KvConfigFileManager::mustSkipConfigurationWrite(const QString &xml) const
{
    // The saved text was built by toXml after the load, not copied from the file, so differences
    // in layout alone do not cause a write.
    return m_isGenerateMode && !m_isMigrated && xml == m_savedText;
}

KvError KvConfigFileManager::writeFiles()
{
    // The loaded document, unchanged, is already in its file: its text is not even built.
    const bool keepsConfigurationFile = m_isGenerateMode && !m_isMigrated && m_savedTextIsDocument;
    QString xml;
    QString header;
    QString source;
    // A null pointer tells the generator that the XML text is not needed. All texts exist before
    // the first write, so a generator failure leaves the files on disk as they were.
    KvError result = generateTexts(keepsConfigurationFile ? nullptr : &xml, header, source);
    if (result.isSuccess() && !keepsConfigurationFile)
        result = writeConfigurationFile(xml);
    if (result.isSuccess())
        result = writeGeneratedFiles(source, header);
    return result;
}

KvError KvConfigFileManager::writeConfigurationFile(const QString &xml)
{
    if (!mustSkipConfigurationWrite(xml)) {
        const KvError written = writeTextFile(xml, m_filePath);
        if (written.isFailure())
            return written;
    }
    // Done even when the write was skipped; passing the text avoids building it again, and the
    // stored file time is refreshed.
    setSavedText(xml);
    return KvError::success();
}

KvError KvConfigFileManager::writeTextFile(const QString &text, const QString &path)
{
    // The closing line end is written apart: appending it to a generated source would copy the whole text once more.
    KvSafeFileWriter file(path);
    KvSafeFileWriter::Result written = file.writeAll(text.toUtf8(), QByteArray("\n", 1));
    // The commit runs only after everything was written, so a failed write returns with its own
    // reason.
    if (written.isSuccess())
        written = file.commit();
    if (!written.isSuccess())
        return writeFailure(path, written);
    KvRunLog::savedFile(path);
    return KvError::success();
}

// The source and the header are written in full to temporary files before either replaces its old one, so that a
// failure (a full disk) never leaves a new source beside an old header.
KvError KvConfigFileManager::writeGeneratedFiles(const QString &source, const QString &header)
{
    KvSafeFileSet files;
    // Nothing is committed inside this loop: if the header cannot be added, the function returns
    // before either file is replaced.
    for (const auto &[text, path] : { std::pair(source, sourceFilePath()), std::pair(header, headerFilePath()) }) {
        const KvSafeFileWriter::Result written = files.add(path, text.toUtf8(), QByteArray("\n", 1));
        if (!written.isSuccess())
            return writeFailure(path, written);
    }
    QString failedPath;
    const KvSafeFileWriter::Result committed = files.commit(failedPath);
    if (!committed.isSuccess())
        return writeFailure(failedPath, committed);
    for (const QString &path : files.paths())
        KvRunLog::savedFile(path);
    return KvError::success();
}

// The message of a file that could not be written, with the system's reason.
KvError KvConfigFileManager::writeFailure(const QString &path, const KvSafeFileWriter::Result &result) const
{
    // Failures other than opening and replacing get the general write message. Each text has %1
    // for the path, and the appended %2 takes the reason.
    const QString message = result.failure == KvSafeFileWriter::Result::CannotOpen
        ? tr("Cannot open file '%1' for writing.")
        : result.failure == KvSafeFileWriter::Result::CannotKeep
        ? tr("The file '%1' was not replaced.")
        : tr("There was an error during writing data to the file '%1'.");
    return KvError::failure(message + QStringLiteral(" %2."), path, result.reason);
}

void KvConfigFileManager::setSavedText(const QString &text)
{
    // An empty text means "take the current document". A generation-only run just sets the flag
    // instead of building the text, which lets writeFiles skip it as well.
    m_savedTextIsDocument = text.isEmpty() && m_isGenerationOnly;
    if (m_savedTextIsDocument)
        m_savedText.clear();
    else
        m_savedText = text.isEmpty() ? toXml() : text;
    updateTimestamp();
    m_configuration->storeProjectValues();
}

// The next generating save writes the configuration file whatever it holds.
void KvConfigFileManager::forgetSavedText()
{
    // The document text always has its root element, so it never equals an empty baseline.
    m_savedText.clear();
    m_savedTextIsDocument = false;
}

void KvConfigFileManager::updateTimestamp()
{
    m_lastModified = QFileInfo(m_filePath).lastModified();
}

void KvConfigFileManager::clearTimestamp()
{
    // An invalid time differs from every valid one, so fileChangedOnDisk reports any existing file
    // as changed.
    m_lastModified = QDateTime();
}

KvError KvConfigFileManager::saveAs(const QString &path)
{
    const QString previousFilePath = m_filePath;
    // save writes to the bound path, so the new one must be set first. Its extension is replaced
    // by the tool's: "x.txt" becomes "x" plus that extension.
    setFilePath(path);
    const KvError result = save();
    if (result.isFailure()) {
        setFilePath(previousFilePath);
        return result;
    }
    m_configuration->setModified(false);
    emit configFileChanged();
    return KvError::success();
}

KvError KvConfigFileManager::exportTo(const QString &path)
{
    const KvError made = makeDirectory(QFileInfo(path).absolutePath());
    if (made.isFailure())
        return made;
    const QString text = toXml();
    const KvError written = writeTextFile(text, path);
    if (written.isFailure())
        return written;
    // Exporting to the bound file amounts to saving the configuration, so the baseline and the
    // modified flag follow. An export elsewhere leaves both alone.
    if (isSameFile(path, m_filePath)) {
        setSavedText(text);
        m_configuration->setModified(false);
    }
    return KvError::success();
}

void KvConfigFileManager::setOutputDirectory(const QString &directory)
{
    // The setting takes effect at the next setFilePath, which computes the output directory from
    // it; it must therefore be set before a file is opened.
    if (!directory.isEmpty())
        m_outputDirectorySetting = withTrailingSlash(directory);
}

QString KvConfigFileManager::designFilePath(const KvCommandLineParser &parser) const
{
    if (parser.isSet(parser.designOption))
        return parser.value(parser.designOption);
    // An explicit design option wins. Otherwise a design file is looked for beside the
    // configuration, but only when one was named on the command line and the run does not just
    // generate.
    if (parser.isSet(parser.generateOption) || !parser.isSet(parser.configOption) || !hasFilePath())
        return {};
    const QFileInfo design(m_configDirectory + QStringLiteral("design.orvia"));
    if (design.exists() && design.isFile() && design.isReadable())
        return design.absoluteFilePath();
    return {};
}

KvError KvConfigFileManager::loadFromCommandLine(const KvCommandLineParser &parser, QString &path)
{
    if (!parser.isSet(parser.configOption))
        return KvError(tr("Configuration file path is not set. Use the --config argument to set the configuration "
                          "file."));
    if (parser.isSet(parser.outputDirOption)) {
        const QString outputDirectory = parser.value(parser.outputDirOption);
        logMessage(QStringLiteral("--%1=%2").arg(parser.outputDirOption, outputDirectory));
        setOutputDirectory(outputDirectory);
    }
    // Set before the path is checked, so later loads follow the command-line rules even if this
    // path is refused.
    m_isCommandLineConfig = true;
    const QString configPath = parser.pathValue(parser.configOption);
    logMessage(QStringLiteral("--%1=%2").arg(parser.configOption, configPath));
    if (isObsoleteHeader(configPath))
        return KvError(obsoleteHeaderRefusal());
    if (configPath.isEmpty())
        return KvError(tr("Failed to load the configuration. --config parameter is empty."));
    path = canonicalPath(configPath);
    if (path != configPath)
        logMessage(tr("Target File Path=%1").arg(path));
    return KvError::success();
}

bool KvConfigFileManager::runCommandLine(const KvCommandLineParser &parser)
{
    // Must be set before the load, whose handling of failures depends on it.
    m_isGenerateMode = true;
    QString path;
    KvError result = loadFromCommandLine(parser, path);
    if (result.isSuccess())
        result = openFile(path);
    if (result.isSuccess()) {
        // A configuration with errors is not saved: the error list becomes the failure message,
        // and no file is written.
        result = m_configuration->hasNoErrors()
            ? saveConfiguration()
            : KvError(tr("The configuration contains errors:\n") + m_configuration->errorListText()
                      + tr("\nPlease fix them in order to save the configuration."));
    }
    if (result.isSuccess()) {
        logMessage(tr("Success."));
        return false;
    }
    if (!result.message().isEmpty())
        logMessage(tr("Error: %1").arg(result.message()));
    // The result is inverted: true means failure. An error without a message still returns true
    // but logs nothing.
    return true;
}

KvError KvConfigFileManager::saveConfiguration()
{
    if (hasFilePath())
        return save();
    return KvError(tr("Configuration file path is not set. Use the --config argument to set the configuration file."));
}

void KvConfigFileManager::logMessage(const QString &text) const
{
    KvRunLog::line(text);
}

KvError KvConfigFileManager::writeTimestamp(const QString &prefix) const
{
    // Tested first because the slot stays empty until a writer is installed.
    if (!timestampWriter())
        return KvError(tr("Cannot write the timestamp file: no timestamp writer is installed."));
    return timestampWriter()(m_outputDirectory, QGuiApplication::applicationDisplayName(),
                             QCoreApplication::applicationVersion(), prefix);
}

void KvConfigFileManager::setTimestampWriter(TimestampWriter writer)
{
    // Replaces the writer for all managers at once.
    timestampWriter() = std::move(writer);
}

void KvConfigFileManager::drawTextLines(QPainter &painter, int top, int pointSize, const QStringList &lines, bool bold)
{
    QFont font(QStringLiteral("Times"), pointSize);
    if (bold)
        font.setWeight(63);
    painter.setFont(font);
    // The height grows with the text: 10 points and 3 lines give 10 * 3 * 20 = 600 painter units.
    const QRect area(0, top, 9000, pointSize * lines.size() * 20);
    painter.drawText(area, Qt::AlignRight, lines.join(QLatin1Char('\n')));
}

QString KvConfigFileManager::toString() const
{
    if (!m_isOpen)
        return QStringLiteral("(Closed)");
    if (!hasFilePath())
        return {};
    const QString time
        = m_lastModified.isValid() ? QStringLiteral("(%1)").arg(m_lastModified.toString(Qt::TextDate)) : QString();
    const QString loaded = !m_openedFilePath.isEmpty() && !isSameFile(m_openedFilePath, m_filePath)
        ? QStringLiteral("\nloaded :%1").arg(m_openedFilePath)
        : QString();
    // One call with all five values fills the placeholders in a single pass, so a "%2" inside a
    // path is not replaced by a later value.
    return tr("xml: %1 %2\nheader: %3\nsource: %4%5").arg(m_filePath, time, headerFilePath(), sourceFilePath(), loaded);
}

void KvConfigFileManager::bindAsOpen(bool open)
{
    m_isOpen = open;
    // Without this, an earlier load failure would still block a save in generate mode.
    m_loadError = KvError::success();
    setFilePath(QString());
    resetConfiguration();
    emit configFileChanged();
}

void KvConfigFileManager::newConfiguration()
{
    bindAsOpen(true);
}

void KvConfigFileManager::closeConfiguration()
{
    bindAsOpen(false);
}

void KvConfigFileManager::resetConfiguration()
{
    m_configuration->setLoading(true);
    emit m_configuration->configLoading();
    m_configuration->reset();
    m_configuration->onConfigLoaded();
    m_configuration->setLoading(false);
    // The text of the defaults becomes the baseline, so a new document starts unmodified; this
    // must follow the reset and the end of loading.
    setSavedText(QString());
    m_configuration->setModified(false);
}

void KvConfigFileManager::newDefaultConfiguration()
{
    newConfiguration();
}

QString KvConfigFileManager::displayName() const
{
    return hasFilePath() ? m_filePath : tr("Untitled");
}

// By default the body is empty, and the saved document is just the root element with its
// attributes.
void KvConfigFileManager::writeXmlBody(QXmlStreamWriter &) const { }

bool KvConfigFileManager::writeXmlBodyText(KvXmlTextWriter &) const
{
    // Declining makes toXml use the stream writer, so a tool that only provides writeXmlBody still
    // works.
    return false;
}

KvError KvConfigFileManager::readXmlBody(QXmlStreamReader &, int, int)
{
    // Accepts any body unread; readXmlDocument then reads to the end and still notices malformed
    // XML.
    return KvError::success();
}

} // namespace orvia::config_toolkit

#include "moc_KvConfigFileManager.cpp"
