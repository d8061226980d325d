#pragma once

#include "tests/common/KvTestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <unistd.h>
#include <utility>

namespace orvia::test {

struct KvRun
{
    int exitCode = -1;
    bool finished = false;
    QString out;
    QString err;
};

// The private runtime folder of a run, made below its home folder; empty when it cannot be made.
inline QString makeRuntimeDirectory(const QString &home)
{
    const QString runtime = home + QStringLiteral("/runtime");
    if (!QDir().mkpath(runtime))
        return QString();
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return runtime;
}

// The environment of a run with no display, as a build server has it (the platform is chosen by the program itself),
// with its home and settings in the given folder and the given extra environment.
inline QProcessEnvironment programEnvironment(const QString &home, const QString &runtimeDirectory,
                                              const QProcessEnvironment &extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDirectory);
    environment.insert(extra);
    return environment;
}

// Copies a file with its permissions, creating its folder.
inline void copyFile(const QString &from, const QString &to)
{
    writeFile(to, readFile(from));
    QFile::setPermissions(to, QFile::permissions(from));
}

// Copies every file below the folder, keeping their places below it.
inline void copyTree(const QString &from, const QString &to)
{
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        copyFile(file, to + file.mid(from.size()));
    }
}

// Copies the example library into <folder>/lib and the touch board's configuration and design into <folder>/board,
// the design as touch.orvia: the design road of the tests, on copies that a run may change.
inline void copyTouchBoard(const QString &folder)
{
    const QString examples = QStringLiteral(KV_SOURCE_DIR "/examples/");
    copyTree(examples + QStringLiteral("devicesupport"), folder + QStringLiteral("/lib"));
    copyFile(examples + QStringLiteral("designs/touch.kvplexa"), folder + QStringLiteral("/board/touch.kvplexa"));
    copyFile(examples + QStringLiteral("designs/touch-board.orvia"), folder + QStringLiteral("/board/touch.orvia"));
}

// The design road's arguments for a run in <folder>/board on the touch board's copies (see copyTouchBoard), with the
// copied tools and library.
inline QStringList touchBoardDesignArguments(const QString &folder,
                                             const QString &design = QStringLiteral("touch.orvia"))
{
    return { QStringLiteral("--generate"),
             QStringLiteral("--config"),
             QStringLiteral("touch.kvplexa"),
             QStringLiteral("--design"),
             design,
             QStringLiteral("--tools"),
             folder + QStringLiteral("/lib/tools"),
             QStringLiteral("--library"),
             folder + QStringLiteral("/lib/libraries/devicesupport.xml") };
}

// What runs the program as a user to whom a read-only file is read-only: nothing for any user but the superuser, who
// writes read-only files; for the superuser setpriv as a user of its own, the folders it needs opened to every user.
// None where the superuser has no setpriv.
inline std::optional<QStringList> readOnlyRespectingLauncher(const QStringList &folders)
{
    if (geteuid() != 0)
        return QStringList();
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        return std::nullopt;
    const QString user = QString::number(62000 + getpid() % 3000);
    for (const QString &folder : folders) {
        if (!QFile::setPermissions(folder,
                                   QFile::permissions(folder) | QFileDevice::ReadOther | QFileDevice::WriteOther
                                       | QFileDevice::ExeOther))
            return std::nullopt;
    }
    return QStringList { QStringLiteral("setpriv"), QStringLiteral("--reuid=") + user,
                         QStringLiteral("--regid=") + user, QStringLiteral("--clear-groups"), QStringLiteral("--") };
}

// Makes a home with its private runtime folder and copies the touch board into the work folder (see
// copyTouchBoard); false when a folder cannot be made.
inline bool prepareTouchBoardFolders(const QTemporaryDir &home, const QTemporaryDir &work)
{
    if (!home.isValid() || !work.isValid() || makeRuntimeDirectory(home.path()).isEmpty())
        return false;
    copyTouchBoard(work.path());
    return true;
}

// What a failed generation of the design says it did to the folder of its sources, read off the run's messages: the
// files whose content it changed and the files it removed, each list sorted. `said` is false when no such account
// was given.
struct KvGeneratedFilesAccount
{
    bool said = false;
    QStringList changed;
    QStringList removed;
};

inline KvGeneratedFilesAccount generatedFilesAccount(const QString &messages)
{
    static const QRegularExpression account(QStringLiteral(
        "The design's code generation (?:changed these files in [^:\\n]+: ([^;\\n]+)|removed these files "
        "from [^:\\n]+: ([^;\\n]+)|changed no file in [^\\n]+)(?:; it removed these: ([^;\\n]+))?"));
    const QRegularExpressionMatch said = account.match(messages);
    KvGeneratedFilesAccount result;
    result.said = said.hasMatch();
    const QString separator = QStringLiteral(", ");
    result.changed = said.captured(1).split(separator, Qt::SkipEmptyParts);
    result.removed = (said.captured(2) + said.captured(3)).split(separator, Qt::SkipEmptyParts);
    result.changed.sort();
    result.removed.sort();
    return result;
}

#ifdef KV_PROGRAM
// Runs the real program in the environment of programEnvironment. With a launcher (a command and its arguments,
// such as prlimit with a limit), the launcher runs the program.
inline KvRun runProgram(const QStringList &arguments, const QString &home, const QString &workingDirectory,
                        const QString &runtimeDirectory, const QProcessEnvironment &extra = {}, int timeoutMs = 60000,
                        const QStringList &launcher = {})
{
    QProcess process;
    process.setProcessEnvironment(programEnvironment(home, runtimeDirectory, extra));
    process.setWorkingDirectory(workingDirectory);
    const QStringList command = launcher + QStringList { QStringLiteral(KV_PROGRAM) } + arguments;
    process.start(command.first(), command.mid(1));
    KvRun result;
    result.finished = process.waitForStarted(10000) && process.waitForFinished(timeoutMs);
    if (!result.finished)
        process.kill();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
#endif

} // namespace orvia::test
