/*
 * Runs scripts and path functions through KvExprContextExternalTool and checks what the
 * expressions give back. An expression text goes to the evaluator, runTool starts the named
 * program relative to the template folder, and its exit code or error output becomes the result,
 * while its param: lines become identifiers of the same context. The tests therefore call runTool
 * first and look names up afterwards on the same object. The fixtures write the timeout to the
 * shared settings store before a program starts and remove it when they are destroyed, so two
 * fixtures alive at once share one timeout value.
 */
#include "KvExprContextTestSupport.h"
#include "base/KvSettingsStore.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/expressions/KvExprException.h"
#include "toolkit/personalities/KvExplicitLocationPathUtils.h"
#include "toolkit/personalities/KvExprContextExternalTool.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

using namespace orvia::test;
using orvia::config_toolkit::KvBackendEnvironment;
using orvia::config_toolkit::config_hw::eval::KvExprContextExternalTool;
using orvia::config_toolkit::content::KvExplicitLocationPathUtils;

namespace {

const QString toolRoot = dataPath(QStringLiteral("toolroot"));
// Built from toolRoot, which has to stay above it: constants of one file are initialized in the
// order they are written.
const QString templateFolder = toolRoot + QStringLiteral("/libraries/lib-1.0/personalities");

// Program paths are relative to the template folder. From libraries/lib-1.0/personalities the
// three steps up lead to the root, and from there the path goes down into tools/misbehave-1.0. A
// template folder at another depth needs another number of steps.
QString misbehaving(const char *script)
{
    return QStringLiteral("../../../tools/misbehave-1.0/") + QString::fromUtf8(script);
}

// An environment over the fixture's libraries and tools, tool programs allowed. The timeout is generous, so that a
// loaded machine never stops a program that is meant to finish; the timeout test sets a short one itself.
struct ToolFixture
{
    // The context member is built before this body runs and gets the address of an environment
    // that is still empty. Filling the environment here is enough as long as the context reads it
    // when a function is called.
    explicit ToolFixture(const QString &root = toolRoot, bool allowed = true, int timeoutMs = 30000)
    {
        orvia::config_toolkit::openSettingsStore()->setValue(QStringLiteral("KvExternalTool/timeoutMs"), timeoutMs);
        paths = std::make_unique<KvExplicitLocationPathUtils>(QDir(root));
        environment.pathUtils = paths.get();
        // Holds a detour through the parent folder on purpose: kv_codegen_path() is expected to
        // give the shortened /tmp/generated.
        environment.outputDir = QDir(QStringLiteral("/tmp/generated/../generated"));
        environment.toolProgramsAllowed = allowed;
    }
    // Takes the setting out again, so that the timeout of one test does not carry over into the
    // next one.
    ~ToolFixture() { orvia::config_toolkit::openSettingsStore()->remove(QStringLiteral("KvExternalTool/timeoutMs")); }

    // The order of the members matters. The environment points into paths and the context points
    // to the environment, and members are destroyed in reverse order, so what is pointed to
    // outlives its user.
    std::unique_ptr<KvExplicitLocationPathUtils> paths;
    KvBackendEnvironment environment;
    KvExprContextExternalTool context { QFileInfo(QStringLiteral("/work/designs/board.kvdesign")),
                                        QDir(templateFolder), &environment };
};

// A root of libraries and tools of its own whose one tool folder holds the named script, and a context whose
// template folder lies below it.
struct KvScriptRoot
{
    // Lays out the same depth as the fixture root, so a script is again reached by three steps up:
    // ../../../tools/t-1.0/ and its name. The folders have to exist before the script is written,
    // and the script has to be executable before runTool can start it.
    KvScriptRoot(const QString &name, const QByteArray &text, int timeoutMs = 30000)
    {
        QDir(root.path()).mkpath(QStringLiteral("libraries/lib-1.0/personalities"));
        QDir(root.path()).mkpath(QStringLiteral("tools/t-1.0"));
        script = root.filePath(QStringLiteral("tools/t-1.0/") + name);
        writeFile(script, text);
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The ToolFixture serves for its environment and its timeout setting. Its own context has
        // a template folder below toolRoot, which is why a second context with a folder below this
        // root is made next.
        tool = std::make_unique<ToolFixture>(root.path(), true, timeoutMs);
        context = std::make_unique<KvExprContextExternalTool>(
            QFileInfo(), QDir(root.filePath(QStringLiteral("libraries/lib-1.0/personalities"))), &tool->environment);
    }

    // Declared first and so destroyed last: the folder with the script is removed after the
    // context and the environment that refer to it are gone.
    QTemporaryDir root;
    QString script;
    std::unique_ptr<ToolFixture> tool;
    std::unique_ptr<KvExprContextExternalTool> context;
};

// Adds the quotes but no escapes, so a double quote inside the text would end the string literal
// early.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The text in more follows the program directly and so has to bring its own leading comma, as in
// ", 1". Both values go into one arg() call, which fills the markers in a single pass. With two
// chained calls, a "%1" inside a program name such as sl%1eepy.sh would be replaced by the second
// value.
QString runToolExpression(const QString &program, const QString &more = QString())
{
    return QStringLiteral("runTool(%1%2)").arg(quoted(program), more);
}

} // namespace

TEST(KvExprContextExternalTool, ParameterLinesBecomeIdentifiersFirstValueKept)
{
    ToolFixture tool;
    // Exit code 0 gives the number 0 as the result. The output of the program is not part of it
    // and has to be looked up in the context by name.
    EXPECT_EQ(evaluated(tool.context, runToolExpression(misbehaving("params.sh"), QStringLiteral(", \"a b\", 2"))),
              QStringLiteral("INT64 0"));
    const struct { const char *name, *expected; } cases[] = {
        {"count", "STRING 4"},
        {"x", "STRING hello world"},
        {"args", "STRING a b 2"},
        {"folder", nullptr}, // checked below: the template folder is the working folder
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = tool.context.lookupIdentifier(exprTypes(), QString::fromUtf8(c.name));
        ASSERT_TRUE(item);
        if (c.expected) {
            EXPECT_EQ(describeItem(*item), QString::fromUtf8(c.expected));
        }
    }
    // The expected side is the canonical path, with links and dot steps resolved, so the test
    // needs the program to report its folder in that form too.
    EXPECT_EQ(tool.context.lookupIdentifier(exprTypes(), QStringLiteral("folder"))->text(),
              QDir(templateFolder).canonicalPath());
    // The argument "a b" was passed to the program, yet neither the whole text nor its first word
    // turns into a name.
    EXPECT_FALSE(tool.context.lookupIdentifier(exprTypes(), QStringLiteral("a")));
    EXPECT_FALSE(tool.context.lookupIdentifier(exprTypes(), QStringLiteral("a b")));
}

TEST(KvExprContextExternalTool, ExitCodesErrorsAndTheSameArgumentsMemo)
{
    ToolFixture tool;
    // A failure with error output is an ERROR; the same call again repeats it without running anything.
    EXPECT_EQ(evaluated(tool.context, runToolExpression(misbehaving("fails.sh"))), QStringLiteral("ERROR bad\n"));
    // A name printed before the failure is still defined: a nonzero exit code does not discard the
    // param: lines that came with it.
    EXPECT_EQ(describeItem(*tool.context.lookupIdentifier(exprTypes(), QStringLiteral("partial"))),
              QStringLiteral("STRING 1"));
    EXPECT_EQ(evaluated(tool.context, runToolExpression(misbehaving("fails.sh"))), QStringLiteral("ERROR bad\n"));
    // A silent failure is its exit code.
    EXPECT_EQ(evaluated(tool.context, runToolExpression(misbehaving("silent.sh"))), QStringLiteral("INT64 3"));
    // The run of silent.sh replaced the names of the run before, so partial from fails.sh is gone.
    // Names do not pile up over several runs in one context.
    EXPECT_FALSE(tool.context.lookupIdentifier(exprTypes(), QStringLiteral("partial")));

    // The memo: a program that changes between two calls with equal arguments is not run the second time.
    KvScriptRoot changing(QStringLiteral("t.sh"), "#!/bin/sh\necho param:n=1\n");
    const QString &script = changing.script;
    KvExprContextExternalTool &context = *changing.context;
    const QString call = runToolExpression(QStringLiteral("../../../tools/t-1.0/t.sh"));
    EXPECT_EQ(evaluated(context, call), QStringLiteral("INT64 0"));
    // The new text would give exit code 4 and n=2. The second call still gives 0 and n stays 1,
    // which shows that the remembered result was used. The file has to keep its execute permission
    // through the rewrite, because the last call starts it again.
    writeFile(script, "#!/bin/sh\necho param:n=2\nexit 4\n");
    EXPECT_EQ(evaluated(context, call), QStringLiteral("INT64 0"));
    EXPECT_EQ(evaluated(context, "n"), QStringLiteral("STRING 1"));
    // One more argument makes the call a different one, so the memo does not apply and the changed
    // script runs: nothing on the error output and exit 4 give INT64 4, and n becomes 2.
    EXPECT_EQ(evaluated(context, runToolExpression(QStringLiteral("../../../tools/t-1.0/t.sh"), ", 1")),
              QStringLiteral("INT64 4"));
    EXPECT_EQ(evaluated(context, "n"), QStringLiteral("STRING 2"));
}

// Each "param:name=value" line defines the name: the first run of non-blank characters up to its last "=", with the
// rest of the line as the value; other lines define nothing.
TEST(KvExprContextExternalTool, ParameterLinesNameTheirValues)
{
    // The doubled backslashes reach the shell as single ones, and printf turns them into line
    // ends, tabs and a carriage return.
    KvScriptRoot tool(QStringLiteral("t.sh"),
                      "#!/bin/sh\nprintf 'param:a=b=c d=e\\nparam: x=1\\nparam:=z\\nparam:q\\tr=2\\nparam:s=\\n"
                      "param:u=1\\tv=2\\nparam:w=1\\r\\nparam:a=again\\nparams:y=3\\n'\n");
    KvExprContextExternalTool &context = *tool.context;
    EXPECT_EQ(evaluated(context, runToolExpression(QStringLiteral("../../../tools/t-1.0/t.sh"))),
              QStringLiteral("INT64 0"));
    // In "a=b=c d=e" the first run is "a=b=c"; its last "=" splits it into the name "a=b" and the
    // value "c", to which " d=e" is added. " x=1" starts with a blank and "=z" has no name, so
    // both are skipped. In "q\tr=2" the run ends at the tab before an "=" is seen. The carriage
    // return after w=1 is dropped, and "params:" is not the expected prefix.
    const struct
    {
        const char *name;
        const char *value; // nullptr: not defined
    } cases[] = {
        { "a=b", "c d=e" }, { "a", "again" }, { " x", nullptr }, { "x", nullptr }, { "", nullptr },
        { "q", nullptr },   { "s", "" },      { "u", "1\tv=2" }, { "w", "1" },      { "y", nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = context.lookupIdentifier(exprTypes(), QString::fromUtf8(c.name));
        if (!c.value) {
            EXPECT_FALSE(item);
            continue;
        }
        ASSERT_TRUE(item);
        EXPECT_EQ(describeItem(*item), QStringLiteral("STRING ") + QString::fromUtf8(c.value));
    }
}

TEST(KvExprContextExternalTool, RefusesProgramsOutsideTheLibraryFoldersAndWithoutPermission)
{
    // A root of our own whose tools folder holds a link to a program outside it.
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("libraries/lib-1.0/personalities"));
    QDir(root.path()).mkpath(QStringLiteral("tools/x-1.0"));
    // By its name the link lies inside the tools folder, but its target does not. A check of the
    // path text alone would let it through, so the link has to be resolved before the folders are
    // compared.
    ASSERT_TRUE(QFile::link(QStringLiteral("/bin/sh"), root.filePath(QStringLiteral("tools/x-1.0/link-to-sh"))));
    ToolFixture tool(root.path());
    KvExprContextExternalTool context(QFileInfo(), QDir(root.filePath(QStringLiteral("libraries/lib-1.0/personalities"))),
                                      &tool.environment);
    const QString outside = QStringLiteral("ERROR runTool: The program '%1' is not a file inside the libraries or tools folder");
    const QString missing = QStringLiteral("ERROR runTool: The program '%1' does not exist");
    // The message depends on the place first: a path inside the folders that leads nowhere is
    // reported as missing, while /no/such/program is reported as outside although it does not
    // exist either. The twelve steps up are more than the folder is expected to be deep, and
    // further steps at the file system root stay there. The last case is a folder inside tools,
    // which is refused because it is not a file.
    const struct { QString program; const QString &message; } cases[] = {
        {QStringLiteral("/bin/sh"), outside},
        {QStringLiteral("../../../../../../../../../../../../bin/sh"), outside},
        {QStringLiteral("../../../tools/x-1.0/link-to-sh"), outside},
        {QStringLiteral("../../../tools/x-1.0/missing.sh"), missing},
        {QStringLiteral("../../../tools/missing-1.0/missing.sh"), missing},
        {QStringLiteral("/no/such/program"), outside},
        {QStringLiteral("../../../tools/x-1.0"), outside},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        // If a shell were started after all, these arguments would make it print a param: line and
        // define ran. The lookup that follows therefore proves that nothing was run, which the
        // error text alone would not.
        EXPECT_EQ(evaluated(context, runToolExpression(c.program, QStringLiteral(", \"-c\", \"echo param:ran=1\""))),
                  c.message.arg(c.program));
        EXPECT_FALSE(context.lookupIdentifier(exprTypes(), QStringLiteral("ran")));
    }

    // The program is one that the first test runs with success, so the refusal here comes from the
    // missing permission and not from the path.
    ToolFixture forbidden(toolRoot, false);
    EXPECT_EQ(evaluated(forbidden.context, runToolExpression(misbehaving("params.sh"))),
              QStringLiteral("ERROR runTool: Tool programs are not allowed for this device support library; "
                             "confirm the library to run '%1'. To confirm it, reopen the design and answer Yes when "
                             "asked about the library, or give the library on the command line with --library "
                             "<file>.")
                  .arg(misbehaving("params.sh")));
    EXPECT_FALSE(forbidden.context.lookupIdentifier(exprTypes(), QStringLiteral("count")));
    ToolFixture noLibrary;
    // Without path utilities there are no folders a program could be inside, so the same program
    // is refused as lying outside. The change is made after the context was built, so this also
    // needs the context to look at the environment at call time.
    noLibrary.environment.pathUtils = nullptr;
    EXPECT_EQ(evaluated(noLibrary.context, runToolExpression(misbehaving("params.sh"))),
              QStringLiteral("ERROR runTool: The program '%1' is not a file inside the libraries or tools folder")
                  .arg(misbehaving("params.sh")));
}

TEST(KvExprContextExternalTool, AProgramThatCannotStartIsAnError)
{
    // The script lies in the tools folder and so passes the check of its place; the failure comes
    // from the attempt to start it. The message ends with the system's own text for the error in
    // parentheses.
    ToolFixture tool;
    const QString result = evaluated(tool.context, runToolExpression(misbehaving("notexec.sh")));
    EXPECT_EQ(result, QStringLiteral("ERROR runTool: The program '%1' could not be started: the program is not "
                                     "executable (Permission denied)")
                          .arg(misbehaving("notexec.sh")));
    // The same call repeats the error without trying again.
    EXPECT_EQ(evaluated(tool.context, runToolExpression(misbehaving("notexec.sh"))), result);
}

TEST(KvExprContextExternalTool, TimeoutStopsAndReapsTheProgram)
{
    // 300 ms has to be long enough for the script to print its process id and far shorter than its
    // sleep.
    ToolFixture tool(toolRoot, true, 300);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(evaluated(tool.context, runToolExpression(misbehaving("sleeper.sh"))),
              QStringLiteral("ERROR runTool: The program '%1' did not finish within 300 ms and was stopped (the "
                             "setting \"KvExternalTool/timeoutMs\")")
                  .arg(misbehaving("sleeper.sh")));
    // The program sleeps for a minute: returning well before that shows it was stopped, not waited for.
    EXPECT_LT(clock.elapsed(), 30000);
    // The id was printed before the program was stopped, so output read up to the time bound still
    // has to define names even though the call itself is an ERROR.
    const auto pid = tool.context.lookupIdentifier(exprTypes(), QStringLiteral("pid"));
    ASSERT_TRUE(pid);
    const pid_t id = static_cast<pid_t>(pid->text().toLongLong());
    // Text that is not a number converts to 0, and kill() with id 0 addresses the process group of
    // the test itself, so the check below would look at the wrong processes.
    ASSERT_GT(id, 0);
    errno = 0;
    // Signal 0 sends nothing and just asks whether the process exists. A stopped program that
    // nobody has waited for would still be found as a zombie, so ESRCH shows that it was stopped
    // and also reaped. errno is cleared before the call so that an older value cannot pass for the
    // answer.
    EXPECT_EQ(::kill(id, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

// The message names the program as it stands, even when its name holds a place marker.
TEST(KvExprContextExternalTool, TimeoutMessageNamesTheProgramAsItStands)
{
    // With chained arg() calls the marker in the script name would take the value meant for the
    // next marker, and the time would land in the middle of the name. exec replaces the shell by
    // sleep, so there is a single process to stop.
    KvScriptRoot sleepy(QStringLiteral("sl%1eepy.sh"), "#!/bin/sh\nexec sleep 60\n", 300);
    EXPECT_EQ(evaluated(*sleepy.context, runToolExpression(QStringLiteral("../../../tools/t-1.0/sl%1eepy.sh"))),
              QStringLiteral("ERROR runTool: The program '../../../tools/t-1.0/sl%1eepy.sh' did not finish within 300 "
                             "ms and was stopped (the setting \"KvExternalTool/timeoutMs\")"));
}

// At the time bound everything the program started ends with it: no sleep of a script stays behind as an orphan.
TEST(KvExprContextExternalTool, TimeoutEndsWhatTheProgramStarted)
{
    ToolFixture tool(toolRoot, true, 500);
    EXPECT_EQ(evaluated(tool.context, runToolExpression(misbehaving("grandparent.sh"))),
              QStringLiteral("ERROR runTool: The program '%1' did not finish within 500 ms and was stopped (the "
                             "setting \"KvExternalTool/timeoutMs\")")
                  .arg(misbehaving("grandparent.sh")));
    const auto child = tool.context.lookupIdentifier(exprTypes(), QStringLiteral("child"));
    ASSERT_TRUE(child);
    const pid_t id = static_cast<pid_t>(child->text().toLongLong());
    // This guards the SIGKILL further down: with an id of 0 that signal would go to the process
    // group of the test.
    ASSERT_GT(id, 0);
    // This process was started by the script and not by the test, so its entry can remain for a
    // moment after its death until its new parent collects it. For that reason the test does not
    // ask for ESRCH at once, as the test of the direct child does.
    const bool ended = processEndsSoon(id);
    EXPECT_TRUE(ended);
    // Cleans up after a failed expectation, so that the process is not left running after the
    // test.
    if (!ended)
        ::kill(id, SIGKILL);
}

TEST(KvExprContextExternalTool, OutputBeyondTheCapIsDropped)
{
    ToolFixture tool;
    // Too much output is no failure: the program runs to its end and its exit code is the result.
    // Names from the start of the output are defined, and those printed after the cap are lost.
    EXPECT_EQ(evaluated(tool.context, runToolExpression(misbehaving("chatty.sh"), QStringLiteral(", 0"))),
              QStringLiteral("INT64 0"));
    EXPECT_TRUE(tool.context.lookupIdentifier(exprTypes(), QStringLiteral("first")));
    EXPECT_FALSE(tool.context.lookupIdentifier(exprTypes(), QStringLiteral("last")));

    // Calls the evaluator directly because the kind and the exact length of the text are checked,
    // which the one-line form from evaluated() would mix together.
    const auto failed = KvExprEval::instance().parseAndCacheExpression(
        tool.context, runToolExpression(misbehaving("chatty.sh"), QStringLiteral(", 1")));
    EXPECT_EQ(failed.kind(), KvExprKind::ERROR);
    // The beginning of the error output is kept and the rest is cut. With rows of 17 characters
    // like the two checked below, 16384 is 963 whole rows and 13 characters more, so the cut does
    // not wait for the end of a line.
    EXPECT_EQ(failed.text().size(), 16384);
    EXPECT_TRUE(failed.text().startsWith(QStringLiteral("0123456789abcdef\n0123456789abcdef\n")));
}

TEST(KvExprContextExternalTool, PathFunctions)
{
    ToolFixture tool;
    const QString tools = QDir(toolRoot + QStringLiteral("/tools")).absolutePath();
    const QString libraries = QDir(toolRoot + QStringLiteral("/libraries")).absolutePath();
    // The design folder is made up: the two design functions work on the path text and do not need
    // the file to exist. A folder is found by its name without the version, so "misbehave" gives
    // misbehave-1.0. The fixture has no jre folder, which makes kv_java_home() fail with the same
    // search message, here with the function name in front.
    const struct { const char *expression; QString expected; } cases[] = {
        {"kv_design_path()", QStringLiteral("STRING /work/designs")},
        {"kv_design_file()", QStringLiteral("STRING /work/designs/board.kvdesign")},
        {"kv_codegen_path()", QStringLiteral("STRING /tmp/generated")},
        {"kv_tools_path(\"misbehave\")", QStringLiteral("STRING ") + tools + QStringLiteral("/misbehave-1.0")},
        {"kv_tools_path(\"nothing\")",
         QStringLiteral("ERROR Did not find any content matching 'nothing' under '%1'").arg(tools)},
        {"kv_libs_path()", QStringLiteral("STRING ") + libraries},
        {"kv_libs_path(\"lib\")", QStringLiteral("STRING ") + libraries + QStringLiteral("/lib-1.0")},
        {"kv_libs_file()", QStringLiteral("STRING ") + libraries + QStringLiteral("/devicesupport.xml")},
        {"fileExists(\"/bin/sh\")", QStringLiteral("BOOL true")},
        {"fileExists(\"/no/such/file\")", QStringLiteral("BOOL false")},
        {"kv_java_home()",
         QStringLiteral("ERROR kv_java_home: Did not find any content matching 'jre' under '%1'").arg(tools)},
        // Argument counts.
        {"runTool()", QStringLiteral("ERROR runTool: Expected at least 1 argument")},
        {"kv_design_path(1)", QStringLiteral("ERROR kv_design_path: Expected 0 arguments but got 1")},
        {"kv_design_file(1, 2)", QStringLiteral("ERROR kv_design_file: Expected 0 arguments but got 2")},
        {"kv_codegen_path(1)", QStringLiteral("ERROR kv_codegen_path: Expected 0 arguments but got 1")},
        {"kv_java_home(1)", QStringLiteral("ERROR kv_java_home: Expected 0 arguments but got 1")},
        {"fileExists()", QStringLiteral("ERROR fileExists: Expected 1 argument but got 0")},
        {"kv_tools_path(\"a\", \"b\")", QStringLiteral("ERROR kv_tools_path: Expected 1 argument but got 2")},
        {"kv_libs_path(\"a\", \"b\")", QStringLiteral("ERROR kv_libs_path: Expected 0 or 1 arguments but got 2")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(evaluated(tool.context, c.expression), c.expected);
    }
    // Called directly, the context reports a wrong number of arguments by an exception; the ERROR
    // items in the table above are what the evaluator makes of such a call.
    EXPECT_THROW(tool.context.callFunction(exprTypes(), QStringLiteral("kv_libs_file"),
                                           { KvExprItem(exprTypes().int64Type(), 1) }),
                 orvia::config_toolkit::expressions::KvExprException);
    // A function the context does not know gives an empty result instead of an error, which leaves
    // room for another context, such as KvExprContextIpBlock, to answer it.
    EXPECT_FALSE(tool.context.callFunction(exprTypes(), QStringLiteral("getVersion"), {}));
}

TEST(KvExprContextExternalTool, JavaHomeOutcomes)
{
    // The files hold just the word "marker" and are not made executable here, so their presence
    // under bin decides. Either of the names java and java.exe is enough, whatever the platform.
    const struct { const char *name; std::vector<const char *> files; const char *expected; } cases[] = {
        {"java", {"tools/jre-1.8/bin/java"}, "STRING %1/tools/jre-1.8"},
        {"java.exe only", {"tools/jre-1.8/bin/java.exe"}, "STRING %1/tools/jre-1.8"},
        {"no java", {"tools/jre-1.8/bin/readme"}, "ERROR kv_java_home: Java executable not found in %1/tools/jre-1.8/bin."},
        {"no bin", {"tools/jre-1.8/lib/readme"}, "ERROR kv_java_home: %1/tools/jre-1.8 does not exist"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        // Makes the libraries folder alone; the folders below tools have to come from writeFile.
        QDir(root.path()).mkpath(QStringLiteral("libraries"));
        for (const char *file : c.files)
            writeFile(root.filePath(QString::fromUtf8(file)), "marker");
        ToolFixture tool(root.path());
        EXPECT_EQ(evaluated(tool.context, "kv_java_home()"),
                  QString::fromUtf8(c.expected).arg(QDir(root.path()).absolutePath()));
    }
}

TEST(KvExprContextExternalTool, ExampleToolRunsFromItsLibrary)
{
    const QString root = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport");
    ToolFixture tool(root);
    // This template folder is one level deeper than in the other tests, so the program below is
    // reached with four steps up instead of three.
    KvExprContextExternalTool context(QFileInfo(), QDir(root + QStringLiteral("/libraries/personalities-1.0/personalities/touch")),
                                      &tool.environment);
    EXPECT_EQ(evaluated(context, "kv_java_home()"), QStringLiteral("STRING %1/tools/jre-1.8").arg(root));
    EXPECT_EQ(evaluated(context, "runTool(\"../../../../tools/zedocalc-1.0/zedocalc.sh\", 4, 48000000)"),
              QStringLiteral("INT64 0"));
    // The name exists because of the runTool call before it, so the two expressions have to be
    // evaluated in this order on the same context.
    EXPECT_EQ(evaluated(context, "scanPeriodUs"), QStringLiteral("STRING 83"));
}

// A timeout that is not a positive number keeps the default, so that no tool program is stopped at once or waited
// for without end.
TEST(KvExprContextExternalTool, ATimeoutThatCannotBeUsedKeepsTheDefault)
{
    const QString key = QStringLiteral("KvExternalTool/timeoutMs");
    // The last value is a number but does not fit into a 32-bit int, whose largest value is
    // 2147483647, so it counts as unusable like the text "abc".
    for (const char *setting : { "abc", "0", "-1", "99999999999" }) {
        SCOPED_TRACE(setting);
        orvia::config_toolkit::openSettingsStore()->setValue(key, QString::fromLatin1(setting));
        EXPECT_EQ(KvExprContextExternalTool::timeoutMs(), 30000);
    }
    // The setting is read anew by timeoutMs(), so a usable value takes effect at once, without a
    // new context.
    orvia::config_toolkit::openSettingsStore()->setValue(key, 500);
    EXPECT_EQ(KvExprContextExternalTool::timeoutMs(), 500);
    orvia::config_toolkit::openSettingsStore()->remove(key);
}
