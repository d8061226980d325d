// The drawings program writes each of its files whole or not at all, and says which file it could not write.
#include "tests/common/KvFullDisk.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(KvDrawingsTool, FilesThatCannotBeWrittenWholeAreNamedAndNoneIsLeftShort)
{
    QTemporaryDir out;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    {
        // The program inherits the limit: a file of more than 50000 bytes (a package picture) cannot be written whole.
        orvia::test::KvFileSizeLimit limit(50000);
        program.start(QStringLiteral(KV_BINARY_DIR "/bin/kv_drawings"),
                      { QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices"),
                        out.path() });
    }
    ASSERT_TRUE(program.waitForFinished(60000)) << program.errorString().toStdString();
    EXPECT_EQ(program.exitCode(), 1);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("Unable to write %1: File too large")
                                    .arg(QDir(out.path()).filePath(QStringLiteral("TVK52A-32QFN-package.png")))))
        << errors.toStdString();

    const QStringList written = QDir(out.path()).entryList(QDir::Files);
    EXPECT_FALSE(written.filter(QStringLiteral(".json")).isEmpty());
    for (const QString &name : written) {
        SCOPED_TRACE(name.toStdString());
        const QString path = QDir(out.path()).filePath(name);
        if (name.endsWith(QStringLiteral(".png"))) {
            EXPECT_FALSE(QImage(path).isNull());
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QJsonParseError error;
            QJsonDocument::fromJson(file.readAll(), &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        }
    }
}
