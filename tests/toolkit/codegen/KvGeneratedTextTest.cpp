/*
 * Covers the helpers that shape generated text and the writers that put it on disk. The wrap
 * helpers change the string they are given, and the tests compare the exact result, blank lines
 * included. The file tests work in a temporary folder and look at the returned flag, the
 * modification time and the log. Together they pin one rule: text equal to the file's content,
 * line endings aside, causes no write and no log line.
 */
#include "toolkit/codegen/KvGeneratedFileUtils.h"

#include "tests/common/KvInfoLogCapture.h"
#include "tests/common/KvTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw::codegen;

namespace {

struct WrapIfCase
{
    QString text;
    QString condition;
    QString expected;
};

class WrapIfTest : public ::testing::TestWithParam<WrapIfCase>
{
};

TEST_P(WrapIfTest, IndentsNonEmptyLinesInsideTheCondition)
{
    QString text = GetParam().text;
    wrapIf(text, GetParam().condition);
    EXPECT_EQ(text, GetParam().expected);
}

// Inside a condition the blank line is dropped and the others get a tab, while an empty condition
// leaves the text untouched, blank line included. The text without a final newline gets one, as
// #endif has to start its own line.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapIfTest,
    ::testing::Values(WrapIfCase { "a\n\nb\n", "FOO", "#if FOO\n\ta\n\tb\n#endif //FOO\n" },
                      WrapIfCase { "a\n\nb\n", "", "a\n\nb\n" },
                      WrapIfCase { "x = 1;", "(A > 1)", "#if (A > 1)\n\tx = 1;\n#endif //(A > 1)\n" }));

TEST(KvGeneratedText, ExternCAndIncludeGuard)
{
    QString text = QStringLiteral("int a;\n");
    // Both the opening and the closing brace need their own __cplusplus test, because a C compiler
    // does not accept extern "C".
    wrapExternC(text);
    EXPECT_EQ(text,
              QStringLiteral("#if defined(__cplusplus)\nextern \"C\" {\n#endif\n\nint a;\n\n#if defined(__cplusplus)\n"
                             "}\n#endif\n\n"));

    const struct
    {
        QString baseName;
        // The base name in upper case with other characters turned into underscores. "1st-group"
        // also gets a leading underscore, since a macro name cannot start with a digit.
        QString stem;
    } guards[] = { { "kvcfg_pins", "KVCFG_PINS" }, { "1st-group", "_1ST_GROUP" }, { "kvcfg", "KVCFG" } };
    for (const auto &guard : guards) {
        QString body = QStringLiteral("X\n");
        wrapIncludeGuard(body, guard.baseName);
        // arg() replaces each %1 in the text, so one stem fills all three places.
        EXPECT_EQ(body, QStringLiteral("#if !defined(%1_H)\n#define %1_H\n\nX\n\n#endif /* %1_H */\n").arg(guard.stem))
            << guard.baseName.toStdString();
    }
}

TEST(KvGeneratedText, CStringContentNeverEndsTheString)
{
    const struct
    {
        QString text;
        QString expected;
    } cases[] = {
        { "plain text (owner)", "plain text (owner)" },
        { "say \"hi\"", "say \\\"hi\\\"" },
        { "C:\\path\\", "C:\\\\path\\\\" },
        { "two\nlines\ttab", "two\\nlines\\ttab" },
        { "bell\a", "bell\\007" },
        { "what?\?/", "what\\?\\?/" },
        { "*/ end of comment", "*/ end of comment" },
    };
    for (const auto &test : cases)
        EXPECT_EQ(toCStringContent(test.text), test.expected) << test.text.toStdString();
}

TEST(KvGeneratedText, GeneratedFileNamesStayInTheFolder)
{
    devicedb::KvHwBlockProfile profile;
    profile.fileName = QStringLiteral("pins");
    EXPECT_EQ(generatedFileName(profile), QStringLiteral("kvcfg_pins"));

    for (const QString good : { "pins", "routing", "clock-1.v2" })
        EXPECT_TRUE(checkGeneratedFileName(good).isSuccess()) << good.toStdString();
    // Both kinds of slash are refused on each platform, and so is the colon, which can follow a
    // drive letter on Windows.
    for (const QString bad : { "", "../evil", "a/b", "a\\b", "..", "x\ny", "C:evil" }) {
        const KvError error = checkGeneratedFileName(bad);
        EXPECT_TRUE(error.isFailure()) << bad.toStdString();
    }
    // The message quotes the refused name, so the user can find it in the data.
    EXPECT_TRUE(checkGeneratedFileName(QStringLiteral("../evil")).message().contains(QStringLiteral("../evil")));
}

TEST(KvGeneratedText, WritesOnlyWhatChanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.h"));

    // The value tells whether the file was written. Empty text for a file that does not exist is a
    // success with false, and no empty file appears.
    const KvResultOrError<bool> empty = writeUtf8File(path, QString());
    ASSERT_TRUE(empty.isSuccess());
    EXPECT_FALSE(empty.value());
    EXPECT_FALSE(QFileInfo::exists(path));

    orvia::test::writeFile(path, "line one\r\nline two\r\n");
    // An hour in the past makes a rewrite visible even where file times are coarse.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-3600);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(before, QFileDevice::FileModificationTime));
    file.close();
    // The file on disk has CRLF and the text LF, and they still count as equal.
    const KvResultOrError<bool> same = writeUtf8File(path, QStringLiteral("line one\nline two\n"));
    ASSERT_TRUE(same.isSuccess());
    EXPECT_FALSE(same.value());
    EXPECT_EQ(QFileInfo(path).lastModified(), before);

    const KvResultOrError<bool> changed = writeUtf8File(path, QStringLiteral("\u00e9t\u00e9\n"));
    ASSERT_TRUE(changed.isSuccess());
    EXPECT_TRUE(changed.value());
    // Removing the carriage returns lets the check hold with either line ending, while the
    // accented letters show that the bytes are UTF-8.
    EXPECT_EQ(QString::fromUtf8(orvia::test::readFile(path)).remove(QLatin1Char('\r')), QStringLiteral("\u00e9t\u00e9\n"));
}

// A run names each file it writes, in one plain line, and nothing for a file it leaves as it was.
TEST(KvGeneratedText, LogsEachFileWrittenAndNoneLeftAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.h"));
    const QString failing = dir.filePath(QStringLiteral("missing/a.h"));
    orvia::test::KvInfoLogCapture log;

    ASSERT_TRUE(writeUtf8File(path, QStringLiteral("x\n")).isSuccess());
    // The same text again succeeds but logs nothing.
    ASSERT_TRUE(writeUtf8File(path, QStringLiteral("x\n")).isSuccess());
    ASSERT_TRUE(writeUtf8File(failing, QStringLiteral("x\n")).isFailure());
    ASSERT_TRUE(writeTimestampFile(dir.path(), KvFileHeaderInfo(), QStringLiteral("kvcfg")).isSuccess());
    // Four calls leave two lines: the repeated write and the failed one are absent, and the
    // timestamp file is logged like the others.
    EXPECT_EQ(log.lines(), QStringList({ QStringLiteral("Successfully saved file %1.").arg(path),
                                         QStringLiteral("Successfully saved file %1.")
                                             .arg(dir.filePath(QStringLiteral("kvcfg.timestamp"))) }));
}

TEST(KvGeneratedText, ReportsAFailedWrite)
{
    QTemporaryDir dir;
    // The missing folders are not created, and the error names the file.
    const QString path = dir.filePath(QStringLiteral("missing/folder/a.h"));
    const KvResultOrError<bool> written = writeUtf8File(path, QStringLiteral("x"));
    EXPECT_TRUE(written.isFailure());
    EXPECT_TRUE(written.message().contains(QStringLiteral("a.h")));
}

} // namespace
