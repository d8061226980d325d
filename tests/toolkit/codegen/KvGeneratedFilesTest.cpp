/*
 * Checks the wrapper pair kvcfg.h and kvcfg.c and the notices header, mostly by comparing the
 * written body with a literal text and at the end by compiling it. A KvGeneratedFiles record is
 * the state the writers share: the wrapper writers take the output folder, the header list and the
 * init function names from it, and a successful writer adds its own file to it. A test therefore
 * sets the folder first, then fills the record by hand or through writeNoticesFile, and writes the
 * wrapper last.
 */
#include "toolkit/codegen/KvGeneratedFiles.h"
#include "toolkit/codegen/KvNoticesFile.h"

#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/codegen/KvCCompiler.h"
#include "tests/toolkit/codegen/KvCodeGenTestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw::codegen;
using orvia::config_toolkit::personalities::KvDesignNotice;

namespace {


// In these tests severity 0 comes out as #error and 1 as #warning, while a notice of severity 2,
// or one with rootCause false, adds no line.
KvDesignNotice notice(int severity, const QString &message, const QString &owner, bool rootCause = true)
{
    KvDesignNotice result;
    result.severity = severity;
    result.message = message;
    result.ownerPathDisplay = owner;
    result.isRootCause = rootCause;
    return result;
}

class KvGeneratedFilesTest : public ::testing::Test
{
protected:
    // The folder must be set before a wrapper writer runs, because that writer places its file
    // under files.outputDirectory.
    void SetUp() override { files.outputDirectory = QDir(dir.path()); }
    QString path(const QString &name) const { return dir.filePath(name); }

    // Deleted with its contents when the fixture is destroyed, so each test starts from an empty
    // folder.
    QTemporaryDir dir;
    KvGeneratedFiles files;
    KvFileHeaderInfo info { QString(), QString(), QStringLiteral("Plexa Configurator"), QStringLiteral("2.0.0.1483") };
};

TEST_F(KvGeneratedFilesTest, WrapperPairIncludesHeadersAndCallsInitFunctions)
{
    files.addFile(QFileInfo(path(QStringLiteral("kvcfg_notices.h"))));
    files.addFile(QFileInfo(path(QStringLiteral("kvcfg_pins.c"))));
    files.addFile(QFileInfo(path(QStringLiteral("kvcfg_pins.h"))));
    // The suffix test is case-sensitive: this file is kept in files.files but does not reach
    // headerPaths, so the wrapper has no include for it.
    files.addFile(QFileInfo(path(QStringLiteral("upper.H"))));
    files.addInitFunction(QStringLiteral("init_kvcfg_pins"));
    files.addInitFunction(QStringLiteral("init_kvcfg_clocks"));
    ASSERT_TRUE(writeWrapperHeader(files, info).isSuccess());
    ASSERT_TRUE(writeWrapperSource(files, info).isSuccess());

    // The include lines follow the order in which the headers were added, and kvcfg_pins.c gets
    // none.
    EXPECT_EQ(orvia::test::generatedBodyOf(path(QStringLiteral("kvcfg.h"))),
              QStringLiteral("#if !defined(KVCFG_H)\n#define KVCFG_H\n\n"
                             "#if defined(__cplusplus)\nextern \"C\" {\n#endif\n\n"
                             "#include \"kvcfg_notices.h\"\n#include \"kvcfg_pins.h\"\n"
                             "\nvoid init_kvcfg_all(void);\n\n"
                             "\n#if defined(__cplusplus)\n}\n#endif\n\n"
                             "\n#endif /* KVCFG_H */\n"));
    // The calls keep the order of addInitFunction, which lets an earlier group set up what a later
    // one needs.
    EXPECT_EQ(orvia::test::generatedBodyOf(path(QStringLiteral("kvcfg.c"))),
              QStringLiteral("#include \"kvcfg.h\"\n\nvoid init_kvcfg_all(void)\n{\n"
                             "\tinit_kvcfg_pins();\n\tinit_kvcfg_clocks();\n}\n"));
    // kvcfg.h has the .h suffix too but stays out of this list, so the wrapper header does not
    // include itself.
    EXPECT_EQ(files.headerPaths, (std::vector<QString> { "kvcfg_notices.h", "kvcfg_pins.h" }));
    // Four files were added by hand and the two writers add one each, 4 + 2 = 6. The ASSERT stops
    // the test before indexes 4 and 5 could run past the end.
    ASSERT_EQ(files.files.size(), 6u);
    EXPECT_EQ(files.files[4].fileName(), QStringLiteral("kvcfg.h"));
    EXPECT_EQ(files.files[5].fileName(), QStringLiteral("kvcfg.c"));
}

TEST_F(KvGeneratedFilesTest, WrapperWithoutInitFunctionsHasAnEmptyBody)
{
    ASSERT_TRUE(writeWrapperSource(files, info).isSuccess());
    // The function is defined even with nothing to call, so firmware that calls init_kvcfg_all()
    // still links.
    EXPECT_TRUE(orvia::test::generatedBodyOf(path(QStringLiteral("kvcfg.c"))).endsWith(QStringLiteral("void init_kvcfg_all(void)\n{\n}\n")));
}

TEST_F(KvGeneratedFilesTest, WrapperWriteFailureIsReported)
{
    // Neither of the two nested folders exists, and the wrapper writers report a failure instead
    // of creating them.
    files.outputDirectory = QDir(path(QStringLiteral("not/there")));
    EXPECT_TRUE(writeWrapperHeader(files, info).isFailure());
    EXPECT_TRUE(writeWrapperSource(files, info).isFailure());
}

TEST_F(KvGeneratedFilesTest, NoticeLinesKeepOrderAndOnlyRootCauses)
{
    QString text;
    // Five notices give three lines: the one that is no root cause and the one of severity 2 drop
    // out. The rest keep their input order, so the warning stays ahead of the errors.
    noticeLines(text, { notice(1, QStringLiteral("W1"), QStringLiteral("o1")),
                        notice(0, QStringLiteral("M"), QStringLiteral("O")),
                        notice(0, QStringLiteral("hidden"), QStringLiteral("x"), false),
                        notice(2, QStringLiteral("info"), QStringLiteral("x")),
                        notice(0, QStringLiteral("say \"no\" to C:\\tmp"), QStringLiteral("a\nb")) });
    // The line break in the owner is written as the two characters \n, since a real one would end
    // the directive in the middle of its string.
    EXPECT_EQ(text, QStringLiteral("#warning \"W1 (o1)\"\n#error \"M (O)\"\n"
                                   "#error \"say \\\"no\\\" to C:\\\\tmp (a\\nb)\"\n"));
}

TEST_F(KvGeneratedFilesTest, NoticesHeaderIsWrittenOnceAndRegistered)
{
    // A notice of severity 2 yields no directive, yet the header is written with just its guard,
    // so that other files can include it without a condition.
    ASSERT_TRUE(writeNoticesFile(files, { notice(2, QStringLiteral("info"), QStringLiteral("x")) }, dir.path(), info)
                    .isSuccess());
    const QString header = path(QStringLiteral("kvcfg_notices.h"));
    EXPECT_EQ(orvia::test::generatedBodyOf(header),
              QStringLiteral("#if !defined(KVCFG_NOTICES_H)\n#define KVCFG_NOTICES_H\n\n\n#endif /* KVCFG_NOTICES_H */\n"));
    EXPECT_EQ(files.headerPaths, std::vector<QString> { QStringLiteral("kvcfg_notices.h") });
    // The file name stands in the comment block ahead of the guard, which generatedBodyOf leaves
    // out, so the whole file is read here.
    EXPECT_TRUE(orvia::test::readFile(header).contains("* File Name: kvcfg_notices.h"));

    QString included = QStringLiteral("int a;\n");
    prependNoticesInclude(included);
    EXPECT_EQ(included, QStringLiteral("#include \"kvcfg_notices.h\"\nint a;\n"));
}

TEST_F(KvGeneratedFilesTest, NoticesHeaderReportsAnUncreatableDirectory)
{
    // A plain file in the place of the parent folder makes blocker/sub impossible to create.
    orvia::test::writeFile(path(QStringLiteral("blocker")), "file");
    const KvError error = writeNoticesFile(files, {}, path(QStringLiteral("blocker/sub")), info);
    EXPECT_EQ(error.message(), QStringLiteral("Unable to create directory."));
    EXPECT_TRUE(files.files.empty());
}

// The generated files compile; a root-cause error stops the compiler with its whole message.
TEST_F(KvGeneratedFilesTest, GeneratedNoticesAndWrapperCompile)
{
    const struct
    {
        std::vector<KvDesignNotice> notices;
        // -Wno-cpp silences the compiler's report of #warning but has no effect on #error, so the
        // second case passes and the third still fails.
        QStringList options;
        bool passes;
        // The compiler echoes the directive as it is spelled, so the escapes appear in its output
        // undecoded.
        QString expectedOutput;
    } cases[] = {
        { {}, {}, true, QString() },
        { { notice(1, QStringLiteral("careful"), QStringLiteral("dev: a")) }, { QStringLiteral("-Wno-cpp") }, true,
          QString() },
        { { notice(0, QStringLiteral("broken \"quote\" and C:\\dir?\?/"), QStringLiteral("dev: b")) },
          { QStringLiteral("-Wno-cpp") },
          false,
          QStringLiteral("broken \\\"quote\\\" and C:\\\\dir\\?\\?/ (dev: b)") },
    };
    for (const auto &test : cases) {
        // A new folder and record for each case keep the notices of one case out of the next
        // compile.
        QTemporaryDir out;
        KvGeneratedFiles run;
        run.outputDirectory = QDir(out.path());
        // The notices header comes first because it registers itself in run, and the wrapper
        // header includes what is registered by then. Compiling kvcfg.c alone thus reaches the
        // #error through kvcfg.h.
        ASSERT_TRUE(writeNoticesFile(run, test.notices, out.path(), info).isSuccess());
        ASSERT_TRUE(writeWrapperHeader(run, info).isSuccess());
        ASSERT_TRUE(writeWrapperSource(run, info).isSuccess());
        const orvia::test::KvCompileResult result =
            orvia::test::compileC(out.filePath(QStringLiteral("kvcfg.c")), { out.path() }, test.options);
        // Without this check a missing compiler could pass for the compile failure that the third
        // case expects.
        ASSERT_TRUE(result.started) << "no C compiler";
        EXPECT_EQ(result.passed, test.passes) << result.output.toStdString();
        if (!test.expectedOutput.isEmpty()) {
            EXPECT_TRUE(result.output.contains(test.expectedOutput)) << result.output.toStdString();
        }
    }
}

} // namespace
