/*
 * Gives expressions a set of functions that query paths and run an external program, and turns
 * what that program prints into identifiers later expressions can read. A call is looked up in one
 * name table and dispatched by its number; a name outside the table gives no value rather than an
 * error. Running a program passes through argument conversion, the permission check and the place
 * check before the memo of the last run is consulted. A new run clears the identifiers and refills
 * them from the program's output, so an expression must call the tool before it reads them.
 */
#include "toolkit/personalities/KvExprContextExternalTool.h"

#include "base/KvSettingsStore.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/expressions/KvExprFunctionArguments.h"
#include "toolkit/expressions/KvExprTypeMgr.h"
#include "toolkit/personalities/IKvLocalPathUtils.h"
#include "toolkit/personalities/KvExprContextNames.h"
#include "toolkit/personalities/KvExternalToolProcess.h"
#include "toolkit/personalities/KvToolProgramPlace.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTextStream>

#include <optional>
#include <utility>

namespace orvia::config_toolkit::config_hw::eval {

using expressions::KvExprItem;
using expressions::KvExprKind;
using expressions::KvExprTypeMgr;

namespace {

// The key of the setting that bounds a tool program's run, in milliseconds.
const char *const timeoutSetting = "KvExternalTool/timeoutMs";

// The name and value of a line "param:name=value", as the expression "\\Aparam:(\\S+)=(.*)\\z" captures them: the name
// is the first run of characters other than ASCII blanks up to its last "=", the value the rest of the line. Read by
// hand, which spares compiling the expression to machine code for the few lines a tool writes; a line holding a
// carriage return or line feed is left to the expression itself.
bool isAsciiBlank(QChar c)
{
    // Carriage return and line feed are left out on purpose: the caller hands lines holding them
    // to the expression before it uses this test.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\v') || c == QLatin1Char('\f');
}

std::optional<std::pair<QString, QString>> parameterOfLine(const QString &text)
{
    static const QLatin1String prefix("param:");
    if (!text.startsWith(prefix))
        return std::nullopt;
    // The scan below does not stop at these two characters, while "\S" and "." do treat them
    // specially, so the hand reading could differ from the expression here.
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        static const QRegularExpression line(QStringLiteral("\\Aparam:(\\S+)=(.*)\\z"));
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch())
            return std::nullopt;
        return std::make_pair(match.captured(1), match.captured(2));
    }
    int runEnd = prefix.size();
    while (runEnd < text.size() && !isAsciiBlank(text.at(runEnd)))
        ++runEnd;
    // Searching backwards from the end of the run finds its last "=", as the greedy "\S+" would.
    // In "param:a=b=c d" the run ends at index 11 and the "=" is at 9, giving the name "a=b" and
    // the value "c d"; an "=" after the first blank belongs to the value and cannot split the
    // line.
    const int equals = text.lastIndexOf(QLatin1Char('='), runEnd - 1);
    // Covers both a run without "=", where the index is -1, and an empty name: in "param:=x" the
    // index is 6, the prefix's own length.
    if (equals <= prefix.size())
        return std::nullopt;
    return std::make_pair(text.mid(prefix.size(), equals - prefix.size()), text.mid(equals + 1));
}

// Numbers stored in the function table. A new function needs an entry here, a row in the table and
// a case in callFunction, and a place in takesNone if it accepts no arguments and has no check of
// its own.
enum Function {
    RunTool,
    JavaHome,
    DesignPath,
    DesignFile,
    FileExists,
    ToolsPath,
    LibsPath,
    CodegenPath,
    LibsFile,
};

const QHash<QString, int> &functionTable()
{
    static const QHash<QString, int> table {
        { QStringLiteral("runTool"), RunTool },
        { QStringLiteral("kv_java_home"), JavaHome },
        { QStringLiteral("kv_design_path"), DesignPath },
        { QStringLiteral("kv_design_file"), DesignFile },
        { QStringLiteral("fileExists"), FileExists },
        { QStringLiteral("kv_tools_path"), ToolsPath },
        { QStringLiteral("kv_libs_path"), LibsPath },
        { QStringLiteral("kv_codegen_path"), CodegenPath },
        { QStringLiteral("kv_libs_file"), LibsFile },
    };
    return table;
}

// The flag picks the text: true for a function that expects one argument, false for one that
// expects none.
KvExprItem countError(const KvExprTypeMgr &types, const QString &name, std::size_t count, bool one)
{
    static const QString none = KvExprContextExternalTool::tr("%1: Expected 0 arguments but got %2");
    static const QString single = KvExprContextExternalTool::tr("%1: Expected 1 argument but got %2");
    return KvExprItem(types.errorType(), (one ? single : none).arg(name).arg(count));
}

// Failures travel as items of the error type, so a caller can pass them on like a result; the
// argument checks below recognise them by their kind.
KvExprItem errorItem(const KvExprTypeMgr &types, const QString &message)
{
    return KvExprItem(types.errorType(), message);
}

KvExprItem textItem(const KvExprTypeMgr &types, const QString &text)
{
    return KvExprItem(types.stringType(), text);
}

// Shared by the tool and library searches: a failed search becomes an error item with the search's
// own message, a found folder its path as text.
KvExprItem dirResult(const KvExprTypeMgr &types, const KvResultOrError<QDir> &found)
{
    if (found.isFailure())
        return errorItem(types, found.message());
    return textItem(types, found.value().path());
}

} // namespace

// The environment may be null; the functions that need it test for that at each call and answer
// with an error item.
KvExprContextExternalTool::KvExprContextExternalTool(const QFileInfo &designFile, const QDir &templateFolder,
                                                     KvBackendEnvironment *environment)
    : m_designFile(designFile)
    , m_templateFolder(templateFolder)
    , m_environment(environment)
{
}

// Asked for at each run of a program, not kept in the context. The largest int is passed as a
// bound, in keeping with the cast of the result to int.
int KvExprContextExternalTool::timeoutMs()
{
    return int(
        numericSetting(*openSettingsStore(), QLatin1String(timeoutSetting), 30000, 1, std::numeric_limits<int>::max()));
}

// Knows the parameters printed by the last program run and nothing else; before a run, or for
// another name, it returns no value.
std::optional<KvExprItem> KvExprContextExternalTool::lookupIdentifier(const KvExprTypeMgr &, const QString &name)
{
    const auto found = m_identifiers.constFind(name);
    if (found == m_identifiers.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<expressions::KvExprValue> KvExprContextExternalTool::lookupValue(const KvExprTypeMgr &,
                                                                               const expressions::KvExprName &name)
{
    const auto found = m_identifiers.constFind(name.text());
    if (found == m_identifiers.constEnd())
        return std::nullopt;
    return expressions::KvExprValue::fromItem(*found);
}

// The known names are built once from the keys of the table callFunction searches, so both ways of
// calling agree on which functions exist.
std::optional<expressions::KvExprValue>
KvExprContextExternalTool::callFunctionValue(const KvExprTypeMgr &types, const expressions::KvExprName &name,
                                             const expressions::KvExprArguments &arguments)
{
    static const KvExprContextNames names(functionTable().keys());
    return names.callIfKnown(*this, types, name, arguments);
}

std::optional<KvExprItem> KvExprContextExternalTool::callFunction(const KvExprTypeMgr &types, const QString &name,
                                                                  const std::vector<KvExprItem> &arguments)
{
    const auto function = functionTable().constFind(name);
    if (function == functionTable().constEnd())
        return std::nullopt;
    // kv_libs_file takes no arguments either but is not listed, since its case makes its own
    // argument check.
    const bool takesNone = *function == JavaHome || *function == DesignPath || *function == DesignFile
        || *function == CodegenPath;
    if (takesNone && !arguments.empty())
        return countError(types, name, arguments.size(), false);
    switch (*function) {
    case RunTool:
        return runTool(types, name, arguments);
    case JavaHome:
        return javaHome(types, name);
    case DesignPath:
        return textItem(types, m_designFile.absolutePath());
    case DesignFile:
        return textItem(types, m_designFile.absoluteFilePath());
    case FileExists:
        return fileExists(types, name, arguments);
    case ToolsPath:
        return toolsPath(types, name, arguments);
    case LibsPath:
        return libsPath(types, name, arguments);
    case CodegenPath:
        // Without an environment the path given to QDir is empty, which QDir takes as the current
        // folder, so the result is "." and not an error.
        return textItem(types, QDir(m_environment ? m_environment->outputDir.absolutePath() : QString()).path());
    case LibsFile:
        expressions::checkFunctionArguments(name, arguments, {});
        if (!m_environment || !m_environment->pathUtils)
            return errorItem(types, tr("%1: No device support library is open").arg(name));
        return textItem(types,
                        m_environment->pathUtils->librariesDir().absoluteFilePath(QStringLiteral("devicesupport.xml")));
    }
    return std::nullopt;
}

KvExprItem KvExprContextExternalTool::fileExists(const KvExprTypeMgr &types, const QString &name,
                                                 const std::vector<KvExprItem> &arguments)
{
    if (arguments.size() != 1)
        return countError(types, name, arguments.size(), true);
    const KvExprItem path = arguments[0].toString();
    if (path.kind() == KvExprKind::ERROR)
        return path;
    // True for a folder as well as a file. A relative path is resolved against the process's
    // current folder, not the template folder.
    return KvExprItem(types.boolType(), QFile::exists(path.text()));
}

KvExprItem KvExprContextExternalTool::toolsPath(const KvExprTypeMgr &types, const QString &name,
                                                const std::vector<KvExprItem> &arguments)
{
    if (arguments.size() != 1)
        return countError(types, name, arguments.size(), true);
    // Conversion comes before the environment test, so an argument that is itself an error is
    // reported in preference to a library that is not open.
    const KvExprItem tool = arguments[0].toString();
    if (tool.kind() == KvExprKind::ERROR)
        return tool;
    if (!m_environment || !m_environment->pathUtils)
        return errorItem(types, tr("%1: No device support library is open").arg(name));
    return dirResult(types, m_environment->pathUtils->findTool(tool.text()));
}

KvExprItem KvExprContextExternalTool::libsPath(const KvExprTypeMgr &types, const QString &name,
                                               const std::vector<KvExprItem> &arguments)
{
    if (arguments.size() > 1)
        return errorItem(types, tr("%1: Expected 0 or 1 arguments but got %2").arg(name).arg(arguments.size()));
    // Stays unset when no argument is given, which keeps that case apart from an empty text: the
    // former yields the libraries folder itself, the latter is still searched for as a name.
    std::optional<KvExprItem> library;
    if (!arguments.empty()) {
        library = arguments[0].toString();
        if (library->kind() == KvExprKind::ERROR)
            return *library;
    }
    if (!m_environment || !m_environment->pathUtils)
        return errorItem(types, tr("%1: No device support library is open").arg(name));
    if (!library)
        return textItem(types, m_environment->pathUtils->librariesDir().path());
    return dirResult(types, m_environment->pathUtils->findLibrary(library->text()));
}

KvExprItem KvExprContextExternalTool::javaHome(const KvExprTypeMgr &types, const QString &name)
{
    if (!m_environment || !m_environment->pathUtils)
        return errorItem(types, tr("%1: No device support library is open").arg(name));
    const KvResultOrError<QDir> found = m_environment->pathUtils->findTool(QStringLiteral("jre"));
    if (found.isFailure())
        return errorItem(types, tr("%1: %2").arg(name, found.message()));
    const QDir jre = found.value();
    if (!jre.exists())
        return errorItem(types, tr("%1: %2 does not exist").arg(name, jre.absolutePath()));
    // Entering "bin" works on a copy, since the result is the folder above it. A failed cd leaves
    // the copy where it was.
    QDir bin = jre;
    if (!bin.cd(QStringLiteral("bin")))
        return errorItem(types, tr("%1: %2 does not exist").arg(name, jre.absolutePath()));
    // Either file name will do, so the same check serves Windows and other platforms; it tests for
    // existence, not for whether the file can be run.
    if (!bin.exists(QStringLiteral("java")) && !bin.exists(QStringLiteral("java.exe")))
        return errorItem(types, tr("%1: Java executable not found in %2.").arg(name, bin.absolutePath()));
    return textItem(types, jre.path());
}

// Runs a program with the remaining arguments and yields its exit code. Calls refused before the
// memo is updated leave the identifiers and the last result as they were.
KvExprItem KvExprContextExternalTool::runTool(const KvExprTypeMgr &types, const QString &name,
                                              const std::vector<KvExprItem> &arguments)
{
    if (arguments.empty())
        return errorItem(types, tr("%1: Expected at least 1 argument").arg(name));
    QStringList texts;
    for (const KvExprItem &argument : arguments) {
        const KvExprItem text = argument.toString();
        if (text.kind() == KvExprKind::ERROR)
            return text;
        texts << text.text();
    }
    // Tested ahead of the memo, as is the program's place below, so a repeated call cannot return
    // a remembered result once permission is gone.
    if (!m_environment || !m_environment->toolProgramsAllowed)
        return errorItem(types,
                         tr("%1: Tool programs are not allowed for this device support library; confirm the "
                            "library to run '%2'. To confirm it, reopen the design and answer Yes when asked "
                            "about the library, or give the library on the command line with --library <file>.")
                             .arg(name, texts.first()));
    QString program;
    if (const auto refusal = programRefusal(name, texts.first(), program))
        return errorItem(types, *refusal);
    // The memo holds one call: evaluating the same call twice in a row runs the program once, but
    // the sequence A, B, A runs it three times. A remembered error is returned again without a
    // retry. The list has at least one text here, so it never equals an empty one.
    if (texts == m_lastArguments) {
        if (m_lastError)
            return errorItem(types, *m_lastError);
        return KvExprItem(types.int64Type(), static_cast<qlonglong>(m_lastExitCode));
    }
    // Recorded before the run so that failures are remembered too; the identifiers are dropped now
    // because they belong to the previous program.
    m_lastArguments = texts;
    m_identifiers.clear();
    return runProgram(types, name, program, texts);
}

// Returns the message for a program that must not run, or nothing if it may; the caller then
// starts the path left in "resolved". The environment must not be null, which runTool has checked
// beforehand.
std::optional<QString> KvExprContextExternalTool::programRefusal(const QString &name, const QString &program,
                                                                 QString &resolved) const
{
    // Stays empty when there are no path utilities, so the check is then given no folder at all.
    std::vector<QDir> folders;
    if (const auto &paths = m_environment->pathUtils)
        folders = { paths->librariesDir(), paths->toolsDir() };
    switch (content::KvToolProgramPlace::check(m_templateFolder, program, folders, resolved)) {
    case content::KvToolProgramPlace::Verdict::Inside:
        return std::nullopt;
    case content::KvToolProgramPlace::Verdict::Missing:
        return tr("%1: The program '%2' does not exist").arg(name, program);
    case content::KvToolProgramPlace::Verdict::Refused:
        break;
    }
    // Reached for every verdict other than the two that return above, so a verdict added later is
    // refused unless it gets its own case.
    return tr("%1: The program '%2' is not a file inside the libraries or tools folder").arg(name, program);
}

KvExprItem KvExprContextExternalTool::runProgram(const KvExprTypeMgr &types, const QString &name,
                                                 const QString &program, const QStringList &texts)
{
    // The resolved path is what gets started, while the messages below name the program as the
    // expression wrote it. The first text is the program itself and is left out of its arguments.
    impl::KvExternalToolProcess process(m_templateFolder.absolutePath(), program, texts.mid(1));
    const int timeout = timeoutMs();
    const int code = process.run(timeout);
    using Outcome = impl::KvExternalToolProcess::Outcome;
    if (process.outcome() == Outcome::FailedToStart) {
        m_lastError = tr("%1: The program '%2' could not be started: %3").arg(name, texts.first(), process.startError());
        return errorItem(types, *m_lastError);
    }
    // Read before the timeout and exit code are judged, so parameters printed by a program that
    // was stopped or failed can still be looked up.
    readParameterLines(types, process.standardOutput());
    if (process.outcome() == Outcome::TimedOut) {
        m_lastError = tr("%1: The program '%2' did not finish within %3 ms and was stopped (the setting \"%4\")")
                          .arg(name, texts.first(), QString::number(timeout), QLatin1String(timeoutSetting));
        return errorItem(types, *m_lastError);
    }
    // A non-zero code is an error only together with error output: code 2 with "bad" on standard
    // error gives the error "bad", code 2 with none gives the number 2. Error output beside code 0
    // is ignored.
    if (code != 0 && !process.standardError().isEmpty()) {
        m_lastError = QString::fromUtf8(process.standardError());
        return errorItem(types, *m_lastError);
    }
    // The memo looks at the error first, so a stale one would hide this exit code; the failing
    // paths above can in turn leave the old code in place.
    m_lastError.reset();
    m_lastExitCode = code;
    return KvExprItem(types.int64Type(), static_cast<qlonglong>(code));
}

void KvExprContextExternalTool::readParameterLines(const KvExprTypeMgr &types, const QByteArray &output)
{
    QTextStream stream(output, QIODevice::ReadOnly);
    // The end of the output is a null string, whereas a blank line is empty but not null; testing
    // for empty would stop at the first blank line.
    for (QString text = stream.readLine(); !text.isNull(); text = stream.readLine()) {
        const std::optional<std::pair<QString, QString>> parameter = parameterOfLine(text);
        // The first value of a name wins within a run: "param:W=8" followed by "param:W=16" leaves
        // W as the text "8". Lines of another form are skipped.
        if (parameter && !m_identifiers.contains(parameter->first))
            m_identifiers.insert(parameter->first, textItem(types, parameter->second));
    }
}

} // namespace orvia::config_toolkit::config_hw::eval
