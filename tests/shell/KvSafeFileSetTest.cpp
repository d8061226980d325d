#include "base/KvSafeFileSet.h"

#include "tests/common/KvFailingSystemCall.h"
#include "tests/common/KvFullDisk.h"
#include "tests/common/KvTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/syscall.h>

using namespace orvia::config_toolkit;
using orvia::test::readFile;
using orvia::test::writeFile;

// A file of the set that cannot be written in full replaces nothing; the earlier files stay as they were.
TEST(KvSafeFileSet, AFileThatCannotBeWrittenReplacesNone)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("pair.c"));
    const QString header = dir.filePath(QStringLiteral("pair.h"));
    writeFile(source, "old source\n");
    writeFile(header, "old header\n");
    KvSafeFileSet files;
    KvSafeFileWriter::Result written;
    {
        orvia::test::KvFileSizeLimit limit(100);
        EXPECT_TRUE(files.add(source, "new source", "\n").isSuccess());
        written = files.add(header, QByteArray(200, 'h'));
    }
    EXPECT_EQ(written.failure, KvSafeFileWriter::Result::CannotWrite);
    EXPECT_EQ(written.reason, QStringLiteral("File too large"));
    EXPECT_EQ(files.paths(), QStringList({ source }));
    EXPECT_EQ(readFile(source), QByteArray("old source\n"));
    EXPECT_EQ(readFile(header), QByteArray("old header\n"));
}

// A replacement that fails after others took place puts their old content and modification time back, or removes a
// file that was new.
TEST(KvSafeFileSet, AReplacementThatFailsPutsTheEarlierFilesBack)
{
    const QDateTime oldTime = QDateTime::fromString(QStringLiteral("2001-02-03T04:05:06.789Z"), Qt::ISODateWithMs);
    for (const bool existed : { true, false }) {
        SCOPED_TRACE(existed ? "the first file existed" : "the first file was new");
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first.c"));
        const QString second = dir.filePath(QStringLiteral("second.h"));
        if (existed) {
            writeFile(first, "old first\n");
            QFile old(first);
            ASSERT_TRUE(old.open(QIODevice::ReadWrite) && old.setFileTime(oldTime, QFileDevice::FileModificationTime));
        }
        writeFile(second, "old second\n");
        KvSafeFileSet files;
        ASSERT_TRUE(files.add(first, "new first\n").isSuccess());
        ASSERT_TRUE(files.add(second, "new second\n").isSuccess());
        // A folder that is not empty takes the second file's place before the replacement.
        ASSERT_TRUE(QFile::remove(second));
        ASSERT_TRUE(QDir().mkpath(second + QStringLiteral("/inside")));

        QString failedPath;
        const KvSafeFileWriter::Result committed = files.commit(failedPath);
        EXPECT_FALSE(committed.isSuccess());
        EXPECT_EQ(failedPath, second);
        EXPECT_EQ(QFile::exists(first), existed);
        if (existed) {
            EXPECT_EQ(readFile(first), QByteArray("old first\n"));
            EXPECT_EQ(QFileInfo(first).lastModified().toUTC().toString(Qt::ISODateWithMs).toStdString(),
                      oldTime.toString(Qt::ISODateWithMs).toStdString());
        }
    }
}

// A folder that cannot be flushed to the disk after a file of the set took its place fails the set, and that file
// too gets its old content back.
TEST(KvSafeFileSet, AFolderThatCannotBeFlushedPutsTheOldFilesBack)
{
    if (!orvia::test::KvFailingSystemCall::available())
        GTEST_SKIP() << "system calls cannot be made to fail here";
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("pair.c"));
    const QString header = dir.filePath(QStringLiteral("pair.h"));
    writeFile(source, "old source\n");
    writeFile(header, "old header\n");
    const QByteArray answer = orvia::test::KvFailingSystemCall(SYS_fsync).run([&] {
        KvSafeFileSet files;
        files.add(source, "new source\n");
        files.add(header, "new header\n");
        QString failedPath;
        const KvSafeFileWriter::Result committed = files.commit(failedPath);
        return (committed.isSuccess() ? QStringLiteral("saved") : failedPath + QLatin1Char(' ') + committed.reason)
            .toUtf8();
    });
    EXPECT_EQ(answer.toStdString(), (source + QStringLiteral(" Input/output error")).toStdString());
    EXPECT_EQ(readFile(source), QByteArray("old source\n"));
    EXPECT_EQ(readFile(header), QByteArray("old header\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({ QStringLiteral("pair.c"), QStringLiteral("pair.h") }));
}
