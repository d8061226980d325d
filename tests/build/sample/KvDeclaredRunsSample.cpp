// The sample test program of KvDeclaredRunsCheckTest: tests that start a process or none, run under the
// declarations that test gives them.
#include <QProcess>

#include <gtest/gtest.h>

namespace {

void startAProcess()
{
    QProcess process;
    process.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(process.waitForFinished(60000));
}

} // namespace

TEST(KvDeclaredRunsSample, StartsAProcess)
{
    startAProcess();
}

TEST(KvDeclaredRunsSample, StartsNothing) { }

TEST(KvDeclaredRunsSample, StartsAProcessAndIsSkipped)
{
    startAProcess();
    GTEST_SKIP() << "as a test skipped where its programs cannot run";
}
