// Every file a run saves is on the disk when the run says so: a flush to the disk that fails fails the run, naming the
// file and the reason and leaving the old file, and every replacement of a file is followed by a flush of its folder.
// Failures are injected and calls counted with strace.
#include "tests/app/KvProgramRun.h"
#include "tests/common/KvSystemCallTrace.h"
#include "tests/common/KvTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <initializer_list>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using orvia::test::KvSystemCallTrace;
using orvia::test::KvTracedCall;
using orvia::test::KvTracedRun;

// The contents of every file below the folder, by path.
QHash<QString, QByteArray> contents(const QString &folder)
{
    QHash<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, orvia::test::readFile(path));
    }
    return files;
}

class KvSavedFilesSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!KvSystemCallTrace::available())
            GTEST_SKIP() << "strace cannot trace here";
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_work.isValid());
        orvia::test::copyTouchBoard(m_work.path());
    }

    QString path(const QString &relative) const
    {
        return QFileInfo(m_work.path()).canonicalFilePath() + QLatin1Char('/') + relative;
    }
    QString board() const { return path(QStringLiteral("board")); }

    QStringList plainGenerate() const
    {
        return { QStringLiteral(KV_PROGRAM), QStringLiteral("--generate"), QStringLiteral("--config"),
                 QStringLiteral("touch.kvplexa") };
    }
    QStringList designRoad() const
    {
        return plainGenerate()
            + QStringList { QStringLiteral("--design"),  QStringLiteral("touch.orvia"),
                            QStringLiteral("--tools"),   path(QStringLiteral("lib/tools")),
                            QStringLiteral("--library"), path(QStringLiteral("lib/libraries/devicesupport.xml")) };
    }

    // A traced run in the board's folder with the test's home, where the first run leaves what later runs reuse;
    // with `onlyPath` given, only the calls that name that path are traced and injected into.
    KvTracedRun run(const QStringList &command, const QString &calls, const QString &inject = QString(),
                    const QString &onlyPath = QString())
    {
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("KV_SUPPORTED_KITS"), QString());
        const QProcessEnvironment environment
            = orvia::test::programEnvironment(m_home.path(), orvia::test::makeRuntimeDirectory(m_home.path()), extra);
        return KvSystemCallTrace::run(command, calls, inject, environment, board(), 120000, onlyPath);
    }

    // Whether the call flushed a file of the board (a lock protects only while the run lives).
    bool flushesABoardFile(const KvTracedCall &call) const
    {
        return call.descriptorPath.startsWith(board() + QLatin1Char('/'))
            && !call.descriptorPath.endsWith(QLatin1String(".lock"));
    }

    // Whether the call flushes once more the file whose flush succeeded just before on the same thread: QSaveFile
    // flushes each file again before it puts it in place, ignoring the answer, after the writer's own checked flush.
    // The content is on the disk by then, so a failure there loses nothing.
    static bool repeatsAFlush(const std::vector<KvTracedCall> &calls, std::size_t index)
    {
        for (std::size_t earlier = index; earlier-- > 0;) {
            if (calls[earlier].thread == calls[index].thread)
                return calls[earlier].succeeded && calls[earlier].descriptorPath == calls[index].descriptorPath;
        }
        return false;
    }

    // Puts the board back as it was: the files' contents, and no other file. Keeps the files' modification times as
    // they are then, the times of the board before the next run.
    void restore(const QHash<QString, QByteArray> &before)
    {
        for (const QString &extra : contents(board()).keys()) {
            if (!before.contains(extra))
                QFile::remove(extra);
        }
        for (auto file = before.begin(); file != before.end(); ++file)
            orvia::test::writeFile(file.key(), file.value());
        m_timesAtRestore.clear();
        for (const QString &path : before.keys())
            m_timesAtRestore.insert(path, QFileInfo(path).lastModified().toMSecsSinceEpoch());
    }

    // New files; files that a run without failures makes first; or the board as the test prepared it.
    enum class KvRound { NewFiles, FilesThatExist, AsPrepared };

    // Injects EIO at the K-th flush of a file to the disk, for every K the run reaches, on new files and on files
    // that exist (a run without failures makes them first), or on those of one round alone. A flush of a file of the
    // board (other than a lock, which protects only while the run lives) fails the run: exit 1, a message naming a
    // file with the reason, that file as it was (or still missing), and no "saved" line for it. A repeated flush of
    // content already on the disk leaves the run and every file as a run without failures leaves them. Gives the
    // number of failed flushes that landed on files of the board.
    int expectEveryFailedFlushFailsTheRun(const QStringList &command,
                                          std::initializer_list<KvRound> rounds = { KvRound::NewFiles,
                                                                                    KvRound::FilesThatExist })
    {
        int onBoardFiles = 0;
        bool filesExist = false;
        for (const KvRound round : rounds) {
            SCOPED_TRACE(round == KvRound::NewFiles         ? "new files"
                             : round == KvRound::AsPrepared ? "the board as prepared"
                                                            : "files that exist");
            if (round == KvRound::FilesThatExist && !filesExist) {
                const KvTracedRun making = run(command, QStringLiteral("fdatasync"));
                EXPECT_EQ(making.exitCode, 0) << making.err.toStdString();
                if (making.exitCode != 0)
                    return onBoardFiles;
            }
            filesExist = true;
            const QHash<QString, QByteArray> before = contents(board());
            const KvTracedRun first = run(command, QStringLiteral("fdatasync"));
            EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
            const QHash<QString, QByteArray> after = contents(board());
            // The tracer counts the calls of each thread apart.
            QHash<QString, int> flushesOfThread;
            for (const KvTracedCall &call : first.calls)
                flushesOfThread[call.thread] += call.name == QLatin1String("fdatasync") ? 1 : 0;
            int flushes = 0;
            for (const int count : flushesOfThread)
                flushes = std::max(flushes, count);
            EXPECT_GT(flushes, 0);
            for (int k = 1; k <= flushes; ++k) {
                SCOPED_TRACE(testing::Message() << "flush " << k);
                restore(before);
                onBoardFiles += expectFailedFlushFailsTheRun(command, k, before, after);
            }
            restore(after);
        }
        EXPECT_GT(onBoardFiles, 0);
        return onBoardFiles;
    }

    // One run with its K-th flush failed; 1 when that flush was the first of a file of the board. `after` is what a
    // run without failures leaves.
    int expectFailedFlushFailsTheRun(const QStringList &command, int k, const QHash<QString, QByteArray> &before,
                                     const QHash<QString, QByteArray> &after)
    {
        const KvTracedRun failed
            = run(command, QStringLiteral("fdatasync"), QStringLiteral("fdatasync:error=EIO:when=%1").arg(k));
        QStringList where;
        bool onBoardFile = false;
        bool repeated = false;
        for (std::size_t index = 0; index < failed.calls.size(); ++index) {
            const KvTracedCall &call = failed.calls[index];
            if (call.injected) {
                where << call.descriptorPath;
                const bool repeat = repeatsAFlush(failed.calls, index);
                onBoardFile = onBoardFile || (flushesABoardFile(call) && !repeat);
                repeated = repeated || (flushesABoardFile(call) && repeat);
            }
        }
        std::cout << "flush " << k << " failed on " << where.join(QStringLiteral(", ")).toStdString()
                  << (repeated ? " (a repeat)" : "") << ": exit " << failed.exitCode << "\n";
        const std::string context = where.join(QStringLiteral(", ")).toStdString() + "\n" + failed.err.toStdString();
        m_accounts += expectTheGenerationsAccountIsTrue(failed, before, context) ? 1 : 0;
        if (!onBoardFile) {
            EXPECT_EQ(failed.exitCode, 0) << context;
            if (repeated) {
                EXPECT_TRUE(contents(board()) == after) << context;
            }
            return 0;
        }
        EXPECT_EQ(failed.exitCode, 1) << context;
        // The file the message names is the one whose flush failed: it was not saved and is as it was.
        QString named;
        for (const QString &line : failed.err.split(QLatin1Char('\n'))) {
            static const QRegularExpression path(QStringLiteral("(/[^ ':()]+)"));
            auto paths = path.globalMatch(line);
            while (line.contains(QStringLiteral("Input/output error")) && paths.hasNext()) {
                const QString candidate = paths.next().captured(1);
                if (candidate.startsWith(board() + QLatin1Char('/')))
                    named = candidate;
            }
        }
        EXPECT_FALSE(named.isEmpty()) << context;
        if (named.isEmpty())
            return 1;
        expectFailureSaidOnceAndNothingGeneratedAfterIt(failed, named, before, after, context);
        EXPECT_EQ(QFile::exists(named), before.contains(named)) << named.toStdString();
        EXPECT_EQ(orvia::test::readFile(named), before.value(named)) << named.toStdString();
        EXPECT_FALSE(failed.err.contains(QStringLiteral("Successfully saved file %1.").arg(named))) << context;
        return 1;
    }

    // A failed run says the system's reason once. The design file and the configuration's files are each left old
    // (as they were before the run) or whole (as a run without failures leaves them); the design's generated sources
    // come after both, so a run that failed on one of them leaves every source of the design old.
    void expectFailureSaidOnceAndNothingGeneratedAfterIt(const KvTracedRun &failed, const QString &named,
                                                         const QHash<QString, QByteArray> &before,
                                                         const QHash<QString, QByteArray> &after,
                                                         const std::string &context) const
    {
        EXPECT_EQ(failed.err.count(QStringLiteral("Input/output error")), 1) << context;
        const QString sources = board() + QStringLiteral("/GeneratedSource/");
        const auto isPlexaFile = [&](const QString &name) {
            return name == sources + QLatin1String("kvcfg_plexa.c") || name == sources + QLatin1String("kvcfg_plexa.h");
        };
        const bool beforeTheSources = !named.startsWith(sources) || isPlexaFile(named);
        const QHash<QString, QByteArray> now = contents(board());
        QStringList names = now.keys() + before.keys() + after.keys();
        names.removeDuplicates();
        for (const QString &name : names) {
            if (name.endsWith(QLatin1String(".lock")))
                continue;
            const bool old = now.contains(name) == before.contains(name) && now.value(name) == before.value(name);
            const bool whole = now.contains(name) == after.contains(name) && now.value(name) == after.value(name);
            if (!name.startsWith(sources) || isPlexaFile(name)) {
                EXPECT_TRUE(old || whole) << name.toStdString() << "\n" << context;
            } else if (beforeTheSources) {
                EXPECT_TRUE(old) << name.toStdString() << "\n" << context;
            }
        }
    }

    // Where the run says what the design's failed generation did to the folder of its sources, the account names
    // exactly the files whose content changed from the board before the run (restored just before it), the
    // timestamp where it was renewed (its time is what it says), and the files that are gone: a file written again
    // with the text it had (the first of a pair, put back when the second cannot be put in place) is not changed.
    // The configuration's own pair, saved before the design, is not the generation's. True when the run gave an
    // account.
    bool expectTheGenerationsAccountIsTrue(const KvTracedRun &failed, const QHash<QString, QByteArray> &before,
                                           const std::string &context) const
    {
        const orvia::test::KvGeneratedFilesAccount account = orvia::test::generatedFilesAccount(failed.err);
        if (!account.said)
            return false;
        EXPECT_EQ(failed.exitCode, 1) << context;
        const QString sources = board() + QStringLiteral("/GeneratedSource/");
        const QHash<QString, QByteArray> now = contents(board());
        QStringList changed;
        QStringList removed;
        for (auto file = now.begin(); file != now.end(); ++file) {
            const QString name = file.key().mid(sources.size());
            const bool renewed = name == QLatin1String("kvcfg.timestamp")
                && QFileInfo(file.key()).lastModified().toMSecsSinceEpoch() != m_timesAtRestore.value(file.key());
            if (file.key().startsWith(sources) && !isPlexaSource(name)
                && (!before.contains(file.key()) || before.value(file.key()) != file.value() || renewed))
                changed << name;
        }
        for (const QString &path : before.keys()) {
            if (path.startsWith(sources) && !now.contains(path))
                removed << path.mid(sources.size());
        }
        changed.sort();
        removed.sort();
        EXPECT_EQ(account.changed.join(QLatin1Char(' ')).toStdString(), changed.join(QLatin1Char(' ')).toStdString())
            << context;
        EXPECT_EQ(account.removed.join(QLatin1Char(' ')).toStdString(), removed.join(QLatin1Char(' ')).toStdString())
            << context;
        return true;
    }

    static bool isPlexaSource(const QString &name)
    {
        return name == QLatin1String("kvcfg_plexa.c") || name == QLatin1String("kvcfg_plexa.h");
    }

    // The configuration's rows changed since the design was saved with it, on a board whose files exist: Button0
    // removed, so that the six rows after it go to other arms of the touch block with their pins and locks.
    void prepareMovedPins()
    {
        const KvTracedRun making = run(designRoad(), QStringLiteral("fdatasync"));
        ASSERT_EQ(making.exitCode, 0) << making.err.toStdString();
        const QString configuration = path(QStringLiteral("board/touch.kvplexa"));
        const QString text = QString::fromUtf8(orvia::test::readFile(configuration));
        ASSERT_FALSE(orvia::test::widgetOf(text, QStringLiteral("Button0")).isEmpty());
        orvia::test::writeFile(configuration,
                               orvia::test::withoutWidgets(text, { QStringLiteral("Button0") }).toUtf8());
    }

    using FailedRunCheck = std::function<void(const KvTracedRun &failed, const QHash<QString, QByteArray> &before,
                                              const QHash<QString, QByteArray> &after)>;
    // Runs the command once as the board is, tracing the call (a strace call set), then again for every K up to the
    // calls that run made, from the same board, with its K-th such call failed with EIO; the check gets each failed
    // run with the board before and after the run without failures. Leaves the board as that run left it, and gives
    // the number of calls.
    int eachRunWithOneCallFailed(const QStringList &command, const QString &call, const FailedRunCheck &check)
    {
        const QHash<QString, QByteArray> before = contents(board());
        const KvTracedRun first = run(command, call);
        EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
        const QHash<QString, QByteArray> after = contents(board());
        const int calls = first.exitCode == 0 ? int(first.calls.size()) : 0;
        for (int k = 1; k <= calls; ++k) {
            SCOPED_TRACE(testing::Message() << call.toStdString() << " " << k);
            restore(before);
            check(run(command, call, QStringLiteral("%1:error=EIO:when=%2").arg(call).arg(k)), before, after);
        }
        restore(after);
        return calls;
    }

    // Runs the command twice (new files, then files that exist) and checks that every replacement of a board file
    // is followed by a flush of its folder. Gives the replacements of the second run.
    int expectEveryReplacementIsFlushed(const QStringList &command)
    {
        int replacements = 0;
        for (const char *round : { "new files", "files that exist" }) {
            SCOPED_TRACE(round);
            const KvTracedRun traced = run(
                command, QStringLiteral("rename,renameat,renameat2,link,linkat,unlink,unlinkat,fsync,fdatasync"));
            EXPECT_EQ(traced.exitCode, 0) << traced.err.toStdString();
            const auto count = KvSystemCallTrace::countReplacements(traced.calls, board(), board());
            std::cout << round << ": " << count.replacements << " replacements, " << count.followedByFolderSync
                      << " folder syncs after them\n";
            EXPECT_GT(count.replacements, 0);
            EXPECT_EQ(count.followedByFolderSync, count.replacements)
                << count.unsynced.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(count.unsynced.isEmpty()) << count.unsynced.join(QLatin1Char('\n')).toStdString();
            replacements = count.replacements;
        }
        return replacements;
    }

    QTemporaryDir m_home;
    QTemporaryDir m_work;
    // The failed runs that said what the design's generation did to its folder.
    int m_accounts = 0;
    // The modification time of each file of the board as last restored, by path.
    QHash<QString, qint64> m_timesAtRestore;
};

} // namespace

// A failed link or rename into a file's place, or a failed flush of the folder that holds it, at any of these calls
// of the run: the run either ends with exit 1, naming a file of the board and the system's reason, and every file as
// it was, or (a call QSaveFile tries again under another name) succeeds with every file new and whole.
TEST_F(KvSavedFilesSyncTest, AFailedReplacementFailsThePlainGenerateOrIsOvercome)
{
    for (const char *name : { "linkat", "rename", "fsync" }) {
        const QString call = QString::fromLatin1(name);
        for (const char *round : { "new files", "files that exist" }) {
            SCOPED_TRACE(testing::Message() << name << ", " << round);
            int failedRuns = 0;
            const int calls = eachRunWithOneCallFailed(plainGenerate(), call, [&](const KvTracedRun &failed,
                                                                                  const auto &before,
                                                                                  const auto &after) {
                if (failed.exitCode == 0) {
                    // Only a link under a temporary name is tried again; any other call that failed on the board
                    // fails the run.
                    for (const KvTracedCall &c : failed.calls) {
                        const QString target = c.texts.isEmpty() ? c.descriptorPath : c.texts.last();
                        EXPECT_TRUE(!c.injected || !target.startsWith(board())
                                    || (call == QLatin1String("linkat") && !after.contains(target)))
                            << target.toStdString();
                    }
                    EXPECT_TRUE(contents(board()) == after) << failed.err.toStdString();
                    return;
                }
                ++failedRuns;
                EXPECT_EQ(failed.exitCode, 1) << failed.err.toStdString();
                EXPECT_TRUE(failed.err.contains(board() + QLatin1Char('/'))
                            && failed.err.contains(QStringLiteral("Input/output error")))
                    << failed.err.toStdString();
                EXPECT_TRUE(contents(board()) == before) << failed.err.toStdString();
            });
            // A new file is linked into its place, never renamed.
            if (calls > 0) {
                EXPECT_GT(failedRuns, 0);
            }
        }
    }
}

// A file of the pair that was replaced and cannot be put back when the next one fails (its folder turned read-only
// meanwhile, here every rename after the first one refused) is named with the failure and what it holds, since the
// run cannot say that every file is as it was. Its old version is kept beside it under its name with ".old", or with
// ".old.2" where a file has that name, which the failure names and no later run removes.
TEST_F(KvSavedFilesSyncTest, AFileThatCannotBePutBackIsNamedByTheFailedGenerate)
{
    const QString calls = QStringLiteral("rename,renameat,renameat2");
    ASSERT_EQ(run(plainGenerate(), calls).exitCode, 0);
    const QString source = board() + QStringLiteral("/GeneratedSource/kvcfg_plexa.c");
    const QString header = board() + QStringLiteral("/GeneratedSource/kvcfg_plexa.h");
    const QByteArray newSource = orvia::test::readFile(source);
    const QByteArray newHeader = orvia::test::readFile(header);
    EXPECT_NE(newHeader, QByteArray("old header\n"));
    for (const char *kept : { ".old", ".old.2" }) {
        SCOPED_TRACE(kept);
        const QByteArray oldSource = QByteArray("old source, kept as ") + kept + '\n';
        orvia::test::writeFile(source, oldSource);
        orvia::test::writeFile(header, "old header\n");

        const KvTracedRun failed = run(plainGenerate(), calls, calls + QStringLiteral(":error=EACCES:when=2+"));
        EXPECT_EQ(failed.exitCode, 1) << failed.err.toStdString();
        EXPECT_TRUE(failed.err.contains(QStringLiteral("'%1'").arg(header))
                    && failed.err.contains(source
                                           + QStringLiteral(" holds its new content all the same: its old version "
                                                            "could not be put back (Permission denied), and is kept "
                                                            "as ")
                                           + source + QLatin1String(kept) + QStringLiteral(".\n")))
            << failed.err.toStdString();
        EXPECT_EQ(orvia::test::readFile(source), newSource);
        EXPECT_EQ(orvia::test::readFile(header), QByteArray("old header\n"));
        EXPECT_EQ(orvia::test::readFile(source + QLatin1String(kept)), oldSource);
    }
    // The next run in that folder sweeps away the hidden names that runs which ended left.
    orvia::test::writeFile(header, "old header\n");
    const KvTracedRun next = run(plainGenerate(), calls);
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_EQ(orvia::test::readFile(source + QStringLiteral(".old")), QByteArray("old source, kept as .old\n"));
    EXPECT_EQ(orvia::test::readFile(source + QStringLiteral(".old.2")), QByteArray("old source, kept as .old.2\n"));
    EXPECT_EQ(QDir(board() + QStringLiteral("/GeneratedSource"))
                  .entryList(QDir::Files | QDir::Hidden)
                  .filter(QRegularExpression(QStringLiteral("^[.]|[.]old")))
                  .join(QLatin1Char(' '))
                  .toStdString(),
              "kvcfg_plexa.c.old kvcfg_plexa.c.old.2");
}

// Where the old version of a replaced file can be neither put back nor named beside it (every rename after the first
// one refused, and its link under the ".old" name too, as in a folder that turned read-only), it stays under its
// hidden name, which the failure names. A later run in that folder that can make a name there gives it its name with
// ".old", or ".old.2" and so on where a file has that name; one that cannot (the link refused) leaves it where it
// is: no run removes the only copy of an old version.
TEST_F(KvSavedFilesSyncTest, AnOldVersionThatCannotBeNamedAfterAFailureIsNamedByALaterRun)
{
    const QString renames = QStringLiteral("rename,renameat,renameat2");
    const QString links = QStringLiteral("link,linkat");
    const QString calls = renames + QLatin1Char(',') + links;
    const QString folder = board() + QStringLiteral("/GeneratedSource");
    const QString source = folder + QStringLiteral("/kvcfg_plexa.c");
    const QString header = folder + QStringLiteral("/kvcfg_plexa.h");
    ASSERT_EQ(run(plainGenerate(), calls).exitCode, 0);
    const QByteArray newSource = orvia::test::readFile(source);
    const QString refusedRenames = renames + QStringLiteral(":error=EACCES:when=2+");
    // The failed run's last link is the one under the ".old" name.
    orvia::test::writeFile(source, "old source\n");
    orvia::test::writeFile(header, "old header\n");
    const KvTracedRun probe = run(plainGenerate(), calls, refusedRenames);
    ASSERT_EQ(orvia::test::readFile(source + QStringLiteral(".old")), QByteArray("old source\n"))
        << probe.err.toStdString();
    ASSERT_TRUE(QFile::remove(source + QStringLiteral(".old")));
    const long linksOfAFailure = std::count_if(probe.calls.begin(), probe.calls.end(), [](const KvTracedCall &call) {
        return call.name == QLatin1String("link") || call.name == QLatin1String("linkat");
    });
    // The files of the folder that a plain listing leaves out, and those named like old versions.
    const auto keptNames = [&folder] {
        return QDir(folder)
            .entryList(QDir::Files | QDir::Hidden)
            .filter(QRegularExpression(QStringLiteral("^[.]|[.]old")));
    };
    const auto hiddenNames = [&keptNames] { return keptNames().filter(QRegularExpression(QStringLiteral("^[.]"))); };

    const struct
    {
        const char *name;
        // A file of the user's named like the first old version kept beside the source.
        bool oldNameTaken;
        // The names the old versions of the failed runs get, in the order of the runs.
        QStringList kept;
    } cases[] = {
        { "one failed run", false, { QStringLiteral("kvcfg_plexa.c.old") } },
        { "two failed runs, \".old\" taken",
          true,
          { QStringLiteral("kvcfg_plexa.c.old.2"), QStringLiteral("kvcfg_plexa.c.old.3") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &name : keptNames())
            ASSERT_TRUE(QFile::remove(folder + QLatin1Char('/') + name));
        if (c.oldNameTaken)
            orvia::test::writeFile(source + QStringLiteral(".old"), "the user's own\n");
        for (int failure = 1; failure <= c.kept.size(); ++failure) {
            SCOPED_TRACE(failure);
            const QByteArray oldSource = "old source " + QByteArray::number(failure) + '\n';
            orvia::test::writeFile(source, oldSource);
            orvia::test::writeFile(header, "old header\n");
            // Before its own links, the run gives the old version that an earlier one left its name: one link more.
            const KvTracedRun failed = run(plainGenerate(), calls,
                                           refusedRenames
                                               + QStringLiteral(" %1:error=EACCES:when=%2+")
                                                     .arg(links)
                                                     .arg(linksOfAFailure + hiddenNames().size()));
            EXPECT_EQ(failed.exitCode, 1) << failed.err.toStdString();
            EXPECT_EQ(orvia::test::readFile(source), newSource);
            EXPECT_EQ(orvia::test::readFile(header), QByteArray("old header\n"));
            const QStringList hidden = hiddenNames();
            ASSERT_EQ(hidden.size(), 1) << keptNames().join(QLatin1Char(' ')).toStdString();
            const QString kept = folder + QLatin1Char('/') + hidden.first();
            EXPECT_EQ(orvia::test::readFile(kept), oldSource);
            EXPECT_TRUE(failed.err.contains(source
                                            + QStringLiteral(" holds its new content all the same: its old version "
                                                             "could not be put back (Permission denied), and is "
                                                             "kept as %1 until a later save in that folder can name "
                                                             "it %2.old (or .old.2 and so on, where that is taken).\n")
                                                  .arg(kept, source)))
                << failed.err.toStdString();
            // A run that cannot make the name with ".old" leaves the old version where it is.
            orvia::test::writeFile(header, "old header\n");
            const KvTracedRun blocked
                = run(plainGenerate(), links, links + QStringLiteral(":error=EACCES"), source + QStringLiteral(".old"));
            EXPECT_EQ(blocked.exitCode, 0) << blocked.err.toStdString();
            EXPECT_EQ(hiddenNames().join(QLatin1Char(' ')).toStdString(), hidden.join(QLatin1Char(' ')).toStdString());
            EXPECT_EQ(orvia::test::readFile(kept), oldSource);
        }

        orvia::test::writeFile(header, "old header\n");
        const KvTracedRun next = run(plainGenerate(), calls);
        EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
        EXPECT_EQ(keptNames().join(QLatin1Char(' ')).toStdString(),
                  ((c.oldNameTaken ? QStringList { QStringLiteral("kvcfg_plexa.c.old") } : QStringList()) + c.kept)
                      .join(QLatin1Char(' '))
                      .toStdString());
        if (c.oldNameTaken) {
            EXPECT_EQ(orvia::test::readFile(source + QStringLiteral(".old")), QByteArray("the user's own\n"));
        }
        for (int failure = 1; failure <= c.kept.size(); ++failure) {
            EXPECT_EQ(orvia::test::readFile(folder + QLatin1Char('/') + c.kept[failure - 1]),
                      "old source " + QByteArray::number(failure) + '\n');
        }
    }
}

TEST_F(KvSavedFilesSyncTest, AFailedFlushFailsThePlainGenerate)
{
    expectEveryFailedFlushFailsTheRun(plainGenerate());
}

// The design road makes many files: its two rounds are tests of their own.
TEST_F(KvSavedFilesSyncTest, AFailedFlushFailsTheDesignRoad)
{
    expectEveryFailedFlushFailsTheRun(designRoad(), { KvRound::NewFiles });
}

TEST_F(KvSavedFilesSyncTest, AFailedFlushOfFilesThatExistFailsTheDesignRoad)
{
    expectEveryFailedFlushFailsTheRun(designRoad(), { KvRound::FilesThatExist });
}

TEST_F(KvSavedFilesSyncTest, ThePlainGenerateFlushesTheFolderOfEveryFileItReplaces)
{
    expectEveryReplacementIsFlushed(plainGenerate());
}

TEST_F(KvSavedFilesSyncTest, TheDesignRoadFlushesTheFolderOfEveryFileItReplaces)
{
    expectEveryReplacementIsFlushed(designRoad());
}

// A folder the run makes for its output is itself an entry of the folder above it: that folder is flushed once the
// new one is made, so that the files saved in it cannot vanish with it after a power cut.
TEST_F(KvSavedFilesSyncTest, AFolderMadeForTheOutputIsFlushedIntoItsParent)
{
    const QString output = board() + QStringLiteral("/GeneratedSource");
    ASSERT_TRUE(!QFileInfo::exists(output) || QDir(output).removeRecursively());
    const KvTracedRun traced = run(plainGenerate(), QStringLiteral("mkdir,mkdirat,fsync"));
    EXPECT_EQ(traced.exitCode, 0) << traced.err.toStdString();
    bool made = false;
    bool parentFlushed = false;
    for (const KvTracedCall &call : traced.calls) {
        if ((call.name == QLatin1String("mkdir") || call.name == QLatin1String("mkdirat")) && call.succeeded
            && !call.texts.isEmpty() && call.texts.last().endsWith(QLatin1String("GeneratedSource")))
            made = true;
        else if (made && call.name == QLatin1String("fsync") && call.succeeded && call.descriptorPath == board())
            parentFlushed = true;
    }
    EXPECT_TRUE(made);
    EXPECT_TRUE(parentFlushed);
}

// With pins moved, every flush of the design road's files, one at a time, fails the run once, naming the file and the
// reason, and leaves the file as it was; a design or configuration file that was not saved has no source generated.
TEST_F(KvSavedFilesSyncTest, AFailedFlushFailsTheDesignRoadWithPinsMoved)
{
    prepareMovedPins();
    expectEveryFailedFlushFailsTheRun(designRoad(), { KvRound::AsPrepared });
    // A flush of a source of the design fails its generation, which says what it changed.
    EXPECT_GT(m_accounts, 0);
}

// With pins moved, a failed replacement of any file of the board, one at a time, fails the run once, naming the file
// and the reason, and leaves the file as it was; a design or configuration file that was not saved has no source
// generated. A replacement elsewhere (the user's settings) leaves the run as a run without failures.
TEST_F(KvSavedFilesSyncTest, AFailedReplacementFailsTheDesignRoadWithPinsMoved)
{
    prepareMovedPins();
    int failedRuns = 0;
    eachRunWithOneCallFailed(designRoad(), QStringLiteral("rename"), [&](const KvTracedRun &failed,
                                                                         const auto &before, const auto &after) {
        QString target;
        for (const KvTracedCall &call : failed.calls) {
            if (call.injected && !call.texts.isEmpty())
                target = call.texts.last();
        }
        const std::string context = target.toStdString() + "\n" + failed.err.toStdString();
        if (!target.startsWith(board() + QLatin1Char('/'))) {
            EXPECT_EQ(failed.exitCode, 0) << context;
            EXPECT_TRUE(contents(board()) == after) << context;
            return;
        }
        ++failedRuns;
        EXPECT_EQ(failed.exitCode, 1) << context;
        EXPECT_TRUE(failed.err.contains(target)) << context;
        expectFailureSaidOnceAndNothingGeneratedAfterIt(failed, target, before, after, context);
        EXPECT_EQ(orvia::test::readFile(target), before.value(target)) << context;
        m_accounts += expectTheGenerationsAccountIsTrue(failed, before, context) ? 1 : 0;
    });
    EXPECT_GT(failedRuns, 0);
    EXPECT_GT(m_accounts, 0);
}

// With pins moved, a failed link of a file into its place or a failed flush of the folder that holds it, one at a
// time: wherever the design's generation fails, its account names exactly the files whose content it changed and the
// files it removed, so that a file of a pair put back to its old text, once the other cannot be put in place, is
// not named.
TEST_F(KvSavedFilesSyncTest, AFailedLinkOrFolderFlushOfTheDesignRoadWithPinsMovedIsAccountedForTruly)
{
    prepareMovedPins();
    const QHash<QString, QByteArray> prepared = contents(board());
    for (const char *name : { "linkat", "fsync" }) {
        SCOPED_TRACE(name);
        restore(prepared);
        m_accounts = 0;
        eachRunWithOneCallFailed(
            designRoad(), QString::fromLatin1(name), [&](const KvTracedRun &failed, const auto &before, const auto &) {
                m_accounts += expectTheGenerationsAccountIsTrue(failed, before, failed.err.toStdString()) ? 1 : 0;
            });
        EXPECT_GT(m_accounts, 0);
    }
}
