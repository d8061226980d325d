#include "base/KvSafeFileWriter.h"

#include "tests/common/KvFailingSystemCall.h"
#include "tests/common/KvFullDisk.h"
#include "tests/common/KvTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/syscall.h>

using namespace orvia::config_toolkit;
using orvia::test::KvFileSizeLimit;
using orvia::test::KvSmallTmpfs;
using orvia::test::readFile;
using orvia::test::writeFile;

namespace {

QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int index = 0; index < size; ++index)
        bytes[index] = char('a' + index % 26);
    return bytes;
}

} // namespace

// A write that fails at any byte, in the buffered tail of a small file or the direct write of a large one, fails
// with the file's name and the system's reason, and leaves the old file as it was and no temporary file beside it.
TEST(KvSafeFileWriter, AWriteFailingAtAnyByteKeepsTheOldFile)
{
    const struct
    {
        int size;
        qint64 failAt; // the file-size limit: the first byte that cannot be written
        bool succeeds;
    } cases[] = {
        { 100, 0, false },       { 100, 1, false },       { 100, 99, false },     { 100, 100, true },
        { 100000, 0, false },    { 100000, 65536, false }, { 100000, 99999, false }, { 100000, 100000, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes failing at " << c.failAt);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("file.txt"));
        const QByteArray old = "the old content\n";
        writeFile(path, old);
        const QByteArray bytes = pattern(c.size);

        KvSafeFileWriter::Result result;
        {
            KvFileSizeLimit limit(c.failAt);
            result = KvSafeFileWriter::write(path, bytes);
        }
        EXPECT_EQ(result.isSuccess(), c.succeeds);
        EXPECT_EQ(readFile(path), c.succeeds ? bytes : old);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList { QStringLiteral("file.txt") });
        if (!c.succeeds) {
            EXPECT_EQ(result.failure, KvSafeFileWriter::Result::CannotWrite);
            EXPECT_EQ(result.error(path).message().toStdString(),
                      QStringLiteral("Unable to write %1: File too large").arg(path).toStdString());
        }
    }
}

TEST(KvSafeFileWriter, APlaceThatCannotBeWrittenIsNamedWithTheReason)
{
    QTemporaryDir folder;
    const QString missingFolder = folder.filePath(QStringLiteral("missing/file.txt"));
    const auto result = KvSafeFileWriter::write(missingFolder, "x");
    EXPECT_EQ(result.failure, KvSafeFileWriter::Result::CannotOpen);
    EXPECT_TRUE(result.error(missingFolder).message().startsWith(QStringLiteral("Unable to write %1: ").arg(missingFolder)));
    EXPECT_FALSE(result.reason.isEmpty());
    EXPECT_EQ(KvSafeFileWriter::write(folder.path(), "x").failure, KvSafeFileWriter::Result::CannotOpen);
}

// On a real full file system: the old file stays and the reason is the system's; with room again the write works.
TEST(KvSafeFileWriter, AFullFileSystemKeepsTheOldFile)
{
    KvSmallTmpfs disk(64);
    if (!disk.isMounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString path = disk.filePath(QStringLiteral("file.txt"));
    const QByteArray old = pattern(1000);
    ASSERT_TRUE(KvSafeFileWriter::write(path, old).isSuccess());
    disk.fill();
    const QByteArray bytes = pattern(3000);
    const auto result = KvSafeFileWriter::write(path, bytes);
    EXPECT_EQ(result.error(path).message().toStdString(),
              QStringLiteral("Unable to write %1: No space left on device").arg(path).toStdString());
    EXPECT_EQ(readFile(path), old);
    disk.removeFiller();
    EXPECT_TRUE(KvSafeFileWriter::write(path, bytes).isSuccess());
    EXPECT_EQ(readFile(path), bytes);
}

// An old file that may not be written is refused before anything is written, with the system's reason.
TEST(KvSafeFileWriter, AnOldFileOnAReadOnlyDiskIsRefusedWithTheSystemsReason)
{
    KvSmallTmpfs disk(64);
    if (!disk.isMounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString path = disk.filePath(QStringLiteral("file.txt"));
    ASSERT_TRUE(KvSafeFileWriter::write(path, "old\n").isSuccess());
    ASSERT_TRUE(disk.makeReadOnly());
    const auto result = KvSafeFileWriter::write(path, "new\n");
    EXPECT_EQ(result.failure, KvSafeFileWriter::Result::CannotOpen);
    EXPECT_EQ(result.error(path).message().toStdString(),
              QStringLiteral("Unable to write %1: Read-only file system").arg(path).toStdString());
    EXPECT_EQ(readFile(path), QByteArray("old\n"));
}

namespace {

// Takes at most `room` bytes, at most `chunk` at a time, then fails as a full disk would.
class FailingDevice : public QIODevice
{
public:
    FailingDevice(qint64 room, qint64 chunk)
        : m_room(room)
        , m_chunk(chunk)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    QByteArray received;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        const qint64 taken = std::min({ length, m_chunk, m_room - received.size() });
        if (taken <= 0) {
            setErrorString(QStringLiteral("injected failure"));
            return -1;
        }
        received.append(data, static_cast<int>(taken));
        return taken;
    }

private:
    qint64 m_room;
    qint64 m_chunk;
};

} // namespace

TEST(KvSafeFileWriter, WritesEveryByteToADeviceOrGivesTheDevicesReason)
{
    const QByteArray bytes("#define A 1U\n#define B 2U\n");
    const qint64 size = bytes.size();
    const struct
    {
        qint64 room;
        qint64 chunk;
        bool succeeds;
    } cases[] = {
        { 0, 64, false },   { 7, 64, false },  { size - 1, 64, false }, { 10, 3, false },
        { size, 64, true }, { size, 3, true }, { size, 1, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "room " << c.room << ", chunk " << c.chunk);
        FailingDevice device(c.room, c.chunk);
        const auto result = KvSafeFileWriter::writeAllTo(device, bytes);
        EXPECT_EQ(result.isSuccess(), c.succeeds);
        if (!c.succeeds) {
            EXPECT_EQ(result.failure, KvSafeFileWriter::Result::CannotWrite);
            EXPECT_EQ(result.error(QStringLiteral("/out/kvcfg.h")).message(),
                      QStringLiteral("Unable to write /out/kvcfg.h: injected failure"));
        }
        EXPECT_EQ(device.received, bytes.left(static_cast<int>(std::min(c.room, size))));
    }
}

namespace {

// What a write answered, in a form the child of KvFailingSystemCall can hand back.
QByteArray describe(const KvSafeFileWriter::Result &result)
{
    return QByteArray::number(result.failure) + '|' + (result.replaced ? "replaced" : "kept") + '|'
        + result.reason.toUtf8();
}

} // namespace

// A flush to the disk that fails (an I/O error: the content may never reach the disk) fails the write, with the
// file's name and the system's reason. A failed flush of the file, or a failed link or rename into the file's place,
// leaves the old file, or none, and no temporary file; a failed flush of the folder after the replacement removes a
// new file again and says of an old one that it was replaced.
TEST(KvSafeFileWriter, AFailingFlushToTheDiskFailsTheWrite)
{
    if (!orvia::test::KvFailingSystemCall::available())
        GTEST_SKIP() << "system calls cannot be made to fail here";
    const struct
    {
        long call;
        bool existed;
        QByteArray answer;
        QByteArray content; // what the file holds afterwards; empty: no file
    } cases[] = {
        { SYS_fdatasync, true, "2|kept|Input/output error", "old\n" },
        { SYS_fdatasync, false, "2|kept|Input/output error", "" },
        { SYS_fsync, true, "2|replaced|Input/output error", "new\n" },
        { SYS_fsync, false, "2|kept|Input/output error", "" },
        { SYS_linkat, true, "2|kept|Input/output error", "old\n" },
        { SYS_linkat, false, "2|kept|Input/output error", "" },
        { orvia::test::KvFailingSystemCall::renameCall(), true, "2|kept|Input/output error", "old\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "system call " << c.call << ", " << (c.existed ? "old file" : "new file"));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("file.txt"));
        if (c.existed)
            writeFile(path, "old\n");
        const QByteArray answer = orvia::test::KvFailingSystemCall(c.call).run([&] {
            const auto result = KvSafeFileWriter::write(path, "new\n");
            return describe(result) + '|' + result.error(path).message().toUtf8();
        });
        EXPECT_EQ(answer.toStdString(),
                  (c.answer + "|Unable to write " + path.toUtf8() + ": Input/output error").toStdString());
        EXPECT_EQ(QFile::exists(path), !c.content.isEmpty());
        if (!c.content.isEmpty()) {
            EXPECT_EQ(readFile(path), c.content);
        }
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  c.content.isEmpty() ? QStringList() : QStringList { QStringLiteral("file.txt") });
    }
}

// The new file keeps the old one's permissions, a new one gets the usual ones, and a link leads to the written file.
TEST(KvSafeFileWriter, KeepsPermissionsAndLinks)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("file.txt"));
    writeFile(path, "old\n");
    const auto kept = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, kept));
    const QString link = folder.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("file.txt"), link));
    ASSERT_TRUE(KvSafeFileWriter::write(link, "new\n").isSuccess());
    EXPECT_EQ(readFile(path), QByteArray("new\n"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              kept);

    const QString fresh = folder.filePath(QStringLiteral("fresh.txt"));
    ASSERT_TRUE(KvSafeFileWriter::write(fresh, "x").isSuccess());
    QFile probe(folder.filePath(QStringLiteral("probe")));
    ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
    EXPECT_EQ(QFile::permissions(fresh), probe.permissions());
}
