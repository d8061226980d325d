#include "shell/KvSafeFileWriter.h"

#include "tests/common/KvFullDisk.h"
#include "tests/common/KvTestSupport.h"

#include <QDir>
#include <QIODevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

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
