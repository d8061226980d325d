#include "base/KvSafeFileSet.h"

#include "tests/common/KvChildProcess.h"
#include "tests/common/KvFailingSystemCall.h"
#include "tests/common/KvFullDisk.h"
#include "tests/common/KvJudgedSystemCalls.h"
#include "tests/common/KvTestSupport.h"
#include "tests/common/KvUnlinkableFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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

namespace {

using orvia::test::KvChildProcess;
using orvia::test::KvFailingSystemCall;
using orvia::test::KvUnlinkableFile;

// What makes a file the same file: its inode, mode, owner, modification time and content.
struct FileState
{
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    struct timespec modified = {};
    QByteArray content;
};

FileState stateOf(const QString &path)
{
    FileState state;
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return state;
    state.inode = status.st_ino;
    state.mode = status.st_mode & 07777;
    state.owner = status.st_uid;
    state.modified = status.st_mtim;
    state.content = KvUnlinkableFile::read(path);
    return state;
}

void expectSameFile(const FileState &now, const FileState &before, bool sameInode)
{
    if (sameInode) {
        EXPECT_EQ(now.inode, before.inode);
    } else {
        EXPECT_NE(now.inode, before.inode);
    }
    EXPECT_EQ(now.mode, before.mode);
    EXPECT_EQ(now.owner, before.owner);
    EXPECT_EQ(now.modified.tv_sec, before.modified.tv_sec);
    EXPECT_EQ(now.modified.tv_nsec, before.modified.tv_nsec);
    EXPECT_EQ(now.content.toStdString(), before.content.toStdString());
}

// A file of the content with an old modification time and the mode, given to the user.
void makeOldFile(const QString &path, const QByteArray &content, mode_t mode, uid_t owner, gid_t group)
{
    writeFile(path, content);
    const QByteArray name = QFile::encodeName(path);
    const struct timespec times[2] = { { 981173106, 789000000 }, { 981173106, 789000000 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
    ASSERT_EQ(::chmod(name.constData(), mode), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(name.constData(), owner, group), 0);
    }
}

// The names of the folder that a listing without hidden names leaves out.
QStringList hiddenNames(const QString &folder)
{
    const QDir dir(folder);
    QStringList hidden = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &visible : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        hidden.removeOne(visible);
    return hidden;
}

// What a set's commit answered, in a form a child can hand back.
QByteArray commitOf(KvSafeFileSet &files)
{
    QString failedPath;
    const KvSafeFileWriter::Result committed = files.commit(failedPath);
    return (committed.isSuccess() ? QStringLiteral("saved") : failedPath + QStringLiteral(": ") + committed.reason)
        .toUtf8();
}

// Gives the folders to the user without privileges, where the test runs as the superuser.
void giveToTheUser(const QStringList &folders)
{
    for (const QString &folder : folders) {
        ASSERT_TRUE(::chown(QFile::encodeName(folder).constData(), KvChildProcess::unprivilegedUser(),
                            KvChildProcess::unprivilegedGroup())
                        == 0
                    || ::geteuid() != 0);
    }
}

// What a set of a new source and a new header commits in a child that `runAs` starts, with the header's folder
// turned read-only once both are added where asked (and writable again afterwards).
QByteArray commitPairIn(const std::function<QByteArray(const std::function<QByteArray()> &)> &runAs,
                        const QString &source, const QString &header, bool headerFolderTurnsReadOnly)
{
    const QString headerFolder = QFileInfo(header).path();
    const QByteArray answer = runAs([&] {
        KvSafeFileSet files;
        if (!files.add(source, "new source\n").isSuccess() || !files.add(header, "new header\n").isSuccess())
            return QByteArray("not added");
        if (headerFolderTurnsReadOnly
            && !QFile::setPermissions(headerFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner))
            return QByteArray("not read-only");
        return commitOf(files);
    });
    QFile::setPermissions(headerFolder, QFile::permissions(headerFolder) | QFileDevice::WriteOwner);
    return answer;
}

} // namespace

// As a user without privileges: a file the set replaced before another of the set failed (a new header whose folder
// turned read-only) is the same file again afterwards, with its inode, mode, time and content, even one of mode 0200
// that this user may write but not read. An old header in that folder refuses the set before anything is replaced,
// and a set whose files all commit replaces them; none leaves a name behind.
TEST(KvSafeFileSet, AReplacedFileIsTheSameFileAgainAfterAFailure)
{
    const struct
    {
        mode_t mode;
        bool headerExists;
        bool headerFolderTurnsReadOnly;
    } cases[] = { { 0200, false, true }, { 0600, false, true }, { 0200, true, true }, { 0200, true, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode 0" << std::oct << c.mode << (c.headerExists ? ", old" : ", new")
                                        << " header" << (c.headerFolderTurnsReadOnly ? " in a read-only folder" : ""));
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source/a.c"));
        const QString headerFolder = dir.filePath(QStringLiteral("include"));
        const QString header = headerFolder + QStringLiteral("/a.h");
        const uid_t user = KvChildProcess::unprivilegedUser();
        const gid_t group = KvChildProcess::unprivilegedGroup();
        makeOldFile(source, "old source\n", c.mode, user, group);
        ASSERT_TRUE(QDir().mkpath(headerFolder));
        if (c.headerExists)
            makeOldFile(header, "old header\n", 0644, user, group);
        giveToTheUser({ dir.path(), QFileInfo(source).path(), headerFolder });
        const FileState before = stateOf(source);

        const QByteArray answer
            = commitPairIn(KvChildProcess::runAsUnprivilegedUser, source, header, c.headerFolderTurnsReadOnly);

        EXPECT_EQ(hiddenNames(QFileInfo(source).path()).join(QLatin1Char(' ')).toStdString(), "");
        EXPECT_EQ(hiddenNames(headerFolder).join(QLatin1Char(' ')).toStdString(), "");
        if (c.headerFolderTurnsReadOnly) {
            EXPECT_EQ(answer.toStdString(), (header + QStringLiteral(": Permission denied")).toStdString());
            EXPECT_TRUE(QFile::exists(source));
            expectSameFile(stateOf(source), before, true);
            EXPECT_EQ(QFile::exists(header), c.headerExists);
            EXPECT_EQ(readFile(header), QByteArray(c.headerExists ? "old header\n" : ""));
        } else {
            EXPECT_EQ(answer.toStdString(), "saved");
            EXPECT_EQ(stateOf(source).content, QByteArray("new source\n"));
            EXPECT_EQ(stateOf(source).mode, c.mode);
            EXPECT_EQ(readFile(header), QByteArray("new header\n"));
        }
    }
}

// A set killed after it kept the old versions, before it replaced a file or just after, leaves no name that a plain
// listing shows but the files' own. The next set in that folder sweeps the hidden names it kept them under, but for
// one that holds the only copy of an old version (the source replaced before the kill by other bytes), which it gives
// the source's name with ".old".
TEST(KvSafeFileSet, AKilledSetLeavesNoVisibleNameAndTheNextSetSweepsItsHiddenOnes)
{
    if (!KvFailingSystemCall::available())
        GTEST_SKIP() << "system calls cannot be made to fail here";
    const struct
    {
        const char *when;
        long call;
        QByteArray oldSource;
        QByteArray sourceAfterTheKill;
        // The names the next set leaves.
        const char *namesAfterTheNextSet;
    } cases[] = {
        { "at the flush of the new source", SYS_fdatasync, "old source\n", "old source\n", "pair.c pair.h" },
        { "at the flush of the folder the new source was put in", SYS_fsync, "old source\n", "new source\n",
          "pair.c pair.c.old pair.h" },
        { "at the flush of the folder the same source was put in again", SYS_fsync, "new source\n", "new source\n",
          "pair.c pair.h" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.when);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("pair.c"));
        const QString header = dir.filePath(QStringLiteral("pair.h"));
        writeFile(source, c.oldSource);
        writeFile(header, "old header\n");
        const QList<ino_t> oldInodes = { stateOf(source).inode, stateOf(header).inode };

        const QByteArray answer = KvFailingSystemCall::killingAt(c.call).run([&] {
            KvSafeFileSet files;
            files.add(source, "new source\n");
            files.add(header, "new header\n");
            return commitOf(files);
        });
        EXPECT_EQ(answer.toStdString(), "killed");
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(QLatin1Char(' ')).toStdString(),
            "pair.c pair.h");
        EXPECT_EQ(readFile(source), c.sourceAfterTheKill);
        EXPECT_EQ(readFile(header), QByteArray("old header\n"));
        // The hidden names are the old versions of both files.
        QList<ino_t> kept;
        for (const QString &name : hiddenNames(dir.path()))
            kept << stateOf(dir.filePath(name)).inode;
        std::sort(kept.begin(), kept.end());
        QList<ino_t> expected = oldInodes;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected);

        KvSafeFileSet next;
        ASSERT_TRUE(next.add(source, "next source\n").isSuccess());
        ASSERT_TRUE(next.add(header, "next header\n").isSuccess());
        EXPECT_EQ(commitOf(next).toStdString(), "saved");
        EXPECT_EQ(hiddenNames(dir.path()).join(QLatin1Char(' ')).toStdString(), "");
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(QLatin1Char(' ')).toStdString(),
            c.namesAfterTheNextSet);
        EXPECT_EQ(readFile(source), QByteArray("next source\n"));
        if (QFile::exists(source + QStringLiteral(".old"))) {
            EXPECT_EQ(readFile(source + QStringLiteral(".old")), c.oldSource);
        }
    }
}

// Where a file cannot be linked (EPERM, as on a file system without hard links), its old version is kept as a copy
// with its mode, owner and times, which a failure of a later file puts back; a set that commits leaves no copy.
TEST(KvSafeFileSet, WhereAFileCannotBeLinkedACopyOfItIsKept)
{
    if (!KvFailingSystemCall::available())
        GTEST_SKIP() << "system calls cannot be made to fail here";
    for (const bool headerFails : { true, false }) {
        SCOPED_TRACE(headerFails ? "the header cannot be put in place" : "both files are put in place");
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("pair.c"));
        const QString header = dir.filePath(QStringLiteral("pair.h"));
        // Another user's file, which only the superuser can give back to its owner.
        makeOldFile(source, "old source\n", 0640, KvChildProcess::unprivilegedUser(),
                    KvChildProcess::unprivilegedGroup());
        writeFile(header, "old header\n");
        const FileState before = stateOf(source);

        // A link of a name (flags 0), not the one that puts the writer's open file in place.
        const QByteArray answer = KvFailingSystemCall(SYS_linkat, EPERM).whenArgumentIs(4, 0).run([&] {
            KvSafeFileSet files;
            files.add(source, "new source\n");
            files.add(header, "new header\n");
            if (headerFails && !(QFile::remove(header) && QDir().mkpath(header + QStringLiteral("/inside"))))
                return QByteArray("no folder in the header's place");
            return commitOf(files);
        });
        EXPECT_EQ(hiddenNames(dir.path()).join(QLatin1Char(' ')).toStdString(), "");
        if (headerFails) {
            EXPECT_TRUE(answer.startsWith((header + QStringLiteral(": ")).toUtf8())) << answer.toStdString();
            expectSameFile(stateOf(source), before, false);
        } else {
            EXPECT_EQ(answer.toStdString(), "saved");
            EXPECT_EQ(readFile(source), QByteArray("new source\n"));
            EXPECT_EQ(readFile(header), QByteArray("new header\n"));
        }
    }
}

// A file whose old version can be neither linked nor read (another user's file of mode 0622 for nobody, with the
// kernel's protected hard links; or a file of mode 0200 where links are refused) is replaced after every other file
// of the set, as a user without privileges: a set whose files all commit replaces them, a failure of another file
// leaves it as it was, and so does the failure of its own replacement. Only a second such file refuses the set,
// before anything is replaced, naming both and the cause. No set leaves a name behind.
TEST(KvSafeFileSet, AFileThatCanBeNeitherLinkedNorReadIsReplacedLast)
{
    const QString unavailable = KvUnlinkableFile::unavailable();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    const struct
    {
        const char *name;
        bool sourceUnlinkable;
        bool headerUnlinkable;
        bool headerExists;
        bool headerFolderTurnsReadOnly;
        // What the commit answers after the header's path, "%1" for the source's; none where it saves.
        const char *failure;
    } cases[] = {
        { "a source that cannot be kept, then a header", true, false, true, false, nullptr },
        { "a source that cannot be kept, then a new header that cannot be put in place", true, false, false, true,
          "Permission denied" },
        { "a source, then a header that can be neither kept nor put in place", false, true, true, true,
          "Permission denied" },
        { "a source and a header that cannot be kept", true, true, true, false,
          "Neither its old version nor that of %1 can be kept to put it back, as neither file can be linked or read "
          "(Permission denied), and one would be lost should the other fail" },
    };
    const uid_t user = KvChildProcess::unprivilegedUser();
    const gid_t group = KvChildProcess::unprivilegedGroup();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString sourceFolder = dir.filePath(QStringLiteral("source"));
        const QString headerFolder = dir.filePath(QStringLiteral("include"));
        const QString source = sourceFolder + QStringLiteral("/a.c");
        const QString header = headerFolder + QStringLiteral("/a.h");
        if (c.sourceUnlinkable)
            KvUnlinkableFile::make(source, "old source\n");
        else
            makeOldFile(source, "old source\n", 0644, user, group);
        ASSERT_TRUE(QDir().mkpath(headerFolder));
        if (c.headerUnlinkable)
            KvUnlinkableFile::make(header, "old header\n");
        else if (c.headerExists)
            makeOldFile(header, "old header\n", 0644, user, group);
        giveToTheUser({ dir.path(), sourceFolder, headerFolder });
        const FileState sourceBefore = stateOf(source);
        const FileState headerBefore = stateOf(header);

        const QByteArray answer = commitPairIn(KvUnlinkableFile::run, source, header, c.headerFolderTurnsReadOnly);

        EXPECT_EQ(QDir(sourceFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({ QStringLiteral("a.c") }));
        EXPECT_EQ(QDir(headerFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  c.headerExists ? QStringList({ QStringLiteral("a.h") }) : QStringList());
        if (!c.failure) {
            EXPECT_EQ(answer.toStdString(), "saved");
            EXPECT_EQ(stateOf(source).content.toStdString(), "new source\n");
            EXPECT_EQ(stateOf(header).content.toStdString(), "new header\n");
            continue;
        }
        EXPECT_EQ(answer.toStdString(),
                  (header + QStringLiteral(": ") + QString::fromUtf8(c.failure).replace(QStringLiteral("%1"), source))
                      .toStdString());
        // A source put back is a copy where every link is refused.
        expectSameFile(stateOf(source), sourceBefore, c.sourceUnlinkable || KvUnlinkableFile::byTheKernel());
        if (c.headerExists)
            expectSameFile(stateOf(header), headerBefore, true);
    }
}

// Where a file whose old version could not be kept is in place and only the flush of its folder fails, the set
// fails with every file new, as the failure says: the file is not taken for a new one and removed.
TEST(KvSafeFileSet, AFileThatCannotBeKeptKeepsItsNewContentWhereOnlyItsFolderCannotBeFlushed)
{
    if (!KvUnlinkableFile::byTheKernel() || !KvFailingSystemCall::available())
        GTEST_SKIP() << "needs the kernel's protected hard links, as the superuser, and system calls made to fail";
    QTemporaryDir dir;
    const QString header = dir.filePath(QStringLiteral("a.h"));
    KvUnlinkableFile::make(header, "old header\n");
    ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), KvChildProcess::unprivilegedUser(),
                      KvChildProcess::unprivilegedGroup()),
              0);

    const QByteArray answer = KvFailingSystemCall(SYS_fsync).asUnprivilegedUser().run([&] {
        KvSafeFileSet files;
        if (!files.add(header, "new header\n").isSuccess())
            return QByteArray("not added");
        return commitOf(files);
    });
    EXPECT_EQ(answer.toStdString(),
              (header
               + QStringLiteral(": Input/output error; every file of the set holds its new content all the "
                                "same: the old version of %1 could not be kept to put it back")
                     .arg(header))
                  .toStdString());
    EXPECT_EQ(readFile(header).toStdString(), "new header\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({ QStringLiteral("a.h") }));
}

namespace {

// A call that puts a name in a folder or takes one from it, with the indexes of its arguments that name the paths it
// goes from and to.
struct NamingCall
{
    long number;
    int from;
    int to;
    bool renames;
};

std::vector<NamingCall> namingCalls()
{
    std::vector<NamingCall> calls { { SYS_renameat, 1, 3, true },
                                    { SYS_renameat2, 1, 3, true },
                                    { SYS_linkat, 1, 3, false } };
#ifdef SYS_rename
    calls.push_back({ SYS_rename, 0, 1, true });
#endif
#ifdef SYS_link
    calls.push_back({ SYS_link, 0, 1, false });
#endif
    return calls;
}

// Renames and links in a child as in a folder that turns read-only once a rename put the file `last` of that folder
// in place while `turnsReadOnly` is set: every rename and link into or out of the folder fails then with EACCES,
// until the child clears `turnsReadOnly`.
orvia::test::KvJudgedSystemCalls folderTurningReadOnly(const QString &last, const std::atomic<bool> &turnsReadOnly)
{
    const QByteArray path = QFile::encodeName(last);
    const QByteArray folder = QFile::encodeName(QFileInfo(last).path()) + '/';
    std::vector<long> numbers;
    for (const NamingCall &call : namingCalls())
        numbers.push_back(call.number);
    // The judge's own state, in the child's judging thread.
    const auto readOnly = std::make_shared<bool>(false);
    return orvia::test::KvJudgedSystemCalls(
        numbers, [path, folder, readOnly, &turnsReadOnly](const seccomp_data &data) {
            const auto naming = namingCalls();
            const NamingCall call = *std::find_if(naming.begin(), naming.end(),
                                                  [&data](const NamingCall &c) { return c.number == data.nr; });
            const QByteArray from(reinterpret_cast<const char *>(data.args[call.from]));
            const QByteArray to(reinterpret_cast<const char *>(data.args[call.to]));
            if (!turnsReadOnly)
                *readOnly = false;
            if (*readOnly && (from.startsWith(folder) || to.startsWith(folder)))
                return EACCES;
            if (turnsReadOnly && call.renames && to == path)
                *readOnly = true;
            return 0;
        });
}

} // namespace

// The old versions of two files that a set replaced before a third failed, their folder turned read-only meanwhile,
// can be neither put back nor named beside their files: each stays under its hidden name, which the failure names.
// A later set in that folder, writable again, gives each its file's name with ".old" and leaves no hidden name: a set
// of the same process, as where the configurator saves again, or of a later one.
TEST(KvSafeFileSet, AnOldVersionThatCannotBeNamedAfterAFailureIsNamedByALaterSet)
{
    if (!orvia::test::KvJudgedSystemCalls::available())
        GTEST_SKIP() << "system calls cannot be judged here: the kernel cannot hold them for a judge, or cannot let a "
                        "held call go on (Linux before 5.5)";
    for (const bool sameProcess : { true, false }) {
        SCOPED_TRACE(sameProcess ? "a later set of the same process" : "a set of a later process");
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("a.c"));
        const QString second = dir.filePath(QStringLiteral("b.c"));
        const QString header = dir.filePath(QStringLiteral("a.h"));
        writeFile(first, "old a\n");
        writeFile(second, "old b\n");
        writeFile(header, "old header\n");
        const auto saveAgain = [&] {
            KvSafeFileSet files;
            for (const QString &path : { first, second, header })
                files.add(path, "next\n");
            return commitOf(files);
        };
        // What the failed set answered, then the hidden names of the folder with what each holds.
        std::atomic<bool> turnsReadOnly { true };
        const QByteArray answer = folderTurningReadOnly(second, turnsReadOnly).run([&] {
            KvSafeFileSet files;
            files.add(first, "new a\n");
            files.add(second, "new b\n");
            files.add(header, "new header\n");
            QByteArray said = commitOf(files);
            for (const QString &name : hiddenNames(dir.path()))
                said += '\n' + QFile::encodeName(name) + ' ' + readFile(dir.filePath(name)).trimmed();
            turnsReadOnly = false;
            return sameProcess ? said + "\nagain: " + saveAgain() : said;
        });
        QList<QByteArray> lines = answer.split('\n');
        ASSERT_EQ(lines.size(), sameProcess ? 4 : 3) << answer.toStdString();
        QString expected = header + QStringLiteral(": Permission denied");
        for (const QByteArray &line : lines.mid(1, 2)) {
            const QString kept = dir.filePath(QFile::decodeName(line.left(line.indexOf(' '))));
            const QString file = line.endsWith("old a") ? first : second;
            expected += QStringLiteral("; %1 holds its new content all the same: its old version could not be put "
                                       "back (Permission denied), and is kept as %2 until a later save in that "
                                       "folder can name it %1.old (or .old.2 and so on, where that is taken)")
                            .arg(file, kept);
        }
        EXPECT_EQ(lines[0].toStdString(), expected.toStdString());
        if (sameProcess) {
            EXPECT_EQ(lines[3].toStdString(), "again: saved");
        } else {
            EXPECT_EQ(saveAgain().toStdString(), "saved");
        }

        EXPECT_EQ(QDir(dir.path())
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                      .join(QLatin1Char(' '))
                      .toStdString(),
                  "a.c a.c.old a.h b.c b.c.old");
        EXPECT_EQ(readFile(first + QStringLiteral(".old")).toStdString(), "old a\n");
        EXPECT_EQ(readFile(second + QStringLiteral(".old")).toStdString(), "old b\n");
        EXPECT_EQ(readFile(header).toStdString(), "next\n");
    }
}
