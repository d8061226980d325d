/*
 * Exercises writePersonalityFiles, which turns the firmware records of one group into a header and
 * source pair and registers the group's init function. record() builds the input from the fixture
 * items, and compileAll() adds the wrapper pair and compiles each source in the shared files
 * record. A compile needs the notices header and fixture_types.h on disk first, because the
 * generated header includes both. The later tests look at what remains on disk after a failed run,
 * an emptied group or a bad file name.
 */
#include "toolkit/codegen/KvGeneratedFiles.h"
#include "toolkit/codegen/KvNoticesFile.h"
#include "toolkit/codegen/KvPersonalityFiles.h"

#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/codegen/KvCCompiler.h"
#include "tests/toolkit/codegen/KvCodeGenTestSupport.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw::codegen;
using namespace orvia::config_toolkit::personalities;

namespace {

using InstanceContext = orvia::test::KvInstanceContext;

// Evaluated for each record's context, so with the context "A" the text inst + "_RATE" becomes
// A_RATE.
const QString inst = QStringLiteral("`${INST_NAME}`");

// Every firmware item form, each static item used, so that the compiler's unused warnings stay quiet.
KvPersonalityFirmware everyItemForm()
{
    KvPersonalityFirmware items;
    items.includes = { { KvPersonalityFwInclude("kv_device_headers.h", "", "false"), "true" },
                       { KvPersonalityFwInclude("stdint.h", "", "true"), "true" } };
    items.defines = { { KvPersonalityFwDefine(inst + "_ENABLED", "1U", "true", "false", "", "true"), "true" },
                      { KvPersonalityFwDefine(inst + "_RATE", "100U", "true", "true", "", "true"), "true" },
                      { KvPersonalityFwDefine(inst + "_LOCAL", "3U", "false", "false", "", "false"), "true" },
                      { KvPersonalityFwDefine(inst + "_UNUSED", "0U", "true", "false", "", "false"), "false" } };
    // The members take their values from the _RATE and _LOCAL macros, so the variable compiles
    // when those defines stand ahead of it.
    std::vector<KvPersonalityFwStructMember> members { { "rate", inst + "_RATE", "true" },
                                                       { "local", inst + "_LOCAL", "true" } };
    // The type of the first variable, such as A_config_t, is not generated here; writeTypesHeader
    // declares it. The table exists under the condition defined(A_ENABLED), and start_A() reads
    // its first element, so the function depends on that define as well.
    items.variables = {
        { KvPersonalityFwVariable(inst + "_config", inst + "_config_t", "", members, "false", "true", "true", "",
                                  "true"),
          "true" },
        { KvPersonalityFwVariable(inst + "_table", "uint8_t", "",
                                  { { "0", "1U", "true" }, { "1", "2U", "true" } }, "true", "false", "false",
                                  "defined(" + inst + "_ENABLED)", "false"),
          "true" },
        { KvPersonalityFwVariable(inst + "_count", "uint32_t", "0U", {}, "false", "false", "false", "", "false"),
          "true" },
    };
    // The %1 in the prototype is the place of the function name: start_A gives void start_A(void).
    items.functions = { { KvPersonalityFwFunction("start_" + inst, "void %1(void)",
                                                  "\t" + inst + "_count += " + inst + "_table[0];", "true", "", "true"),
                          "true" } };
    // The first instruction has no condition and comes out bare, while the second is wrapped in
    // #if A_ENABLED.
    items.instructions = { { KvPersonalityFwInstruction("start_" + inst + "();", "", "false"), "true" },
                           { KvPersonalityFwInstruction("ZEDO_SW_SEL = " + inst + "_RATE;", inst + "_ENABLED",
                                                        "false"),
                             "true" } };
    return items;
}

// The type a structure variable of the fixture names, in a header that the fixture's include brings in.
void writeTypesHeader(const QString &folder, const QStringList &instances)
{
    // The header has no include guard, and including it twice would declare the types twice. Both
    // records of a group ask for it, so a clean compile also shows that the generated header
    // includes it once.
    QByteArray text = "#include <stdint.h>\n";
    for (const QString &instance : instances)
        text += "typedef struct { uint32_t rate; uint32_t local; } " + instance.toUtf8() + "_config_t;\n";
    orvia::test::writeFile(folder + "/fixture_types.h", text);
}


class KvPersonalityFilesTest : public ::testing::Test
{
protected:
    // The output folder lies one level below the temporary one, which leaves room beside it for
    // files that the writer must not touch. It does not exist yet; the first successful writer
    // creates it.
    void SetUp() override { files.outputDirectory = QDir(dir.filePath("out")); }

    // The items are taken by value, so the include added below stays out of the caller's copy. The
    // record stores the address of the context, which must outlive it, as the fixture members
    // first and second do.
    KvFirmwareRecord record(InstanceContext &context, const QStringList &aliases,
                            KvPersonalityFirmware items = everyItemForm())
    {
        // Placed at the front so that the types are declared before the other headers and items.
        items.includes.insert(items.includes.begin(), { KvPersonalityFwInclude("fixture_types.h", "", "false"), "true" });
        return { std::move(items), &context, aliases };
    }

    orvia::test::KvCompileResult compileAll(const QStringList &options = {})
    {
        // The wrapper is written after the group's files because it includes the headers and calls
        // the init functions registered so far. EXPECT is used because ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_TRUE(writeWrapperHeader(files, info).isSuccess());
        EXPECT_TRUE(writeWrapperSource(files, info).isSuccess());
        orvia::test::KvCompileResult result;
        // The record lists headers too, and those are skipped. The first failed compile is
        // returned with its output; otherwise the result is that of the last source.
        for (const QFileInfo &file : files.files) {
            if (file.suffix() != QLatin1String("c"))
                continue;
            // The three include folders serve the generated headers, the device headers from the
            // test data and fixture_types.h.
            result = orvia::test::compileC(file.absoluteFilePath(),
                                           { files.outputDirectory.path(), orvia::test::dataPath("pdl"), dir.path() },
                                           options);
            if (!result.passed)
                return result;
        }
        return result;
    }

    QTemporaryDir dir;
    KvGeneratedFiles files;
    KvFileHeaderInfo info { "../lib", "1.0", "Plexa Configurator", "2.0.0.1483" };
    InstanceContext first { "A" };
    InstanceContext second { "B" };
};

TEST_F(KvPersonalityFilesTest, RequiredVersionMacros)
{
    const struct
    {
        std::vector<std::pair<QString, KvVersion>> requirements;
        QString expected;
    } cases[] = {
        { { { "abc", KvVersion(1, 2) }, { "abc", KvVersion(1, 10) } },
          "#define ABC_REQUIRED_MAJOR 1\n#define ABC_REQUIRED_MINOR 10\n" },
        { { { "lib", KvVersion(2, 0) } }, "#define LIB_REQUIRED_MAJOR 2\n" },
        { { { "lib", KvVersion(2, 0, 3) } }, "#define LIB_REQUIRED_MAJOR 2\n#define LIB_REQUIRED_PATCH 3\n" },
        { { { "lib", KvVersion(2, 1, 0, 7) } },
          "#define LIB_REQUIRED_MAJOR 2\n#define LIB_REQUIRED_MINOR 1\n#define LIB_REQUIRED_BUILD 7\n" },
        { { { "my-lib */", KvVersion(1, 0) } }, "#define MY_LIB_REQUIRED_MAJOR 1\n" },
        { { { "b", KvVersion(1, 0) }, { "a", KvVersion(3, 0) } },
          "#define A_REQUIRED_MAJOR 3\n#define B_REQUIRED_MAJOR 1\n" },
    };
    for (const auto &test : cases) {
        KvRequiredVersions required;
        for (const auto &[id, version] : test.requirements)
            requireVersion(required, id, version);
        EXPECT_EQ(requiredVersionDefines(required).value().toStdString(), test.expected.toStdString());
    }
}

TEST_F(KvPersonalityFilesTest, TwoDevicesInOneGroupComposeInOrderAndCompile)
{
    KvRequiredVersions required;
    requireVersion(required, "kvpdl", KvVersion(2, 1));
    writeTypesHeader(dir.path(), { "A", "B", "D" });
    // Written first because the group's header includes it; this call also creates the output
    // folder.
    ASSERT_TRUE(writeNoticesFile(files, {}, files.outputDirectory.path(), info).isSuccess());
    ASSERT_TRUE(writePersonalityFiles({ record(first, QStringList { QStringLiteral("A"), QStringLiteral("D") }), record(second, {}) }, required, "kvcfg_timers",
                                      "Timer configuration.", files, info)
                    .isSuccess());
    // The name is init_ plus the base name of the files, and the wrapper source calls it from
    // init_kvcfg_all().
    EXPECT_EQ(files.initFunctions, std::vector<QString> { QStringLiteral("init_kvcfg_timers") });

    const QString header = orvia::test::generatedBodyOf(files.outputDirectory.filePath("kvcfg_timers.h"));
    // The version macros stand ahead of the includes, so that an included header can test them.
    EXPECT_TRUE(header.startsWith("#if !defined(KVCFG_TIMERS_H)\n#define KVCFG_TIMERS_H\n\n"
                                  "#define KVPDL_REQUIRED_MAJOR 2\n#define KVPDL_REQUIRED_MINOR 1\n"
                                  "#include \"kvcfg_notices.h\"\n#include \"fixture_types.h\"\n"))
        << header.toStdString();
    EXPECT_LT(header.indexOf("#define A_ENABLED 1U"), header.indexOf("#define B_ENABLED 1U"));
    // The alias D refers to the macro of A instead of repeating 1U, so the value is kept in one
    // place.
    EXPECT_TRUE(header.contains("#define D_ENABLED A_ENABLED\n"));
    EXPECT_TRUE(header.contains("void init_kvcfg_timers(void);\n"));
    const QString source = orvia::test::generatedBodyOf(files.outputDirectory.filePath("kvcfg_timers.c"));
    EXPECT_TRUE(source.contains("#include \"kvcfg_timers.h\"\n\n"));
    // Each device keeps its instructions in item order, and the devices follow the order of the
    // records, with a blank line between them.
    EXPECT_TRUE(source.endsWith("\nvoid init_kvcfg_timers(void)\n{\n\tstart_A();\n#if A_ENABLED\n"
                                "\tZEDO_SW_SEL = A_RATE;\n#endif //A_ENABLED\n\n\tstart_B();\n#if B_ENABLED\n"
                                "\tZEDO_SW_SEL = B_RATE;\n#endif //B_ENABLED\n}\n"))
        << source.toStdString();

    const orvia::test::KvCompileResult compiled = compileAll();
    ASSERT_TRUE(compiled.started) << "no C compiler";
    EXPECT_TRUE(compiled.passed) << compiled.output.toStdString();
}

TEST_F(KvPersonalityFilesTest, FailedSectionWritesNothingAndRegistersNoInit)
{
    // A good run first, so that there is a file which the failed run could damage.
    ASSERT_TRUE(writePersonalityFiles({ record(first, {}) }, {}, "kvcfg_timers", "d", files, info).isSuccess());
    const QByteArray before = orvia::test::readFile(files.outputDirectory.filePath("kvcfg_timers.c"));
    // A separate record on the same folder shows what the second run alone registers.
    KvGeneratedFiles rerun;
    rerun.outputDirectory = files.outputDirectory;

    KvPersonalityFirmware broken = everyItemForm();
    // Added at the end, so the failure comes after the valid instructions of the record.
    broken.instructions.push_back({ KvPersonalityFwInstruction("`${MISSING}`", "", "false"), "true" });
    const KvError failed =
        writePersonalityFiles({ record(first, {}, broken) }, {}, "kvcfg_timers", "d", rerun, info);
    EXPECT_TRUE(failed.isFailure());
    EXPECT_TRUE(rerun.initFunctions.empty());
    EXPECT_TRUE(rerun.files.empty());
    // The old source is unchanged byte for byte: the failed run neither rewrote nor deleted it,
    // and with no init function registered the wrapper would not call it.
    EXPECT_EQ(orvia::test::readFile(files.outputDirectory.filePath("kvcfg_timers.c")), before);
}

TEST_F(KvPersonalityFilesTest, EmptiedGroupDeletesOnlyItsOwnPlainFiles)
{
    ASSERT_TRUE(writePersonalityFiles({ record(first, {}) }, {}, "kvcfg_timers", "d", files, info).isSuccess());
    // An empty record list for the same base name means that the group is gone: both files of the
    // earlier run are deleted, and the call succeeds.
    ASSERT_TRUE(writePersonalityFiles({}, {}, "kvcfg_timers", "d", files, info).isSuccess());
    EXPECT_FALSE(QFileInfo::exists(files.outputDirectory.filePath("kvcfg_timers.c")));
    EXPECT_FALSE(QFileInfo::exists(files.outputDirectory.filePath("kvcfg_timers.h")));

    // A link in place of a generated file is never followed nor removed.
    const QString target = dir.filePath("precious.c");
    orvia::test::writeFile(target, "keep");
    ASSERT_TRUE(QFile::link(target, files.outputDirectory.filePath("kvcfg_timers.c")));
    // With a link under the generated name the clean-up reports a failure. Both the link and the
    // file it points to must still be there afterwards.
    EXPECT_TRUE(writePersonalityFiles({}, {}, "kvcfg_timers", "d", files, info).isFailure());
    EXPECT_EQ(orvia::test::readFile(target), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo(files.outputDirectory.filePath("kvcfg_timers.c")).isSymLink());
}

TEST_F(KvPersonalityFilesTest, FileNamesFromDataStayInTheFolder)
{
    // A witness one level above the output folder, whose content would show whether a name had led
    // outside.
    orvia::test::writeFile(dir.filePath("kvcfg_x.c"), "keep");
    // The record list is empty, so these calls ask for deletion, and the name is checked on that
    // path too. The kvcfg_ prefix does not make a name acceptable: a slash, two dots or a line
    // break after it is still refused.
    for (const QString base : { "kvcfg_../kvcfg_x", "kvcfg_a/b", "kvcfg_..", "kvcfg_a\nb" }) {
        const KvError error = writePersonalityFiles({}, {}, base, "d", files, info);
        EXPECT_TRUE(error.isFailure()) << base.toStdString();
    }
    EXPECT_EQ(orvia::test::readFile(dir.filePath("kvcfg_x.c")), QByteArray("keep"));
}

} // namespace
