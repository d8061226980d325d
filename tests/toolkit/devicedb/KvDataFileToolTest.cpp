// The data-file program replaces its output only with the whole protected file.
#include "tests/common/KvFullDisk.h"
#include "tests/common/KvTestSupport.h"
#include "toolkit/devicedb/KvDeviceDataFile.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the program on the source into the output, every file write of it failing past the given byte, with the
// signal the system sends then at its default, as under `prlimit --fsize`.
void runDataFileTool(QProcess &program, const QString &source, const QString &output, qint64 failAt)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    orvia::test::KvFileSizeLimit limit(failAt, orvia::test::FileSizeSignal::AtDefault);
    program.start(QStringLiteral(KV_BINARY_DIR "/bin/kv_datafile_tool"), { source, output });
}

} // namespace

TEST(KvDataFileTool, AnOutputThatCannotBeWrittenWholeIsNamedAndKept)
{
    QTemporaryDir folder;
    const QString source = orvia::test::dataPath(QStringLiteral("ipblocks_source.xml"));
    const QString output = folder.filePath(QStringLiteral("ipblocks.kvdata"));
    orvia::test::writeFile(output, "the old output");

    QProcess failing;
    runDataFileTool(failing, source, output, 100);
    ASSERT_TRUE(failing.waitForFinished(30000));
    EXPECT_EQ(failing.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(failing.readAllStandardError()).trimmed().toStdString(),
              QStringLiteral("%1: File too large").arg(output).toStdString());
    EXPECT_EQ(orvia::test::readFile(output), QByteArray("the old output"));

    QProcess working;
    runDataFileTool(working, source, output, 1 << 20);
    ASSERT_TRUE(working.waitForFinished(30000));
    EXPECT_EQ(working.exitCode(), 0) << working.readAllStandardError().toStdString();
    QBuffer written;
    written.setData(orvia::test::readFile(output));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const auto content = orvia::config_toolkit::devicedb::loadDeviceDataFile(written);
    ASSERT_TRUE(content.isSuccess()) << content.message().toStdString();
    EXPECT_EQ(content.value(), orvia::test::readFile(source));
}
