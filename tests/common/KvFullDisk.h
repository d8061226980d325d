#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <memory>

namespace orvia::test {

// What becomes of the SIGXFSZ the system sends with a write past the limit.
enum class FileSizeSignal
{
    // Ignored, so that the write fails with "File too large" and the test process lives on: for a writer tried in
    // process.
    Ignored,
    // Left at its default, which ends a process that does not guard itself: for a program the test starts, which
    // inherits the limit and the signal's disposition as it would under `prlimit --fsize`.
    AtDefault,
};

// While it lives, every write of this process (and of the programs it starts) past the given byte of any file fails
// as it does on a full disk ("File too large"): a writer can be made to fail at a chosen byte without a file system
// of that size. Keep it alive only around the write under test, or the start of the program under test, since a
// test log written to a file meets the limit too.
class KvFileSizeLimit
{
public:
    explicit KvFileSizeLimit(qint64 bytes, FileSizeSignal signal = FileSizeSignal::Ignored);
    ~KvFileSizeLimit();
    KvFileSizeLimit(const KvFileSizeLimit &) = delete;
    KvFileSizeLimit &operator=(const KvFileSizeLimit &) = delete;

private:
    rlimit m_previous {};
    void (*m_previousHandler)(int) = nullptr;
};

// A small tmpfs mounted on a temporary folder, for writers on a real full disk. Mounting needs privileges that a
// build machine may not grant: isMounted() is then false and the test skips.
class KvSmallTmpfs
{
public:
    explicit KvSmallTmpfs(int kibibytes);
    ~KvSmallTmpfs();
    KvSmallTmpfs(const KvSmallTmpfs &) = delete;
    KvSmallTmpfs &operator=(const KvSmallTmpfs &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }
    // Writes a filler file until the file system is full; removeFiller() makes the room again.
    void fill();
    void removeFiller();
    // Mounts the file system again, read-only; false where that is refused.
    bool makeReadOnly();

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};

} // namespace orvia::test
