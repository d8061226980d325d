/*
 * Builds on QCommandLineParser: the add methods declare options, process parses the arguments, and
 * the query methods turn the parsed values into absolute paths and expected device numbers.
 * Options must be added before processing, and the queries depend on its result. A lenient run
 * parses twice: the first parse finds the errors, recognisedArguments rebuilds a list of what was
 * understood, reportArgumentErrors shows the message, and Qt's own process then runs on the
 * rebuilt list.
 */
#include "base/KvCommandLineParser.h"

#include "base/KvRunLog.h"
#include "base/KvUserPrompts.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdio>

namespace orvia::config_toolkit {

namespace {

// Option names found by the parser, each once, in the order they first appeared.
QStringList uniqueNames(const QStringList &names)
{
    // Qt lists a name once per occurrence, while values(name) already returns the values of all
    // occurrences. Without this step "-l a -l b" would be rebuilt as four pairs instead of two.
    QStringList unique;
    for (const QString &name : names) {
        if (!unique.contains(name))
            unique << name;
    }
    return unique;
}

QString dashedName(const QString &name)
{
    // "c" becomes "-c" and "config" becomes "--config"; by default Qt would read "-config" as a
    // run of short options.
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

} // namespace

KvCommandLineParser::KvCommandLineParser(const QString &description, bool addStandardOptions, const QDir &baseDirectory)
    : m_baseDirectory(baseDirectory)
{
    setApplicationDescription(description);
    if (addStandardOptions) {
        addHelpOption();
        addVersionOption();
        addDesignOption(true);
        addLibraryOption();
        addToolsOption();
        addCheckMcuOption();
        addCheckCoprocessorsOption();
    }
}

void KvCommandLineParser::addConfigOption()
{
    addOption({ { QStringLiteral("c"), configOption }, tr("Path to the\nconfiguration file."), configOption });
}

void KvCommandLineParser::addOutputDirOption()
{
    addOption({ { QStringLiteral("o"), outputDirOption },
                tr("The path to the\ngenerated source directory. It is either an absolute path or a path relative to "
                   "the configuration file parent directory."),
                QStringLiteral("dir") });
}

void KvCommandLineParser::addDesignOption(bool withPositional)
{
    const QString description = tr("Opens the *.orvia\nfile provided.");
    addOption({ { QStringLiteral("d"), designOption }, description, QStringLiteral("design_file") });
    if (withPositional) {
        addPositionalArgument(QStringLiteral("[design_file]"), description, QString());
        // errorReport compares this count with what arrived, so it must grow with each declared
        // positional argument.
        ++m_expectedPositionalCount;
    }
}

void KvCommandLineParser::addLibraryOption()
{
    addOption({ { QStringLiteral("l"), libraryOption },
                tr("Custom backend device support library file (including file name)."),
                QStringLiteral("library") });
}

void KvCommandLineParser::addToolsOption()
{
    addOption({ { QStringLiteral("t"), toolsOption },
                tr("Custom\nbackend content (tools) directory location."),
                QStringLiteral("tools_directory") });
}

void KvCommandLineParser::addGenerateOption()
{
    addOption({ { QStringLiteral("g"), generateOption }, tr("Generate the configuration\nand exit.") });
}

void KvCommandLineParser::addNameOption()
{
    addOption({ { QStringLiteral("n"), nameOption }, tr("Peripheral instance name."), QStringLiteral("name") });
}

void KvCommandLineParser::addCheckMcuOption()
{
    addOption({ checkMcuOption,
                tr("Check MCU MPN against the contents of the design file. Should be used in conjunction with --%1")
                    .arg(checkCoprocessorsOption),
                checkMcuOption });
}

void KvCommandLineParser::addCheckCoprocessorsOption()
{
    addOption({ checkCoprocessorsOption,
                tr("Check coprocessor MPNs against the contents of the design file [comma-separated list]. Should be "
                   "used in conjunction with --%1")
                    .arg(checkMcuOption),
                checkCoprocessorsOption });
}

void KvCommandLineParser::process(const QCoreApplication &, bool lenient)
{
    process(QCoreApplication::arguments(), lenient);
}

void KvCommandLineParser::process(const QStringList &arguments, bool lenient)
{
    if (lenient)
        processLeniently(arguments);
    else
        QCommandLineParser::process(arguments);
}

void KvCommandLineParser::processLeniently(const QStringList &arguments)
{
    QString message;
    QStringList recognised = arguments;
    // A successful parse leaves the message empty and the arguments untouched, so help and version
    // flags still reach Qt's process below. A failed one cannot leave it empty, because
    // errorReport always adds a line end.
    if (!parse(arguments))
        recognised = recognisedArguments(arguments, message);
    if (!message.isEmpty())
        reportArgumentErrors(message);
    // Only recognised options remain, each with its value, so this pass cannot fail.
    QCommandLineParser::process(recognised);
}

// The arguments rebuilt from what the failed parse understood: the options that carry values and the positional
// arguments. Flags are dropped, so a run with an error never generates, prints help or prints the version.
QStringList KvCommandLineParser::recognisedArguments(const QStringList &arguments, QString &message) const
{
    message += errorReport();
    // The program path must stay first because Qt skips the first entry; value(0) gives an empty
    // one for an empty list.
    QStringList rebuilt { arguments.value(0) };
    for (const QString &name : uniqueNames(optionNames())) {
        for (const QString &value : values(name)) {
            // An empty value is kept as its own entry: dropping it would leave the option without the value it
            // requires and make the second pass fail.
            rebuilt << dashedName(name) << value;
        }
    }
    const QStringList positional = positionalArguments();
    // After "--" Qt takes everything as positional, so a file name that starts with a dash is not
    // read as an option.
    if (!positional.isEmpty())
        rebuilt << QStringLiteral("--") << positional;
    return rebuilt;
}

QString KvCommandLineParser::errorReport() const
{
    QString report = errorText() + QLatin1Char('\n');
    const int received = positionalArguments().size();
    // With one declared argument, two received add "Expected 1 positional argument(s), received
    // 2". None received adds nothing, so leaving the argument out is not reported.
    if (received > 0 && received != m_expectedPositionalCount) {
        report += QStringLiteral("Expected %1 positional argument(s), received %2\n")
                      .arg(QString::number(m_expectedPositionalCount), QString::number(received));
    }
    return report;
}

void KvCommandLineParser::reportArgumentErrors(QString message) const
{
    // stderr gets the short report in every run; only a widgets application adds the help text and
    // shows a prompt.
    std::fputs(message.toUtf8().constData(), stderr);
    std::fflush(stderr);
    if (!KvRunLog::isWidgetsApplication())
        return;
    message += QLatin1Char('\n') + helpText();
    KvUserPrompts::current().tell(KvUserPrompts::Severity::Warning, QStringLiteral("Command line arguments:"), message);
}

QString KvCommandLineParser::absolutePath(const QString &path) const
{
    // Without this test QDir would return the base directory itself, and a missing option would
    // look like a real path.
    if (path.isEmpty())
        return {};
    return QDir::fromNativeSeparators(m_baseDirectory.absoluteFilePath(path));
}

QString KvCommandLineParser::pathValue(const QString &optionName) const
{
    return absolutePath(value(optionName));
}

QString KvCommandLineParser::designPath() const
{
    QString path = value(designOption);
    // An empty design value counts as not given; value(0) is empty when there is no positional
    // argument either.
    if (path.isEmpty())
        path = positionalArguments().value(0);
    return absolutePath(path);
}

QString KvCommandLineParser::existingPositionalFile() const
{
    const QStringList positional = positionalArguments();
    if (positional.isEmpty())
        return {};
    const QString path = absolutePath(positional.first());
    return QFile::exists(path) ? path : QString();
}

std::optional<KvExpectedDeviceMpns> KvCommandLineParser::checkDeviceOptions() const
{
    // One of the two options is enough; the field of the other then stays empty.
    if (!isSet(checkMcuOption) && !isSet(checkCoprocessorsOption))
        return std::nullopt;
    static const QRegularExpression separators(QStringLiteral("[, ]"));
    KvExpectedDeviceMpns expected;
    expected.mcuMpn = value(checkMcuOption);
    // "A1, B2" gives "A1" and "B2": the empty piece between the comma and the space is skipped.
    expected.coprocessorMpns = value(checkCoprocessorsOption).split(separators, Qt::SkipEmptyParts);
    return expected;
}

} // namespace orvia::config_toolkit
