// What the design road writes, counted with strace, when the configuration's rows changed since the design was saved
// with it: the moved pins and their locks go into the design in one step, the design file is saved, and only then
// are the design's hardware sources generated from it, each file put in place once. A design that cannot be saved
// gets none of them.
#include "tests/app/KvProgramRun.h"
#include "tests/common/KvSystemCallTrace.h"
#include "tests/common/KvTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace {

using orvia::test::KvSystemCallTrace;
using orvia::test::KvTracedRun;

using orvia::test::proximityMovedFirst;

// The example configuration without Button0: the rows after it go to other arms, and its pin to none.
QString withoutTheButton(const QString &configuration)
{
    return orvia::test::withoutWidgets(configuration, { QStringLiteral("Button0") });
}

const struct KvDesignWritesCase
{
    const char *name;
    std::function<QString(const QString &)> edit;
} designWritesCases[] = {
    { "Proximity0 moved first", proximityMovedFirst },
    { "the shield switched on", orvia::test::withTheShield },
    { "Button0 removed", withoutTheButton },
};

void PrintTo(const KvDesignWritesCase &c, std::ostream *out)
{
    *out << c.name;
}

// The pin of every row that has one in the generated peripheral header, "P<port>.<pin>" by row name.
std::map<std::string, std::string> rowPins(const QString &peripherals)
{
    std::map<std::string, std::string> pins;
    const QRegularExpression port(QStringLiteral("#define (\\w+)_PORT_NUM \\((\\d+)U\\)"));
    for (auto match = port.globalMatch(peripherals); match.hasNext();) {
        const auto found = match.next();
        const QRegularExpression pin(QStringLiteral("#define %1_PIN \\((\\d+)U\\)").arg(found.captured(1)));
        pins[found.captured(1).toStdString()]
            = ("P" + found.captured(2) + "." + pin.match(peripherals).captured(1)).toStdString();
    }
    return pins;
}

// The rows of the example design and the pins it stores for them.
const std::map<std::string, std::string> storedRowPins {
    { "Cmod", "P1.0" },
    { "Button0_Sns0", "P1.2" },
    { "LinearSlider0_Sns0", "P2.0" },
    { "LinearSlider0_Sns1", "P2.1" },
    { "LinearSlider0_Sns2", "P2.2" },
    { "LinearSlider0_Sns3", "P2.3" },
    { "LinearSlider0_Sns4", "P2.4" },
    { "Proximity0_Sns0", "P2.5" },
};

class KvDesignWritesRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!KvSystemCallTrace::available())
            GTEST_SKIP() << "strace cannot trace here";
        ASSERT_TRUE(orvia::test::prepareTouchBoardFolders(m_home, m_work));
    }

    QString board() const { return QFileInfo(m_work.path()).canonicalFilePath() + QStringLiteral("/board"); }
    QString boardFile(const QString &name) const { return board() + QLatin1Char('/') + name; }
    QString generated(const QString &name) const { return boardFile(QStringLiteral("GeneratedSource/") + name); }

    void editConfiguration(const std::function<QString(const QString &)> &edit) const
    {
        const QString path = boardFile(QStringLiteral("touch.kvplexa"));
        const QString stored = QString::fromUtf8(orvia::test::readFile(path));
        const QString edited = edit(stored);
        ASSERT_NE(edited, stored);
        orvia::test::writeFile(path, edited.toUtf8());
    }

    // The design road in the board's folder, traced for the calls that put files in place, started by the launcher
    // when one is given.
    KvTracedRun run(const QStringList &launcher = {})
    {
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("KV_SUPPORTED_KITS"), QString());
        const QProcessEnvironment environment
            = orvia::test::programEnvironment(m_home.path(), m_home.path() + QStringLiteral("/runtime"), extra);
        return KvSystemCallTrace::run(launcher + QStringList { QStringLiteral(KV_PROGRAM) }
                                          + orvia::test::touchBoardDesignArguments(m_work.path()),
                                      QStringLiteral("rename,renameat,renameat2,link,linkat,unlink,unlinkat"),
                                      QString(), environment, board(), 120000);
    }

    // The names of the board's files that the run put in place, relative to the board's folder, in order.
    QStringList placed(const KvTracedRun &traced) const
    {
        QStringList names;
        for (const QString &path : KvSystemCallTrace::placedFiles(traced.calls, board(), board()))
            names << path.mid(board().size() + 1);
        return names;
    }

    QTemporaryDir m_home;
    QTemporaryDir m_work;
};

class KvDesignWritesCaseTest : public KvDesignWritesRunTest, public ::testing::WithParamInterface<KvDesignWritesCase>
{
};

const QString designWritesPlexaFiles[]
    = { QStringLiteral("GeneratedSource/kvcfg_plexa.c"), QStringLiteral("GeneratedSource/kvcfg_plexa.h") };

bool isPlexaFile(const QString &name)
{
    return std::find(std::begin(designWritesPlexaFiles), std::end(designWritesPlexaFiles), name)
        != std::end(designWritesPlexaFiles);
}

} // namespace

// Twice the design road over the changed configuration: the first run puts the design file in place once and, after
// it, each of the design's sources and the timestamp once; the second finds the design holding every pin and leaves
// the design and its sources alone but for the timestamp (and the notices header, where the first run warned of a
// lock it dropped: the second has nothing to warn of). Every sensor keeps the pin stored beside its name.
TEST_P(KvDesignWritesCaseTest, EachFileIsPutInPlaceOnceAndTheDesignsSourcesAfterTheDesign)
{
    editConfiguration(GetParam().edit);
    bool warnedOfADrop = false;
    for (const bool again : { false, true }) {
        SCOPED_TRACE(again ? "second run" : "first run");
        const KvTracedRun traced = run();
        ASSERT_TRUE(traced.finished);
        EXPECT_EQ(traced.exitCode, 0) << traced.err.toStdString();
        const QStringList names = placed(traced);
        for (const QString &name : names)
            EXPECT_EQ(names.count(name), 1) << name.toStdString() << "\n"
                                            << names.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(names.count(QStringLiteral("GeneratedSource/kvcfg.timestamp")), 1);
        const int design = names.indexOf(QStringLiteral("touch.orvia"));
        if (again) {
            EXPECT_EQ(design, -1);
            for (const QString &name : names) {
                EXPECT_TRUE(isPlexaFile(name) || name == QLatin1String("GeneratedSource/kvcfg.timestamp")
                            || (warnedOfADrop && name == QLatin1String("GeneratedSource/kvcfg_notices.h")))
                    << name.toStdString();
            }
        } else {
            ASSERT_GE(design, 0) << names.join(QLatin1Char('\n')).toStdString();
            warnedOfADrop = traced.err.contains(QStringLiteral("was dropped"));
        }
        // The Plexa pair is the configuration's and comes first; every source of the design comes after the design.
        for (int index = 0; index < names.size(); ++index) {
            if (names[index].startsWith(QLatin1String("GeneratedSource/")) && !isPlexaFile(names[index])) {
                EXPECT_GT(index, design) << names[index].toStdString();
            }
        }

        std::map<std::string, std::string> expected;
        const std::map<std::string, std::string> pins
            = rowPins(QString::fromUtf8(orvia::test::readFile(generated(QStringLiteral("kvcfg_peripherals.h")))));
        for (const auto &[row, pin] : pins) {
            const auto stored = storedRowPins.find(row);
            expected[row] = stored == storedRowPins.end() ? "no stored pin" : stored->second;
        }
        EXPECT_EQ(pins, expected);
        EXPECT_GE(pins.size(), 7u);
    }
}

INSTANTIATE_TEST_SUITE_P(ChangedRows, KvDesignWritesCaseTest, ::testing::ValuesIn(designWritesCases),
                         [](const ::testing::TestParamInfo<KvDesignWritesCase> &info) {
                             return orvia::test::testCaseName(info.param.name);
                         });

// A design file that cannot be written fails the run with its reason, and leaves every source of the design as the
// run before left it: the sources are generated from the saved design only. Only the configuration's own pair, written
// before the design, is new. The superuser writes read-only files, so it runs the program as a user of its own.
TEST_F(KvDesignWritesRunTest, ADesignThatCannotBeSavedHasNoSourceWritten)
{
    const std::optional<QStringList> launcher = orvia::test::readOnlyRespectingLauncher(
        { m_work.path(), m_home.path(), board(), m_home.path() + QStringLiteral("/runtime") });
    if (!launcher)
        GTEST_SKIP() << "the superuser needs setpriv to run the program as a user who cannot write the design";
    const KvTracedRun first = run(*launcher);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QDir sources(board() + QStringLiteral("/GeneratedSource"));
    QHash<QString, QByteArray> before;
    QHash<QString, ino_t> inodes;
    for (const QString &name : sources.entryList(QDir::Files)) {
        before.insert(name, orvia::test::readFile(sources.filePath(name)));
        struct stat status = {};
        ASSERT_EQ(::stat(QFile::encodeName(sources.filePath(name)).constData(), &status), 0);
        inodes.insert(name, status.st_ino);
    }
    ASSERT_TRUE(before.contains(QStringLiteral("kvcfg_routing.c")));

    editConfiguration(withoutTheButton);
    const QString design = boardFile(QStringLiteral("touch.orvia"));
    const QByteArray storedDesign = orvia::test::readFile(design);
    ASSERT_TRUE(
        QFile::setPermissions(design, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const KvTracedRun refused = run(*launcher);
    QFile::setPermissions(design, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(refused.finished);
    EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
    EXPECT_EQ(refused.err.count(QStringLiteral("Error saving file (%1)").arg(design)), 1) << refused.err.toStdString();
    EXPECT_EQ(orvia::test::readFile(design), storedDesign);
    for (const QString &name : placed(refused))
        EXPECT_TRUE(isPlexaFile(name)) << name.toStdString() << "\n" << refused.err.toStdString();
    QStringList names = before.keys();
    names.sort();
    EXPECT_EQ(sources.entryList(QDir::Files, QDir::Name), names);
    for (const QString &name : names) {
        if (isPlexaFile(QStringLiteral("GeneratedSource/") + name))
            continue;
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(orvia::test::readFile(sources.filePath(name)), before.value(name));
        struct stat status = {};
        EXPECT_EQ(::stat(QFile::encodeName(sources.filePath(name)).constData(), &status), 0);
        EXPECT_EQ(status.st_ino, inodes.value(name));
    }
}

// A generation that fails after the rows moved (the button's lock onto bus B, which the channel cannot sense beside
// the rows on bus A) says its reason once, and its account of the files it changed and removed names exactly the
// files the run put in place and removed after the design, as nothing was written for the design before it was saved.
TEST_F(KvDesignWritesRunTest, AFailedGenerationAccountsForEveryFileItChanged)
{
    ASSERT_EQ(run().exitCode, 0);
    const QString design = boardFile(QStringLiteral("touch.orvia"));
    QByteArray text = orvia::test::readFile(design);
    ASSERT_TRUE(orvia::test::lockTheButtonOntoBusB(text));
    orvia::test::writeFile(design, text);
    editConfiguration(proximityMovedFirst);
    const QStringList before = QDir(generated(QString())).entryList(QDir::Files, QDir::Name);

    const KvTracedRun failed = run();
    ASSERT_TRUE(failed.finished);
    EXPECT_EQ(failed.exitCode, 1) << failed.err.toStdString();
    EXPECT_EQ(failed.err.count(QStringLiteral("selects one input at a time")), 1) << failed.err.toStdString();
    QStringList changed;
    for (const QString &name : placed(failed)) {
        if (name.startsWith(QLatin1String("GeneratedSource/")) && !isPlexaFile(name))
            changed << name.mid(int(qstrlen("GeneratedSource/")));
    }
    changed.sort();
    QStringList removed;
    for (const QString &name : before) {
        if (!QFile::exists(generated(name)))
            removed << name;
    }
    const orvia::test::KvGeneratedFilesAccount account = orvia::test::generatedFilesAccount(failed.err);
    ASSERT_TRUE(account.said) << failed.err.toStdString();
    EXPECT_EQ(account.changed.join(QLatin1Char(' ')).toStdString(), changed.join(QLatin1Char(' ')).toStdString())
        << failed.err.toStdString();
    EXPECT_EQ(account.removed.join(QLatin1Char(' ')).toStdString(), removed.join(QLatin1Char(' ')).toStdString())
        << failed.err.toStdString();
}
