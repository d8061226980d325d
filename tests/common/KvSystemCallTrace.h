#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <vector>

namespace orvia::test {

// One system call of a traced run, as the tracer wrote it with descriptors shown by their paths.
struct KvTracedCall
{
    // The thread that made the call.
    QString thread;
    QString name;
    // The quoted texts among the arguments (paths), in order.
    QStringList texts;
    // The path of the first argument when it is a descriptor.
    QString descriptorPath;
    bool succeeded = false;
    // The tracer made this call fail.
    bool injected = false;
};

// A program run under strace, following its children, with the calls traced and, optionally, some made to fail.
struct KvTracedRun
{
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
    std::vector<KvTracedCall> calls;
};

// The file replacements of a traced run below a folder, and how many of them were followed by a flush of the folder
// that holds the file before the next replacement.
struct KvReplacementCount
{
    int replacements = 0;
    int followedByFolderSync = 0;
    // The replacements not followed by a flush of their folder, for the failure message.
    QStringList unsynced;
};

class KvSystemCallTrace
{
public:
    // Whether strace is there and may trace here.
    static bool available();
    // Runs the command (a program and its arguments) under strace -f, tracing the calls (a strace call set) and,
    // with `inject` not empty, injecting as its -e inject= expressions say (several apart by spaces). With `onlyPath`
    // given, only the calls that name that path are traced and injected into.
    static KvTracedRun run(const QStringList &command, const QString &calls, const QString &inject,
                           const QProcessEnvironment &environment, const QString &workingDirectory, int timeoutMs,
                           const QString &onlyPath = QString());
    // The files below the folder that the calls put in place, in the order they were put there, with the rules of
    // countReplacements; a file put in place twice is listed twice.
    static QStringList placedFiles(const std::vector<KvTracedCall> &calls, const QString &folder,
                                   const QString &workingDirectory);
    // The replacements of files below the folder: a rename onto a name, or a link to a name that is not renamed or
    // removed afterwards (a link to a temporary name that a rename then puts in place is part of that replacement;
    // one removed again, which the trace shows where it traces unlink and unlinkat, replaces nothing). Relative names
    // are taken from the working directory.
    static KvReplacementCount countReplacements(const std::vector<KvTracedCall> &calls, const QString &folder,
                                                const QString &workingDirectory);
};

} // namespace orvia::test
