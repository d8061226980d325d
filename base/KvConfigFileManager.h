#pragma once

#include "base/KvError.h"
#include "base/KvSafeFileWriter.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;
class QXmlStreamReader;
class QXmlStreamWriter;

namespace orvia::config_toolkit {

class KvCommandLineParser;
class KvConfigurationBase;
class KvXmlTextWriter;

// Binds one configuration document to a file on disk: keeps the configuration file's and the generated files'
// paths, writes and reads the XML frame around the tool's body, checks the format version, migrates the obsolete
// format that lived inside a generated C header, loads, saves and tracks whether the document is modified.
// A tool derives from it and supplies its names, its body and the generation of its output texts.
class KvConfigFileManager : public QObject
{
    Q_OBJECT

public:
    // Writes the ".timestamp" sentinel of the generated sources into a directory. The hardware code generation
    // provides it; the program installs it at start-up.
    using TimestampWriter = std::function<KvError(const QString &directory, const QString &toolName,
                                                  const QString &toolVersion, const QString &prefix)>;

    KvConfigFileManager(KvConfigurationBase *configuration, QObject *parent = nullptr);
    ~KvConfigFileManager() override;

    KvConfigurationBase *configuration() const { return m_configuration; }

    // State flags. The command-line and generate flags, once set, govern every later open and load of the run.
    bool isOpen() const { return m_isOpen; }
    bool isCommandLineConfig() const { return m_isCommandLineConfig; }
    void setCommandLineConfig(bool commandLineConfig) { m_isCommandLineConfig = commandLineConfig; }
    bool isGenerateMode() const { return m_isGenerateMode; }
    void setGenerateMode(bool generateMode) { m_isGenerateMode = generateMode; }
    // The document is loaded only to generate from it: no window shows it and nothing changes it before the save
    // (the headless generate run). The load then announces the loaded document once and builds no saved text; a
    // generating save leaves the configuration file alone without building the text it would have compared.
    // What asks for the saved text later gets the document's own text.
    bool isGenerationOnly() const { return m_isGenerationOnly; }
    void setGenerationOnly(bool generationOnly) { m_isGenerationOnly = generationOnly; }
    // The last openFile read the obsolete header in place of a missing configuration file.
    bool isMigrated() const { return m_isMigrated; }
    bool commitEditsBeforeSave() const { return m_commitEditsBeforeSave; }
    void setCommitEditsBeforeSave(bool commit) { m_commitEditsBeforeSave = commit; }
    // The failure of the last openFile, or success after a successful open, a new or a closed configuration.
    // In generate mode a save refuses to write while it holds a failure, so nothing is generated from defaults
    // in place of a configuration that could not be loaded.
    const KvError &loadError() const { return m_loadError; }

    // Paths.
    QString filePath() const { return m_filePath; }
    bool hasFilePath() const { return !m_filePath.isEmpty(); }
    QString openedFilePath() const { return m_openedFilePath; }
    // Where file dialogs start: the configuration file, else its directory.
    QString dialogPath() const;
    QString configDirectory() const { return m_configDirectory; }
    QString outputDirectory() const { return m_outputDirectory; }
    QString outputDirectorySetting() const { return m_outputDirectorySetting; }
    QString headerFilePath() const;
    QString sourceFilePath() const;
    QString outputFilePath(const QString &name) const;

    bool isModified() const;
    // The file was changed by someone else since it was last loaded or saved.
    bool fileChangedOnDisk() const;
    QDateTime lastModified() const { return m_lastModified; }
    QString savedText() const;
    // The whole configuration file text.
    QString toXml() const;
    // The configuration's major and minor version joined by ".".
    QString versionText() const;

    static QString canonicalPath(const QString &path);
    static bool isSameFile(const QString &a, const QString &b);
    static bool hasExtension(const QString &path, const QString &extension);
    static bool isObsoleteHeader(const QString &path);
    // Why a generate or command-line run refuses an obsolete header named as its configuration.
    QString obsoleteHeaderRefusal() const;
    bool hasConfigExtension(const QString &path) const;

    // Loading.
    KvError openFile(const QString &path);
    // Reads a file's configuration into the current document without rebinding the path or the saved text.
    KvError importFile(const QString &path);
    KvError load(const QString &path, bool keepSavedText);
    KvError readConfiguration(const QString &text);

    // Saving.
    // Writes the text and one line feed as UTF-8, atomically: a failed write leaves the previous file intact.
    KvError writeTextFile(const QString &text, const QString &path);
    // Takes the text (the current XML when empty) as the saved state; the document's values become its reference.
    void setSavedText(const QString &text);
    void updateTimestamp();
    void clearTimestamp();
    KvError saveAs(const QString &path);
    // Writes the configuration XML alone to another file.
    KvError exportTo(const QString &path);
    // Relative to the configuration's directory unless absolute; takes effect at the next setFilePath.
    void setOutputDirectory(const QString &directory);
    QString designFilePath(const KvCommandLineParser &parser) const;
    void logMessage(const QString &text) const;
    KvError writeTimestamp(const QString &prefix) const;
    static void setTimestampWriter(TimestampWriter writer);
    static void drawTextLines(QPainter &painter, int top, int pointSize, const QStringList &lines, bool bold);

    // The frame and the tool's hooks.
    virtual KvError readXml(const QString &text);
    // Fills the texts that are asked for; any of them may be absent. It may throw a standard exception,
    // which the save reports as its failure.
    virtual void generate(QString *xmlText, QString *headerText, QString *sourceText) = 0;
    virtual QString appName() const;
    virtual QString alternateRootElementName() const;
    virtual QString fileExtension() const = 0;
    virtual QString generatedFileBaseName() const = 0;
    virtual QString headerStartMarker() const = 0;
    virtual QString headerEndMarker() const = 0;
    // Binds the paths to the file; true when the path given is not the configuration file itself.
    virtual bool setFilePath(const QString &path);
    virtual KvError save();
    virtual KvError writeFiles();
    virtual QString toString() const;
    virtual void newConfiguration();
    virtual void closeConfiguration();
    virtual void resetConfiguration();
    virtual void newDefaultConfiguration();
    virtual QString displayName() const;
    // The headless road from the command line; true when it failed.
    virtual bool runCommandLine(const KvCommandLineParser &parser);
    virtual KvError loadFromCommandLine(const KvCommandLineParser &parser, QString &path);
    virtual KvError saveConfiguration();
    virtual void writeXmlBody(QXmlStreamWriter &writer) const;
    // The same body through the faster text writer, which must give the same text; false (the default) lets
    // toXml write the body through writeXmlBody instead.
    virtual bool writeXmlBodyText(KvXmlTextWriter &writer) const;
    virtual KvError readXmlBody(QXmlStreamReader &reader, int major, int minor);

signals:
    void configFileChanged();

private:
    // What a failed load puts back: the document's text (empty when none was open) and its modified flag.
    struct DocumentState
    {
        QString xml;
        bool modified = false;
    };

    bool keepsPreviousOnFailure() const;
    DocumentState documentState() const;
    void restoreDocumentState(const DocumentState &state);
    KvError checkReadableFile(const QString &path) const;
    KvError readObsoleteHeader(const QString &path);
    KvError readConfigurationFile(const QString &path);
    // The reset, the read and the failure handling of a configuration around one read of its document.
    KvError readConfigurationWith(const std::function<KvError()> &readDocument);
    static KvError entitiesRefused(const QString &path);
    KvError readXmlDocument(QXmlStreamReader &reader);
    KvError checkVersion(int fileMajor) const;
    KvError makeDirectory(const QString &directory) const;
    KvError generateTexts(QString *xml, QString &header, QString &source);
    bool mustSkipConfigurationWrite(const QString &xml) const;
    KvError writeConfigurationFile(const QString &xml);
    KvError writeGeneratedFiles(const QString &source, const QString &header);
    KvError writeFailure(const QString &path, const KvSafeFileWriter::Result &result) const;
    void forgetSavedText();
    template<typename Writer, typename BodyWriter> bool writeDocument(Writer &writer, BodyWriter writeBody) const;
    void bindAsOpen(bool open);

    bool m_isOpen = false;
    KvConfigurationBase *m_configuration;
    QString m_openedFilePath;
    QString m_filePath;
    QString m_outputDirectory;
    QString m_configDirectory;
    QString m_outputDirectorySetting = QStringLiteral("GeneratedSource/");
    QDateTime m_lastModified;
    QString m_savedText;
    QString m_baseName;
    bool m_isCommandLineConfig = false;
    bool m_isGenerateMode = false;
    bool m_isMigrated = false;
    bool m_isGenerationOnly = false;
    // The saved text is the loaded document's own, not built (see setGenerationOnly).
    bool m_savedTextIsDocument = false;
    bool m_commitEditsBeforeSave = true;
    KvError m_loadError = KvError::success();
};

} // namespace orvia::config_toolkit
