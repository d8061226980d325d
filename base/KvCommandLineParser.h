#pragma once

#include "base/KvExpectedDeviceMpns.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvia::config_toolkit {

// The toolkit's command-line parser: a tool adds the options it supports, then processes the arguments strictly
// (Qt ends the program on an error) or leniently (errors are reported and the run goes on with the options that
// were understood). Path arguments are made absolute against the base directory the tool chose.
class KvCommandLineParser : public QCommandLineParser
{
    Q_DECLARE_TR_FUNCTIONS(KvCommandLineParser)

public:
    KvCommandLineParser(const QString &description, bool addStandardOptions, const QDir &baseDirectory);

    // Long option names: what callers pass to isSet, value and values.
    const QString designOption = QStringLiteral("design");
    const QString configOption = QStringLiteral("config");
    const QString generateOption = QStringLiteral("generate");
    const QString outputDirOption = QStringLiteral("output-dir");
    const QString toolsOption = QStringLiteral("tools");
    const QString libraryOption = QStringLiteral("library");
    const QString nameOption = QStringLiteral("name");
    const QString checkMcuOption = QStringLiteral("check-mcu");
    const QString checkCoprocessorsOption = QStringLiteral("check-coprocessors");

    void addConfigOption();
    void addOutputDirOption();
    // With withPositional the design file may also be given as the first positional argument.
    void addDesignOption(bool withPositional);
    void addLibraryOption();
    void addToolsOption();
    void addGenerateOption();
    void addNameOption();
    void addCheckMcuOption();
    void addCheckCoprocessorsOption();

    // Processes the application's arguments.
    void process(const QCoreApplication &application, bool lenient);
    // Processes the given arguments, whose first entry is the program path.
    void process(const QStringList &arguments, bool lenient);

    // What the lenient processing reports after a parse of the given arguments failed: the parse error and, when
    // positional arguments were given in another number than declared, the count; each line ends with a newline.
    QString errorReport() const;

    // The path made absolute against the base directory, with "/" separators; empty stays empty.
    QString absolutePath(const QString &path) const;
    QString pathValue(const QString &optionName) const;
    // The design option's value, else the first positional argument, made absolute.
    QString designPath() const;
    // The first positional argument made absolute when it names an existing file; empty otherwise.
    QString existingPositionalFile() const;
    // Empty unless check-mcu or check-coprocessors is given.
    std::optional<KvExpectedDeviceMpns> checkDeviceOptions() const;

    int expectedPositionalCount() const { return m_expectedPositionalCount; }
    const QDir &baseDirectory() const { return m_baseDirectory; }

private:
    void processLeniently(const QStringList &arguments);
    QStringList recognisedArguments(const QStringList &arguments, QString &message) const;
    void reportArgumentErrors(QString message) const;

    QDir m_baseDirectory;
    int m_expectedPositionalCount = 0;
};

} // namespace orvia::config_toolkit
