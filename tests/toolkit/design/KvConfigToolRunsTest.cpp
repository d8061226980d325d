/*
 * Checks how the tool calls named by personalities are collected, stripped of repeats, started and
 * reported. The fixture builds a temporary library root with small shell scripts in it; a test
 * places personalities with place(), hands them to collect() and then calls start(), with true to
 * wait for the tools or false to leave them running. What really ran is read from a log file that
 * the scripts find through the KV_TOOLRUN_LOG environment variable, and what went wrong from the
 * run's notices. That variable, the Qt message handler and the list of logged warnings are shared
 * by the whole process, so these tests cannot run side by side in one process.
 */
#include "toolkit/design/KvConfigToolRuns.h"

#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/codegen/KvFakePersonalityEvaluator.h"
#include "toolkit/codegen/KvCodeGenerator.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/design/KvConfigToolProcess.h"
#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/personalities/KvExplicitLocationPathUtils.h"
#include "toolkit/personalities/KvPersonality.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <signal.h>

using namespace orvia::config_toolkit;
using namespace orvia::test;
using config_hw::KvConfigToolProcess;
using config_hw::KvConfigToolRuns;
using config_hw::codegen::KvToolInvocation;
using personalities::KvPersonality;

namespace {

const QString toolRunsData = dataPath(QStringLiteral("toolruns"));

// The warnings written to the log while a test runs: a run's warnings are its notices, and none goes to the log.
QStringList toolRunWarnings;

// Qt takes a plain function pointer here, with no room for context, which is why the list is at
// file level. Messages of other types are dropped while this handler is installed.
void collectToolRunWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        toolRunWarnings << message;
}

// The messages of the run's warnings, in their order.
QStringList warningsOf(const KvConfigToolRuns &runs)
{
    QStringList messages;
    for (const personalities::KvDesignNotice &notice : runs.notices())
        messages << notice.message;
    return messages;
}

// One device's personalities over a fake evaluator, their tools collected into a run over the example tool root.
class KvConfigToolRunsTest : public ::testing::Test
{
protected:
    // A library root of libraries and tools, the test programs in one tool, a copy of one outside, and links
    // from the tool to the program beside it and to the copy outside.
    KvConfigToolRunsTest()
    {
        const QDir root(rootDir.path());
        toolFolder = root.filePath(QStringLiteral("tools/cfg-1.0"));
        outsideFolder = root.filePath(QStringLiteral("outside"));
        // The folders come first, since neither the copies nor the links below create the folder
        // they are put in.
        for (const QString &folder : { QStringLiteral("libraries/lib-1.0"), QStringLiteral("tools/cfg-1.0"),
                                       QStringLiteral("outside") })
            EXPECT_TRUE(root.mkpath(folder));
        // The copies keep the permissions of the originals, so a script that is executable in the
        // test data can be started from here.
        for (const QString &script : { QStringLiteral("logargs.sh"), QStringLiteral("sleeper.sh") })
            EXPECT_TRUE(QFile::copy(toolRunsData + QLatin1Char('/') + script, toolFolder + QLatin1Char('/') + script));
        // The same program as the one inside, so that a refusal can only come from where it lies.
        EXPECT_TRUE(QFile::copy(toolRunsData + QStringLiteral("/logargs.sh"), outsideFolder + QStringLiteral("/logargs.sh")));
        EXPECT_TRUE(QFile::link(QStringLiteral("logargs.sh"), toolFolder + QStringLiteral("/inner.sh")));
        // Link targets are resolved from the link's own folder: from tools/cfg-1.0 two steps up is
        // the root, so this one leads to outside/logargs.sh although its own path is inside the
        // tool.
        EXPECT_TRUE(QFile::link(QStringLiteral("../../outside/logargs.sh"), toolFolder + QStringLiteral("/escape.sh")));

        paths = std::make_unique<content::KvExplicitLocationPathUtils>(root);
        // A bare pointer; paths is declared before environment and so outlives it.
        environment.pathUtils = paths.get();
        // The starting state of each test is a confirmed library; a test of the other case has to
        // clear this itself.
        environment.toolProgramsAllowed = true;
        logPath = logDir.filePath(QStringLiteral("tools.log"));
        // Started programs inherit the variable, and the scripts learn from it where to write.
        qputenv("KV_TOOLRUN_LOG", QFile::encodeName(logPath));
        // The list is outside the fixture and would otherwise still hold the warnings of an
        // earlier test.
        toolRunWarnings.clear();
        previousHandler = qInstallMessageHandler(collectToolRunWarning);
    }
    // Restored before the members are destroyed, so messages from their destruction already go to
    // the earlier handler.
    ~KvConfigToolRunsTest() override { qInstallMessageHandler(previousHandler); }

    // A placed personality whose template names these tools; its context answers TOOLS with the given text.
    const KvPersonality *place(std::vector<personalities::KvConditionalFirmware<personalities::KvPersonalityFwTool>> tools,
                               const QString &toolsValue = QString())
    {
        personalities::KvPersonalityFirmware firmware;
        firmware.tools = std::move(tools);
        // Held by pointer, so a template keeps its address when the vector grows; the personality
        // made below is given that address.
        templates.push_back(firmwareTemplate(firmware));
        // The size is read before the personality is added here and after it below, so locations
        // count from 0 and instance names from 1: the third call gives zedo[0].zedo[2] and I3.
        const QString location = QStringLiteral("zedo[0].zedo[%1]").arg(placed.size());
        placed.push_back(std::make_unique<KvPersonality>(templates.back().get(),
                                                         fitter::fitlib::KvFitChipLocation(location)));
        evaluator.contexts[placed.back().get()].setInstance(QStringLiteral("I%1").arg(placed.size()));
        evaluator.contexts[placed.back().get()].values.insert(QStringLiteral("TOOLS"), toolsValue);
        return placed.back().get();
    }

    QStringList loggedLines() const
    {
        QStringList lines = QString::fromUtf8(readFile(logPath)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Sorted, so a comparison covers which calls ran and not the order in which they reached
        // the log.
        lines.sort();
        return lines;
    }

    static QString logged(const QString &program, const QStringList &arguments)
    {
        // The line the script writes for one call, for example "logargs.sh|--config|same
        // out=/dev/null err=/dev/null" with the full path in front. The bar keeps an argument
        // holding a space apart from two arguments.
        return (QStringList { program } + arguments).join(QLatin1Char('|'))
            + QStringLiteral(" out=/dev/null err=/dev/null");
    }

    QTemporaryDir rootDir;
    QString toolFolder;
    QString outsideFolder;
    std::unique_ptr<content::KvExplicitLocationPathUtils> paths;
    KvBackendEnvironment environment;
    QTemporaryDir logDir;
    QString logPath;
    QtMessageHandler previousHandler = nullptr;
    std::vector<std::unique_ptr<personalities::KvPersonalityTemplateInfo>> templates;
    std::vector<std::unique_ptr<KvPersonality>> placed;
    // Declared before the generator, which receives its address, and therefore destroyed after it.
    KvFakePersonalityEvaluator evaluator;
    personalities::KvCodeGenerator generator { &evaluator };
};

// The process id the sleeper wrote, waiting for it at most a few seconds.
qint64 sleeperPid(const QString &path)
{
    // Looks for the file every 20 ms for up to 10 seconds. Text that is not a number turns into 0,
    // which callers have to rule out before they use the id.
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path) && timer.elapsed() < 10000)
        QThread::msleep(20);
    return QString::fromUtf8(readFile(path)).trimmed().toLongLong();
}

bool isAlive(qint64 pid)
{
    // Signal 0 sends nothing and only asks whether the process exists. Zero and negative ids would
    // address process groups, hence the first test. A process that has ended but was not yet
    // waited for still counts as existing.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

} // namespace

TEST_F(KvConfigToolRunsTest, EachDistinctToolStartsOnceInOrderWithItsOutputDiscarded)
{
    const QString program = toolFolder + QStringLiteral("/logargs.sh");
    // An expression for the evaluator: the third personality below is placed as I3, so its
    // argument becomes "I3".
    const QString instance = QStringLiteral("`${INST_NAME}`");
    // Two personalities name the same call; the others differ in their arguments only, one of them a prefix.
    std::vector<const KvPersonality *> device {
        place({ toolItem(program, { QStringLiteral("--config"), QStringLiteral("same") }) }),
        place({ toolItem(program, { QStringLiteral("--config"), QStringLiteral("same") }),
                toolItem(program, { QStringLiteral("b c;d"), QStringLiteral("$(touch x)") }) }),
        place({ toolItem(program, { QStringLiteral("--config") }), toolItem(program, { instance }) }),
    };
    KvConfigToolRuns runs(environment);
    ASSERT_TRUE(runs.collect(generator, device).isSuccess());
    // Collecting a device without personalities adds nothing and keeps what was collected before.
    ASSERT_TRUE(runs.collect(generator, {}).isSuccess());
    const std::string p = program.toStdString();
    // Five items were named and four remain. They are ordered by program and then by arguments,
    // not by placement: a shorter list comes before the longer one it begins, and "I3" before "b
    // c;d" because capitals sort before small letters.
    EXPECT_EQ(runs.runList(), (std::vector<KvToolInvocation> { { p, { "--config" } },
                                                               { p, { "--config", "same" } },
                                                               { p, { "I3" } },
                                                               { p, { "b c;d", "$(touch x)" } } }));
    // No shell: the arguments arrive as given, one each.
    runs.start(true);
    EXPECT_EQ(loggedLines(), QStringList({ logged(program, { "--config" }),
                                           logged(program, { "--config", "same" }), logged(program, { "I3" }),
                                           logged(program, { "b c;d", "$(touch x)" }) }));
    EXPECT_TRUE(warningsOf(runs).isEmpty()) << warningsOf(runs).join('\n').toStdString();
}

TEST_F(KvConfigToolRunsTest, NothingStartsForALibraryThatIsNotConfirmed)
{
    // The one difference from the fixture's setup; the program itself exists and lies inside the
    // tools folder.
    environment.toolProgramsAllowed = false;
    const QString program = toolFolder + QStringLiteral("/logargs.sh");
    KvConfigToolRuns runs(environment);
    ASSERT_TRUE(runs.collect(generator, { place({ toolItem(program, {}) }) }).isSuccess());
    runs.start(true);
    runs.start(false);
    // A detached start does not wait for its program, so one started by mistake gets time to write
    // the log before its absence is checked.
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(logPath));
    const QStringList warnings = warningsOf(runs);
    // One warning for each of the two starts, waiting and detached.
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].contains(program)) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("not confirmed")));
}

TEST_F(KvConfigToolRunsTest, AComputedProgramStartsOnlyInsideTheLibraryFolders)
{
    // Both cases that start expect this resolved path in the log, including the one that names the
    // link inner.sh.
    const QString started = QFileInfo(toolFolder + QStringLiteral("/logargs.sh")).canonicalFilePath();
    const QString outside = QStringLiteral("is not a program inside the libraries, tools or Java runtime folder");
    // The text of a path does not decide: escape.sh and the path with ".." begin in the tool
    // folder but lead out of it. A missing program outside gets the outside cause, not the missing
    // one, so nothing is told about files there. Relative paths and bare names such as "sh" are
    // refused too, with no search for them.
    const struct
    {
        QString program;
        bool starts;
        QString cause;
    } cases[] = {
        { toolFolder + QStringLiteral("/logargs.sh"), true, QString() },
        { toolFolder + QStringLiteral("/inner.sh"), true, QString() },
        { toolFolder + QStringLiteral("/escape.sh"), false, outside },
        { toolFolder + QStringLiteral("/../../outside/logargs.sh"), false, outside },
        { outsideFolder + QStringLiteral("/logargs.sh"), false, outside },
        { toolFolder + QStringLiteral("/missing.sh"), false, QStringLiteral("was not started: the program does not exist") },
        { outsideFolder + QStringLiteral("/missing.sh"), false, outside },
        { QStringLiteral("tools/cfg-1.0/logargs.sh"), false, outside },
        { QStringLiteral("sh"), false, outside },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        // Each case starts without a log and with a fresh run, so neither lines nor notices of the
        // case before can answer for it.
        QFile::remove(logPath);
        KvConfigToolRuns runs(environment);
        // The program is an expression that the personality's context answers with the case's
        // path, so the path is known only when the tools are collected.
        ASSERT_TRUE(runs.collect(generator, { place({ toolItem(QStringLiteral("`${TOOLS}`"), { QStringLiteral("x") }) },
                                                   c.program) })
                        .isSuccess());
        runs.start(true);
        if (c.starts) {
            EXPECT_EQ(loggedLines(), QStringList { logged(started, { "x" }) });
            EXPECT_TRUE(warningsOf(runs).isEmpty());
        } else {
            EXPECT_FALSE(QFile::exists(logPath));
            const QStringList warnings = warningsOf(runs);
            ASSERT_EQ(warnings.size(), 1);
            // The warning quotes the path as it was computed, not the resolved one.
            EXPECT_TRUE(warnings[0].contains(QStringLiteral("'%1'").arg(c.program))) << warnings[0].toStdString();
            EXPECT_TRUE(warnings[0].endsWith(c.cause)) << warnings[0].toStdString();
        }
    }
}

TEST_F(KvConfigToolRunsTest, AFailingToolQueryIsReturned)
{
    KvConfigToolRuns runs(environment);
    const KvError result
        = runs.collect(generator, { place({ toolItem(QStringLiteral("`${NO_SUCH_NAME}`"), {}) }) });
    // A name the context cannot answer fails the collecting itself, before any start, and the
    // error says which name it was.
    EXPECT_TRUE(result.isFailure());
    EXPECT_TRUE(result.message().contains(QStringLiteral("NO_SUCH_NAME"))) << result.message().toStdString();
}

TEST_F(KvConfigToolRunsTest, WaitingKillsAnOverdueToolAndDetachedLeavesItRunning)
{
    const QString sleeper = toolFolder + QStringLiteral("/sleeper.sh");
    {
        KvConfigToolRuns runs(environment);
        // Long enough for the script to write its process id, yet short of its sleep, so the wait
        // runs out.
        runs.setWaitMs(3000);
        ASSERT_TRUE(runs.collect(generator, { place({ toolItem(sleeper, {}) }) }).isSuccess());
        runs.start(true);
        const qint64 pid = sleeperPid(logPath);
        // Without an id isAlive would answer false and the next check would pass with no tool ever
        // started.
        ASSERT_GT(pid, 0) << "the tool did not start within its wait";
        EXPECT_FALSE(isAlive(pid));
    }
    // Otherwise sleeperPid would find the first tool's log at once and return the id of a process
    // that has already ended.
    QFile::remove(logPath);
    KvConfigToolRuns runs(environment);
    ASSERT_TRUE(runs.collect(generator, { place({ toolItem(sleeper, { QStringLiteral("detached") }) }) }).isSuccess());
    // Returns without waiting for the tool, so the id may not be written yet; sleeperPid waits for
    // it.
    runs.start(false);
    const qint64 pid = sleeperPid(logPath);
    ASSERT_GT(pid, 0);
    // The run is still in scope here, and the test ends the process itself so that it does not
    // stay behind.
    EXPECT_TRUE(isAlive(pid));
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

namespace {

QString writeScript(const QString &folder, const QString &name, const QByteArray &text)
{
    const QString path = folder + QLatin1Char('/') + name;
    writeFile(path, "#!/bin/sh\n" + text);
    // The owner's execute right is what lets the file be started directly through its "#!" line.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

// Waiting for a tool that outlives its time bound ends the tool and everything it started.
TEST_F(KvConfigToolRunsTest, AToolOutlivingItsWaitIsEndedWithEverythingItStarted)
{
    // The script logs the id of its background child, not its own. It writes to a temporary name
    // and renames it, so the log appears only with the whole id in it.
    const QString program = writeScript(toolFolder, QStringLiteral("grandparent.sh"),
                                        "sleep 60 &\necho $! > \"$KV_TOOLRUN_LOG.tmp\"\n"
                                        "mv \"$KV_TOOLRUN_LOG.tmp\" \"$KV_TOOLRUN_LOG\"\nsleep 60\n");
    KvConfigToolRuns runs(environment);
    runs.setWaitMs(1500);
    ASSERT_TRUE(runs.collect(generator, { place({ toolItem(program, {}) }) }).isSuccess());
    runs.start(true);
    const qint64 child = sleeperPid(logPath);
    ASSERT_GT(child, 0) << "the tool did not start its child within its wait";
    // The child was started by the script and not by this process, so its end can show a little
    // later than the script's; the check allows for that.
    const bool ended = processEndsSoon(child);
    EXPECT_TRUE(ended);
    // Clears away a child that survived, so a failed test leaves no sleeper running.
    if (!ended)
        ::kill(static_cast<pid_t>(child), SIGKILL);
}

// A tool that cannot start, exits with a code other than 0, crashes or outlives its wait is a warning naming the
// program and the real cause; a detached tool can only be known not to start.
TEST_F(KvConfigToolRunsTest, ToolFailuresAreWarningsNamingTheProgram)
{
    const QString missing = toolFolder + QStringLiteral("/missing.sh");
    const QString exits = writeScript(toolFolder, QStringLiteral("exit3.sh"), "exit 3\n");
    // The shell sends the signal to itself, so the tool ends by a signal and not with an exit
    // code.
    const QString crashes = writeScript(toolFolder, QStringLiteral("segv.sh"), "kill -SEGV $$\n");
    // A name holding a place marker is named as it stands.
    const QString sleeps = writeScript(toolFolder, QStringLiteral("sl%1eeps.sh"), "sleep 60\n");
    const QString fine = writeScript(toolFolder, QStringLiteral("fine.sh"), "exit 0\n");
    const QString notExecutable = writeScript(toolFolder, QStringLiteral("notexec.sh"), "exit 0\n");
    // writeScript made it executable; taking that right away gives a program that exists but
    // cannot be started.
    QFile::setPermissions(notExecutable, QFile::ReadOwner | QFile::WriteOwner);
    KvConfigToolRuns runs(environment);
    // The same figure appears in the expected text for the tool that runs out of time.
    runs.setWaitMs(1500);
    ASSERT_TRUE(runs.collect(generator,
                             { place({ toolItem(missing, {}), toolItem(exits, {}), toolItem(crashes, {}),
                                       toolItem(sleeps, {}), toolItem(fine, {}), toolItem(notExecutable, {}) }) })
                    .isSuccess());
    runs.start(true);
    // In run-list order: by program.
    const QString missingText
        = QStringLiteral("The configuration tool '%1' could not be started: the program does not exist (No such file "
                         "or directory)")
              .arg(missing);
    const QString notExecutableText
        = QStringLiteral("The configuration tool '%1' could not be started: the program is not executable (Permission "
                         "denied)")
              .arg(notExecutable);
    // By file name the order is exit3, fine, missing, notexec, segv, sl%1eeps; fine.sh succeeds
    // and leaves no entry. Each text has a single arg() call, so the marker inside the last name
    // is inserted as it stands and not filled in again.
    const QStringList expected {
        QStringLiteral("The configuration tool '%1' exited with code 3").arg(exits),
        missingText,
        notExecutableText,
        QStringLiteral("The configuration tool '%1' crashed").arg(crashes),
        QStringLiteral("The configuration tool '%1' did not finish within 1500 ms and was stopped").arg(sleeps),
    };
    EXPECT_EQ(warningsOf(runs), expected);
    for (const personalities::KvDesignNotice &notice : runs.notices()) {
        EXPECT_EQ(notice.severity, 1);
        EXPECT_TRUE(notice.isRootCause);
    }
    // Said once, by whoever shows the run's notices: not in the log as well.
    EXPECT_TRUE(toolRunWarnings.isEmpty()) << toolRunWarnings.join('\n').toStdString();

    // The tools that exit badly, crash or overrun are left out here, since a detached run does not
    // stay to see how its tools end.
    KvConfigToolRuns detached(environment);
    ASSERT_TRUE(detached
                    .collect(generator, { place({ toolItem(missing, {}), toolItem(fine, {}), toolItem(notExecutable, {}) }) })
                    .isSuccess());
    detached.start(false);
    EXPECT_EQ(warningsOf(detached), QStringList({ missingText, notExecutableText }));
    EXPECT_EQ(detached.notices().size(), 2u);
}

TEST(KvConfigToolProcess, TextsEndAtTheirFirstNulAndAMovedRecordKeepsTheProcess)
{
    using namespace std::string_literals;
    // The s suffix keeps the characters after the embedded nul in the std::string; a plain literal
    // would be cut off before it reached the constructor and the test would prove nothing.
    KvConfigToolProcess record("prog\0ignored"s, { "a\0b"s, "c"s });
    EXPECT_EQ(record.program(), QStringLiteral("prog"));
    EXPECT_EQ(record.arguments(), QStringList({ "a", "c" }));
    ASSERT_NE(record.process(), nullptr);
    EXPECT_EQ(record.process()->program(), QStringLiteral("prog"));
    EXPECT_EQ(record.process()->arguments(), QStringList({ "a", "c" }));
    // Creating the record sets up the process without starting it.
    EXPECT_FALSE(record.process()->isRunning());

    // Noted before the move, to show that the new record holds the very same process object and
    // not a new one.
    KvGroupedProcess *process = record.process();
    KvConfigToolProcess moved(std::move(record));
    EXPECT_EQ(moved.process(), process);
    // A record that was moved from has no process, so process() can be null and has to be checked
    // there.
    EXPECT_EQ(record.process(), nullptr);
}
