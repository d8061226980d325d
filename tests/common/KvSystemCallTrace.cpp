/*
 * Runs a command under strace, turns the log into a list of calls, and works out from that list
 * which files were put in place below a folder and whether the folder was flushed afterwards. The
 * log passes through wholeCalls(), which joins split lines, and then parseCall(), which takes each
 * line apart. placedFiles() and countReplacements() work on the finished list alone and share
 * placedFile(), so they agree on what counts as a replacement. Both rely on the calls being in log
 * order, and see only the calls the run was asked to trace.
 */
#include "tests/common/KvSystemCallTrace.h"

#include "tests/common/KvTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

namespace orvia::test {

namespace {

const QString tracer = QStringLiteral("strace");

// Puts together the parts of calls that other threads' calls interrupted in the log: one call a line, in order, each
// with its thread.
QList<QPair<QString, QString>> wholeCalls(const QString &log)
{
    // The thread number that starts a line; a line without one is kept whole under an empty
    // thread.
    static const QRegularExpression pidPrefix(QStringLiteral("^(\\d+)\\s+(.*)$"));
    static const QRegularExpression resumed(QStringLiteral("^<\\.\\.\\. [\\w]+ resumed>\\s?(.*)$"));
    // Keyed by thread, since a thread can be inside only one call at a time.
    QHash<QString, QString> unfinished;
    QList<QPair<QString, QString>> lines;
    for (const QString &line : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto match = pidPrefix.match(line);
        const QString pid = match.hasMatch() ? match.captured(1) : QString();
        QString text = match.hasMatch() ? match.captured(2) : line;
        if (text.endsWith(QLatin1String(" <unfinished ...>"))) {
            // `12 openat(AT_FDCWD, "a" <unfinished ...>` followed later by `12 <... openat
            // resumed>, O_RDONLY) = 3` becomes `openat(AT_FDCWD, "a", O_RDONLY) = 3`. The call is
            // listed where it resumed, so the order is that of completion; one that never resumes
            // is left out.
            unfinished[pid] = text.chopped(int(qstrlen(" <unfinished ...>")));
            continue;
        }
        const auto tail = resumed.match(text);
        if (tail.hasMatch())
            text = unfinished.take(pid) + tail.captured(1);
        lines.append({ pid, text });
    }
    return lines;
}

KvTracedCall parseCall(const QString &line)
{
    // The second alternative takes a backslash with the character behind it, so an escaped quote
    // does not end the text. Escapes stay as strace wrote them.
    static const QRegularExpression quoted(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    // Matches only at the start of the arguments: `5</tmp/d>` gives `/tmp/d`, while AT_FDCWD gives
    // nothing. The path in angle brackets comes from strace's -y.
    static const QRegularExpression descriptor(QStringLiteral("^\\d+<([^>]*)>"));
    KvTracedCall call;
    const int open = line.indexOf(QLatin1Char('('));
    // The last match, so that a path which itself contains this text does not cut the arguments
    // short.
    const int end = line.lastIndexOf(QStringLiteral(") = "));
    // Such a line yields a call with no name that did not succeed, which the counting below passes
    // over.
    if (open <= 0 || end < open)
        return call;
    call.name = line.left(open);
    const QString arguments = line.mid(open + 1, end - open - 1);
    auto texts = quoted.globalMatch(arguments);
    while (texts.hasNext())
        call.texts << texts.next().captured(1);
    const auto first = descriptor.match(arguments);
    if (first.hasMatch())
        call.descriptorPath = first.captured(1);
    const QString result = line.mid(end + 4);
    // A failure reads like `-1 ENOENT (...)`, and a call that never returned has `?`; results such
    // as `0` or `3</tmp/a>` count as success.
    call.succeeded = !result.startsWith(QLatin1Char('-')) && !result.startsWith(QLatin1Char('?'));
    call.injected = result.contains(QLatin1String("(INJECTED)"));
    return call;
}

bool isRename(const KvTracedCall &call)
{
    // The prefix also takes in renameat and renameat2. Both names must be there, as placedFile()
    // reads the first and the last text.
    return call.name.startsWith(QLatin1String("rename")) && call.texts.size() >= 2;
}

bool isLink(const KvTracedCall &call)
{
    return (call.name == QLatin1String("link") || call.name == QLatin1String("linkat")) && call.texts.size() >= 2;
}

bool isUnlink(const KvTracedCall &call)
{
    return (call.name == QLatin1String("unlink") || call.name == QLatin1String("unlinkat")) && !call.texts.isEmpty();
}

QString absolute(const QString &path, const QString &workingDirectory)
{
    // Works on the text alone: "." and ".." are folded so that names can be compared, but symbolic
    // links are not resolved.
    return QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(path));
}

bool isBelow(const QString &path, const QString &folder)
{
    // The added slash keeps /tmp/ab/x from counting as below /tmp/a, and leaves out the folder
    // itself. The path must already be clean, as absolute() returns it.
    return path.startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
}

} // namespace

bool KvSystemCallTrace::available()
{
    // Tries a real traced run, because strace may be installed where tracing is not permitted. The
    // static keeps the answer, so the probe runs once per process.
    static const bool works = [] {
        QProcess probe;
        probe.start(tracer, { QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true") });
        return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }();
    return works;
}

KvTracedRun KvSystemCallTrace::run(const QStringList &command, const QString &calls, const QString &inject,
                                   const QProcessEnvironment &environment, const QString &workingDirectory,
                                   int timeoutMs, const QString &onlyPath)
{
    // A log file of its own keeps strace's lines out of the program's error output. The folder
    // goes away when this function returns, so the log is read before that.
    QTemporaryDir logFolder;
    const QString log = logFolder.filePath(QStringLiteral("trace"));
    // With --seccomp-bpf the kernel stops the program only at the traced calls, not at every call.
    QStringList arguments { QStringLiteral("-f"),  QStringLiteral("--seccomp-bpf"),
                            QStringLiteral("-qq"), QStringLiteral("-y"),
                            QStringLiteral("-s"),  QStringLiteral("4096"),
                            QStringLiteral("-o"),  log,
                            QStringLiteral("-e"),  QStringLiteral("trace=") + calls };
    // Each expression needs an option of its own: `fsync:error=EIO unlink:error=EACCES` becomes
    // two -e inject= arguments.
    for (const QString &expression : inject.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        arguments << QStringLiteral("-e") << QStringLiteral("inject=") + expression;
    if (!onlyPath.isEmpty())
        arguments << QStringLiteral("-P") << onlyPath;
    QProcess process;
    // An empty environment stands for this program's own, which the child would otherwise inherit.
    process.setProcessEnvironment(
        withoutLeakCheck(environment.isEmpty() ? QProcessEnvironment::systemEnvironment() : environment));
    process.setWorkingDirectory(workingDirectory);
    process.start(tracer, arguments + command);
    KvTracedRun result;
    result.finished = process.waitForStarted(10000) && process.waitForFinished(timeoutMs);
    if (!result.finished)
        process.kill();
    // Returns at once if the process has already ended; after a kill it waits for the end, so that
    // the status and output read below are final.
    process.waitForFinished(10000);
    // strace ends as the traced command did, with its exit code or by the same signal; the signal
    // gives -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    QFile file(log);
    if (file.open(QIODevice::ReadOnly)) {
        for (const auto &[thread, line] : wholeCalls(QString::fromUtf8(file.readAll()))) {
            result.calls.push_back(parseCall(line));
            result.calls.back().thread = thread;
        }
    }
    return result;
}

namespace {

// The file the call puts in place below the folder: the target of a successful rename, or of a successful link that
// no later rename moves and no later unlink removes (a link that a rename then moves is a temporary name; one that is
// removed again kept an old file for a while); empty for any other call.
QString placedFile(const std::vector<KvTracedCall> &calls, std::size_t index, const QString &folder,
                   const QString &workingDirectory)
{
    const KvTracedCall &call = calls[index];
    if (!call.succeeded || !(isRename(call) || isLink(call)))
        return QString();
    // rename and link both name the new file last.
    const QString target = absolute(call.texts.last(), workingDirectory);
    if (!isBelow(target, folder))
        return QString();
    // Without this, link(x, /d/t) followed by rename(/d/t, /d/f) would count twice; here the link
    // gives nothing and the rename gives /d/f. Only links are looked at this way: a renamed file
    // counts even if a later rename moves it on.
    const bool temporary = isLink(call) && std::any_of(calls.begin() + index + 1, calls.end(), [&](const auto &c) {
                               return (isRename(c) || (isUnlink(c) && c.succeeded))
                                   && absolute(c.texts.first(), workingDirectory) == target;
                           });
    return temporary ? QString() : target;
}

} // namespace

QStringList KvSystemCallTrace::placedFiles(const std::vector<KvTracedCall> &calls, const QString &folder,
                                           const QString &workingDirectory)
{
    QStringList placed;
    for (std::size_t index = 0; index < calls.size(); ++index) {
        const QString target = placedFile(calls, index, folder, workingDirectory);
        if (!target.isEmpty())
            placed << target;
    }
    return placed;
}

KvReplacementCount KvSystemCallTrace::countReplacements(const std::vector<KvTracedCall> &calls, const QString &folder,
                                                        const QString &workingDirectory)
{
    KvReplacementCount count;
    // The latest replacement still waiting for a flush of its folder; empty when none is.
    QString pendingFile;
    for (std::size_t index = 0; index < calls.size(); ++index) {
        const KvTracedCall &call = calls[index];
        // A failed flush therefore does not settle the pending file.
        if (!call.succeeded)
            continue;
        if (isRename(call) || isLink(call)) {
            const QString target = placedFile(calls, index, folder, workingDirectory);
            if (target.isEmpty())
                continue;
            // One flush settles only the latest file: renames onto /d/a and /d/b followed by fsync
            // of /d give two replacements, one followed by a flush, and /d/a as unsynced.
            if (!pendingFile.isEmpty())
                count.unsynced << pendingFile;
            ++count.replacements;
            pendingFile = target;
        } else if ((call.name == QLatin1String("fsync") || call.name == QLatin1String("fdatasync"))
                   && !pendingFile.isEmpty() && call.descriptorPath == QFileInfo(pendingFile).path()) {
            // Only a flush of the folder directly holding the file gets here, not one of the file
            // itself or of a folder further up. Clearing the name keeps a second flush from being
            // counted for the same file.
            ++count.followedByFolderSync;
            pendingFile.clear();
        }
    }
    // No later replacement is left to report the last one, so it is done here.
    if (!pendingFile.isEmpty())
        count.unsynced << pendingFile;
    return count;
}

} // namespace orvia::test
