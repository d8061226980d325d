#pragma once

#include <QByteArray>
#include <QString>

namespace orvia::test {

// Path of a fixture file below the current test executable's data folder (tests/<subsystem>/data).
#ifdef KV_TEST_DATA_DIR
inline QString dataPath(const QString &relative)
{
    return QString::fromUtf8(KV_TEST_DATA_DIR "/") + relative;
}
#endif

// Writes bytes to a file, creating its folder; fails the current test when it cannot.
void writeFile(const QString &path, const QByteArray &bytes);

// The whole content of a file, or an empty array when it cannot be read.
QByteArray readFile(const QString &path);

// Whether the process still runs: one that has ended but that nobody has reaped yet counts as gone.
bool processStillRuns(qint64 pid);

// Waits up to a few seconds for a process that was just killed to end; false when it still runs.
bool processEndsSoon(qint64 pid);

} // namespace orvia::test
