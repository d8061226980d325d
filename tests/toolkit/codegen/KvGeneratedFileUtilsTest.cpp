/*
 * Checks the helpers behind generated files: wrapping comment text, building the header block, and
 * writing files to disk. The layout tests compare exact lines, since the header is assembled from
 * fixed parts plus whichever tool and library lines apply. The disk tests use temporary
 * directories and look at what is left afterwards as well as at the returned error. Their common
 * rule is that a failed write keeps the old content and leaves no extra file, and that a pair of
 * files changes together.
 */
#include "toolkit/codegen/KvGeneratedFileUtils.h"

#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/codegen/KvCodeGenTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw::codegen;

namespace {

// Inserted at a wrap, so the continued line keeps the comment's star prefix.
const QString lineBreak = QStringLiteral("\n* ");

// The first two texts describe the device library and are empty, so only the application line
// appears in headers built from this.
const KvFileHeaderInfo applicationOnly { QString(), QString(), QStringLiteral("Plexa Configurator"),
                                         QStringLiteral("2.0.0.1483") };

QString words(int count, const QString &word)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << word;
    return list.join(QLatin1Char(' '));
}

// Builds a header above a body and returns the lines. The header is put in front of the existing
// text, and the body must follow it after one blank line.
QStringList headerLinesOf(const QString &fileName, const QString &description, const KvFileHeaderInfo &info)
{
    QString text = QStringLiteral("BODY");
    makeFileHeader(text, fileName, description, info);
    EXPECT_TRUE(text.endsWith(QStringLiteral("*/\n\nBODY")));
    return text.split(QLatin1Char('\n'));
}

} // namespace

TEST(KvGeneratedFileUtils, WrapsCommentText)
{
    const QString sentence
        = QStringLiteral("Contains warnings and errors that occurred while generating code for the design.");
    // Guards the example: the text has to be longer than the limit of 75 for a wrap to be expected
    // at all.
    ASSERT_EQ(sentence.size(), 80);
    // The last word does not fit, so the break replaces the blank before it and the first line
    // ends after 72 characters.
    EXPECT_EQ(wrapCommentText(sentence, 75, lineBreak),
              QStringLiteral("Contains warnings and errors that occurred while generating code for the\n* design."));

    const QString sixes = words(40, QStringLiteral("abcdef"));
    const QStringList lines = wrapCommentText(sixes, 75, lineBreak).split(QLatin1Char('\n'));
    // Ten six-letter words with nine blanks take 69 characters. An eleventh would end at 76 with
    // another blank to follow, and it is expected on the next line, so 40 words make four lines.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(0), words(10, QStringLiteral("abcdef")));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(lines.at(i), QStringLiteral("* ") + words(10, QStringLiteral("abcdef")));

    // The edge of the limit at the end of the text: 70 + 1 + 5 = 76 characters still stay on one
    // line, while one more letter moves the last word down.
    const QString fits = QString(70, QLatin1Char('a')) + QStringLiteral(" bbbbb");
    ASSERT_EQ(fits.size(), 76);
    EXPECT_EQ(wrapCommentText(fits, 75, lineBreak), fits);
    const QString tooLong = fits + QLatin1Char('b');
    EXPECT_EQ(wrapCommentText(tooLong, 75, lineBreak),
              QString(70, QLatin1Char('a')) + lineBreak + QStringLiteral("bbbbbb"));

    // A line break in the input restarts the count. The second line has 63 characters and stays
    // whole, though the text as a whole is well past the limit, and the existing break gets no
    // star prefix.
    const QString restarted
        = QString(60, QLatin1Char('a')) + QLatin1Char('\n') + QString(60, QLatin1Char('b')) + QStringLiteral(" cc");
    EXPECT_EQ(wrapCommentText(restarted, 75, lineBreak), restarted);

    // A word without blanks is left too long, since splitting it would damage names and paths.
    const QString oneWord = QString(100, QLatin1Char('x'));
    EXPECT_EQ(wrapCommentText(oneWord, 75, lineBreak), oneWord);
}

TEST(KvGeneratedFileUtils, HeaderLinesNeedBothTexts)
{
    // A line appears only when both its name or path and its version are set; the third and fourth
    // cases each lack one half of both pairs and give nothing. The application line comes first
    // although the library texts come first in the structure.
    const struct
    {
        KvFileHeaderInfo info;
        const char *lines;
    } cases[] = {
        { applicationOnly, "* Plexa Configurator: 2.0.0.1483\n" },
        { { QStringLiteral("../libs"), QStringLiteral("1.2"), QStringLiteral("Tool"), QStringLiteral("3") },
          "* Tool: 3\n* Device Support Library (../libs): 1.2\n" },
        { { QStringLiteral("../libs"), QString(), QStringLiteral("Tool"), QString() }, "" },
        { { QString(), QStringLiteral("1.2"), QString(), QStringLiteral("3") }, "" },
        { {}, "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(c.info.headerLines(QStringLiteral("* ")), QString::fromUtf8(c.lines));
    }
}

TEST(KvGeneratedFileUtils, FileHeaderLayout)
{
    const QStringList lines = headerLinesOf(QStringLiteral("kvcfg_notices.h"),
                                            QStringLiteral("Contains warnings and errors that occurred while "
                                                           "generating code for the design."),
                                            applicationOnly);
    // The frame is 80 characters wide: a slash and 79 stars at the top, 80 stars at the inner
    // rule. The description is wrapped on the way in, so one sentence takes two lines.
    const QStringList top = {
        QStringLiteral("/") + QString(79, QLatin1Char('*')),
        QStringLiteral("* File Name: kvcfg_notices.h"),
        QStringLiteral("*"),
        QStringLiteral("* Description:"),
        QStringLiteral("* Contains warnings and errors that occurred while generating code for the"),
        QStringLiteral("* design."),
        QStringLiteral("* This file was automatically generated and should not be modified."),
        QStringLiteral("* Plexa Configurator: 2.0.0.1483"),
        QStringLiteral("*"),
        QString(80, QLatin1Char('*')),
    };
    // Ten lines above, 14 of notice, then the closing rule, a blank line and the body make 27.
    // Fatal on mismatch because the lines below are read by index.
    ASSERT_EQ(lines.size(), top.size() + 14 + 3);
    EXPECT_EQ(lines.mid(0, top.size()), top);
    const QStringList notice = lines.mid(top.size(), 14);
    EXPECT_TRUE(notice.first().contains(QStringLiteral("2017-2019")));
    // A notice line without a leading star would break the look of the comment block.
    for (const QString &line : notice)
        EXPECT_TRUE(line.startsWith(QLatin1Char('*'))) << line.toStdString();
    EXPECT_EQ(lines.at(top.size() + 14), QString(80, QLatin1Char('*')) + QLatin1Char('/'));
    EXPECT_EQ(lines.at(top.size() + 15), QString());
    EXPECT_EQ(lines.last(), QStringLiteral("BODY"));

    // With no tool or library texts, the plain star line follows the fixed sentence directly, with
    // no gap where the optional lines would be.
    const QStringList bare = headerLinesOf(QStringLiteral("x.h"), QStringLiteral("d"), {});
    EXPECT_EQ(bare.at(5), QStringLiteral("* This file was automatically generated and should not be modified."));
    EXPECT_EQ(bare.at(6), QStringLiteral("*"));
}

TEST(KvGeneratedFileUtils, PlaceholdersInSubstitutedTextsStay)
{
    // Chained QString::arg calls would also replace markers inside texts already inserted. Each
    // text here carries a marker of its own, and all of them must come out unchanged.
    const KvFileHeaderInfo info { QStringLiteral("%5"), QStringLiteral("%4"), QStringLiteral("App %1"),
                                  QStringLiteral("%6") };
    const QStringList lines = headerLinesOf(QStringLiteral("odd%2name.h"), QStringLiteral("uses %3 here"), info);
    EXPECT_EQ(lines.at(1), QStringLiteral("* File Name: odd%2name.h"));
    EXPECT_EQ(lines.at(4), QStringLiteral("* uses %3 here"));
    EXPECT_EQ(lines.at(6), QStringLiteral("* App %1: %6"));
    EXPECT_EQ(lines.at(7), QStringLiteral("* Device Support Library (%5): %4"));
}

TEST(KvGeneratedFileUtils, WritesTheTimestampFile)
{
    QTemporaryDir dir;
    // Two directory levels are missing, and the path has a blank and a letter outside ASCII, so
    // the writer must create the whole path and handle its encoding.
    const QString output = dir.filePath(QStringLiteral("Generated Sourcé/deeper"));
    const KvFileHeaderInfo info { QString(), QString(), QStringLiteral("Plexa Konfigurätor"),
                                  QStringLiteral("2.0.0.1483") };
    const KvError result = writeTimestampFile(output, info, QStringLiteral("kvcfg_plexa"));
    ASSERT_EQ(result.code, 0) << result.message().toStdString();
    EXPECT_EQ(result, KvError::success());

    const QString path = QDir(output).filePath(QStringLiteral("kvcfg_plexa.timestamp"));
    // A header made over an empty body is the whole expected file; the sentinel has no other
    // content.
    QString expected;
    makeFileHeader(expected, QStringLiteral("kvcfg_plexa.timestamp"),
                   QStringLiteral("Sentinel file for determining if generated source is up to date."), info);
    EXPECT_EQ(orvia::test::readFile(path), expected.toUtf8());
    // The umlaut must be stored as its two UTF-8 bytes, whatever the system's encoding is.
    EXPECT_TRUE(orvia::test::readFile(path).contains("* Plexa Konfigur\xc3\xa4tor: 2.0.0.1483\n"));
    EXPECT_TRUE(orvia::test::readFile(path).startsWith("/****"));
    // Hidden files are listed too, so a leftover temporary file would show.
    EXPECT_EQ(QDir(output).entryList(QDir::Files | QDir::Hidden),
              QStringList({ QStringLiteral("kvcfg_plexa.timestamp") }));
}

TEST(KvGeneratedFileUtils, RewritesTheTimestampEveryTime)
{
    QTemporaryDir dir;
    ASSERT_EQ(writeTimestampFile(dir.path(), applicationOnly, QStringLiteral("kvcfg")).code, 0);
    const QString path = dir.filePath(QStringLiteral("kvcfg.timestamp"));
    const QByteArray content = orvia::test::readFile(path);

    // The file's age is what matters to a sentinel, so an identical text must still be written
    // again. Moving the time back two days shows this without waiting: after the rewrite it must
    // be later than one day ago.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-2);
    {
        QFile file(path);
        // Opened for reading and writing because setting the time needs an open file and this mode
        // does not truncate it. The block closes it before the next write.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(writeTimestampFile(dir.path(), applicationOnly, QStringLiteral("kvcfg")).code, 0);
    EXPECT_GT(QFileInfo(path).lastModified(), old.addDays(1));
    EXPECT_EQ(orvia::test::readFile(path), content);

    // Different content must be replaced completely, with nothing of the old text left.
    orvia::test::writeFile(path, "stale");
    ASSERT_EQ(writeTimestampFile(dir.path(), applicationOnly, QStringLiteral("kvcfg")).code, 0);
    EXPECT_EQ(orvia::test::readFile(path), content);
}

TEST(KvGeneratedFileUtils, ReportsWhatCannotBeWritten)
{
    QTemporaryDir dir;
    // A plain file where a directory is needed makes creation fail, both below it and at its own
    // path.
    const QString blocker = dir.filePath(QStringLiteral("plain-file"));
    orvia::test::writeFile(blocker, "x");

    const KvError noDirectory
        = writeTimestampFile(blocker + QStringLiteral("/sub"), applicationOnly, QStringLiteral("kvcfg"));
    EXPECT_EQ(noDirectory.code, -1);
    EXPECT_EQ(noDirectory.message(), QStringLiteral("Unable to create directory."));
    EXPECT_EQ(createOutputDirectory(blocker).message(), QStringLiteral("Unable to create directory."));
    // A directory that already exists counts as success, so repeated runs into the same folder
    // work.
    EXPECT_EQ(createOutputDirectory(dir.path()).code, 0);

    // A directory at the sentinel's own path makes the write fail without relying on file
    // permissions, and it must still be there afterwards.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("kvcfg.timestamp")));
    const KvError noFile = writeTimestampFile(dir.path(), applicationOnly, QStringLiteral("kvcfg"));
    EXPECT_EQ(noFile.code, -1);
    EXPECT_FALSE(noFile.message().isEmpty());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("kvcfg.timestamp"))).isDir());
}

// A disk that fills up at a chosen byte of the new text: the write fails naming the file and the system's reason,
// and the old file stays byte for byte (no short or empty file, no temporary file left behind).
TEST(KvGeneratedFileUtils, AWriteThatFailsAtAChosenByteKeepsTheOldFile)
{
    // 16 bytes repeated 200 times make 3200. The text has to exceed the largest limit below, 1000,
    // or the write would succeed.
    const QString newText = QStringLiteral("#define PINS 1U\n").repeated(200);
    // Puts both writers behind one signature, so the same checks run for a plain generated file
    // and for the sentinel.
    const struct
    {
        const char *name;
        QString fileName;
        std::function<KvError(const QString &directory)> write;
    } writers[] = {
        { "generated file", QStringLiteral("kvcfg_pins.h"),
          [&](const QString &directory) {
              return writeUtf8File(QDir(directory).filePath(QStringLiteral("kvcfg_pins.h")), newText).error();
          } },
        { "sentinel", QStringLiteral("kvcfg.timestamp"),
          [](const QString &directory) {
              return writeTimestampFile(directory, applicationOnly, QStringLiteral("kvcfg"));
          } },
    };
    const QByteArray old("old content of the previous run\n");
    for (const auto &writer : writers) {
        // Covers a failure before the first byte, after one byte, and further into the text.
        for (const unsigned long limit : { 0ul, 1ul, 100ul, 1000ul }) {
            SCOPED_TRACE(testing::Message() << writer.name << " failing at byte " << limit);
            // A new directory per run, so that a file left by one limit cannot be blamed on the
            // next.
            QTemporaryDir dir;
            const QString path = dir.filePath(writer.fileName);
            orvia::test::writeFile(path, old);
            KvError result;
            {
                // The limit lives in this block only; the checks after it run without it.
                orvia::test::KvFileSizeLimit full(limit);
                result = writer.write(dir.path());
            }
            EXPECT_TRUE(result.isFailure());
            // The message shows the path with the platform's own separators, so the expected text
            // is converted as well.
            EXPECT_TRUE(result.message().contains(QDir::toNativeSeparators(path))) << result.message().toStdString();
            EXPECT_TRUE(result.message().contains(QStringLiteral("File too large"))) << result.message().toStdString();
            EXPECT_EQ(orvia::test::readFile(path), old);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { writer.fileName });
        }
    }
}

// The files of a pair are replaced together: when the second cannot be written, the first keeps its old text.
TEST(KvGeneratedFileUtils, APairIsWrittenWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("kvcfg_x.c"));
    const QString second = dir.filePath(QStringLiteral("kvcfg_x.h"));
    orvia::test::writeFile(first, "old source\n");
    orvia::test::writeFile(second, "old header\n");
    // 13 bytes repeated 100 times make 1300, over the limit of 200, while the 11 bytes of the new
    // source fit. Only the second file can fail, which would expose a writer that replaces the
    // first before the second is complete.
    const QString bigHeader = QStringLiteral("#define X 1U\n").repeated(100);
    // Needs a starting value because it is assigned inside the block that holds the limit.
    KvResultOrError<bool> result = KvError::success();
    {
        orvia::test::KvFileSizeLimit full(200);
        result = writeUtf8Files({ { first, QStringLiteral("new source\n") }, { second, bigHeader } });
    }
    ASSERT_TRUE(result.isFailure());
    EXPECT_TRUE(result.message().contains(QDir::toNativeSeparators(second))) << result.message().toStdString();
    EXPECT_EQ(orvia::test::readFile(first), QByteArray("old source\n"));
    EXPECT_EQ(orvia::test::readFile(second), QByteArray("old header\n"));

    // The same call without the limit succeeds, which shows that the limit caused the failure
    // above. The value true reports that something was changed.
    const auto written = writeUtf8Files({ { first, QStringLiteral("new source\n") }, { second, bigHeader } });
    ASSERT_TRUE(written.isSuccess()) << written.message().toStdString();
    EXPECT_TRUE(written.value());
    EXPECT_EQ(orvia::test::readFile(first), QByteArray("new source\n"));
    EXPECT_EQ(orvia::test::readFile(second), bigHeader.toUtf8());
    const auto unchanged = writeUtf8Files({ { first, QStringLiteral("new source\n") }, { second, bigHeader } });
    ASSERT_TRUE(unchanged.isSuccess());
    // Writing the same texts again succeeds but reports false, so a caller can tell an unchanged
    // pair from a rewritten one.
    EXPECT_FALSE(unchanged.value());
}
