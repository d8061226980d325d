// The test main holds every test to what its CTest entry declares: a test that starts a process fails when its entry
// declares no program runs. Tried on the tests of a sample program, run under the declarations an entry may give.
#include "tests/common/KvTestDeclaration.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

using orvia::test::KvTestDeclaration;

// The environment of this process without the declaration its own entry gave it, with the given variables.
QProcessEnvironment undeclaredEnvironment(const QStringList &variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("KV_TEST_PROGRAM_RUNS"));
    environment.remove(QStringLiteral("KV_TEST_PROCESSORS"));
    for (const QString &variable : variables)
        environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    return environment;
}

} // namespace

TEST(KvDeclaredRunsCheck, FailsATestThatStartsAProcessWithoutDeclaringRuns)
{
    const struct
    {
        const char *test;
        QStringList declaration;
        int exitCode;
    } cases[] = {
        { "StartsAProcess", { QStringLiteral("KV_TEST_PROGRAM_RUNS=0") }, 1 },
        { "StartsAProcess", { QStringLiteral("KV_TEST_PROGRAM_RUNS=0"), QStringLiteral("KV_TEST_PROCESSORS=4") }, 1 },
        { "StartsAProcess", { QStringLiteral("KV_TEST_PROGRAM_RUNS=1 quick") }, 0 },
        // Run by hand, with no entry to declare anything.
        { "StartsAProcess", {}, 0 },
        { "StartsNothing", { QStringLiteral("KV_TEST_PROGRAM_RUNS=0") }, 0 },
        { "StartsAProcessAndIsSkipped", { QStringLiteral("KV_TEST_PROGRAM_RUNS=0") }, 0 },
    };
    for (const auto &c : cases) {
        const QString test = QStringLiteral("KvDeclaredRunsSample.") + QLatin1String(c.test);
        SCOPED_TRACE(test.toStdString() + " with " + c.declaration.join(QLatin1Char(' ')).toStdString());
        QProcess sample;
        sample.setProcessEnvironment(undeclaredEnvironment(c.declaration));
        sample.setProcessChannelMode(QProcess::MergedChannels);
        sample.start(QStringLiteral(KV_DECLARED_RUNS_SAMPLE), { QStringLiteral("--gtest_filter=") + test });
        ASSERT_TRUE(sample.waitForFinished(60000));
        const QString output = QString::fromUtf8(sample.readAll());
        EXPECT_EQ(sample.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(sample.exitCode(), c.exitCode) << output.toStdString();
        EXPECT_EQ(output.contains(test
                                  + QStringLiteral(" starts a process, but its CTest entry declares no program "
                                                   "runs: declare what it runs with kv_test_runs")),
                  c.exitCode != 0)
            << output.toStdString();
    }
}

// What an entry's variables declare: the runs by kind and the processors, or a declaration that is not well formed.
TEST(KvTestDeclaration, ReadsTheRunsByKindAndTheProcessors)
{
    const struct
    {
        QStringList variables;
        bool declared;
        bool wellFormed;
        int runs;
        int traced;
        int processors;
    } cases[] = {
        { {}, false, false, 0, 0, 1 },
        { { QStringLiteral("KV_TEST_PROGRAM_RUNS=0") }, true, true, 0, 0, 1 },
        { { QStringLiteral("KV_TEST_PROGRAM_RUNS=3 quick 20 traced"), QStringLiteral("KV_TEST_PROCESSORS=4") },
          true,
          true,
          23,
          20,
          4 },
        { { QStringLiteral("KV_TEST_PROGRAM_RUNS=20 traced") }, true, true, 20, 20, 1 },
        { { QStringLiteral("KV_TEST_PROGRAM_RUNS=") }, true, false, 0, 0, 1 },
        { { QStringLiteral("KV_TEST_PROGRAM_RUNS=3") }, true, false, 0, 0, 1 },
        { { QStringLiteral("KV_TEST_PROGRAM_RUNS=quick 3") }, true, false, 0, 0, 1 },
        { { QStringLiteral("KV_TEST_PROGRAM_RUNS=0 quick") }, true, false, 0, 0, 1 },
        { { QStringLiteral("KV_TEST_PROGRAM_RUNS=2 quick 1 quick") }, true, false, 2, 0, 1 },
        { { QStringLiteral("KV_TEST_PROGRAM_RUNS=1 quick"), QStringLiteral("KV_TEST_PROCESSORS=0") },
          true,
          false,
          1,
          0,
          1 },
        { { QStringLiteral("KV_TEST_PROCESSORS=4") }, false, false, 0, 0, 4 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.variables.join(QLatin1Char(' ')).toStdString());
        const KvTestDeclaration declaration = KvTestDeclaration::fromVariables(c.variables);
        EXPECT_EQ(declaration.isDeclared(), c.declared);
        EXPECT_EQ(declaration.isWellFormed(), c.wellFormed);
        if (c.wellFormed) {
            EXPECT_EQ(declaration.runs(), c.runs);
            EXPECT_EQ(declaration.runsByKind().value(QStringLiteral("traced")), c.traced);
        }
        EXPECT_EQ(declaration.processors(), c.processors);
    }
}
