// The user guide's renderer replaces its PDF only with a whole one that is on the disk: a flush to the disk that
// fails ends it with exit 1, naming the file and the system's reason, and leaves the old PDF, or none.
#include "tests/common/KvSystemCallTrace.h"
#include "tests/common/KvTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using orvia::test::KvSystemCallTrace;

TEST(KvDocRenderer, AFailedFlushToTheDiskFailsTheRender)
{
    if (!KvSystemCallTrace::available())
        GTEST_SKIP() << "strace cannot trace here";
    const QByteArray old = "the old guide";
    const struct
    {
        const char *inject;
        bool existed;
        const char *message; // empty: the render succeeds
        QByteArray content; // what the PDF holds afterwards; empty: no file, "%PDF": a new PDF
    } cases[] = {
        { "", true, "", "%PDF" },
        { "fdatasync:error=EIO", true, "Input/output error", old },
        { "fdatasync:error=EIO", false, "Input/output error", "" },
        { "fsync:error=EIO", false, "Input/output error", "" },
        { "fsync:error=EIO", true, "Input/output error", "%PDF" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.inject << (c.existed ? ", old PDF" : ", new PDF"));
        QTemporaryDir folder;
        const QString html = folder.filePath(QStringLiteral("guide.html"));
        orvia::test::writeFile(html,
                               "<html><head><title>Guide</title></head><body><p>Open a design.</p></body></html>");
        const QString pdf = QFileInfo(folder.path()).canonicalFilePath() + QStringLiteral("/guide.pdf");
        if (c.existed)
            orvia::test::writeFile(pdf, old);
        const auto run = KvSystemCallTrace::run({ QStringLiteral(KV_DOC_RENDERER), html, pdf },
                                                QStringLiteral("fdatasync,fsync"), QString::fromUtf8(c.inject),
                                                QProcessEnvironment::systemEnvironment(), folder.path(), 60000);
        ASSERT_TRUE(run.finished);
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(run.exitCode, message.isEmpty() ? 0 : 1) << run.err.toStdString();
        if (!message.isEmpty()) {
            EXPECT_TRUE(run.err.contains(QStringLiteral("cannot write '%1': %2").arg(pdf, message)))
                << run.err.toStdString();
        }
        EXPECT_EQ(QFileInfo::exists(pdf), !c.content.isEmpty());
        EXPECT_TRUE(orvia::test::readFile(pdf).startsWith(c.content)) << orvia::test::readFile(pdf).left(20).data();
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), QFileInfo::exists(pdf) ? 2 : 1);
    }
}
