/*
 * Runs a compiler found on the search path and reports how it went in a KvCompileResult.
 * compileC() only puts the arguments together and passes them to runCompiler(), which starts the
 * process, waits for it and collects its messages.
 */
#include "tests/toolkit/codegen/KvCCompiler.h"

#include <QProcess>
#include <QStandardPaths>

namespace orvia::test {

namespace {

constexpr int compileTimeoutMs = 60000;

} // namespace

KvCompileResult compileC(const QString &path, const QStringList &includeDirs, const QStringList &extraOptions)
{
    QStringList arguments { QStringLiteral("-std=c99"), QStringLiteral("-fsyntax-only"), QStringLiteral("-Wall"),
                            QStringLiteral("-Werror") };
    for (const QString &dir : includeDirs)
        arguments << QStringLiteral("-I") + dir;
    arguments << extraOptions << path;
    return runCompiler(QStringLiteral("cc"), arguments, QString());
}

KvCompileResult runCompiler(const QString &driver, const QStringList &arguments, const QString &workingDirectory)
{
    KvCompileResult result;
    const QString compiler = QStandardPaths::findExecutable(driver);
    if (compiler.isEmpty())
        return result;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(compiler, arguments);
    if (!process.waitForStarted())
        return result;
    // Stays false when the compiler is missing or does not start, so a caller can tell that from a
    // failed compilation.
    result.started = true;
    if (!process.waitForFinished(compileTimeoutMs)) {
        process.kill();
        // Waits for the killed process to end, so that the QProcess is not destroyed while it
        // still runs.
        process.waitForFinished();
        result.output = QStringLiteral("compiler timed out");
        return result;
    }
    result.output = QString::fromUtf8(process.readAll());
    // The exit code means nothing after a crash, so a normal exit is required too.
    result.passed = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return result;
}

} // namespace orvia::test
