// The board's whole firmware configuration as one design road of the real program writes it: the Plexa sources
// and the design's hardware sources together, compiled with the host's C compiler against the example library's
// device headers and the middleware stand-in of the example board program, with no generated file replaced.
#include "tests/app/KvProgramRun.h"
#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/codegen/KvCCompiler.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString examples = QStringLiteral(KV_SOURCE_DIR "/examples/");

QString deviceHeaders()
{
    return examples + QStringLiteral("devicesupport/libraries/korpa-1.0/include");
}

QString firmwareSources()
{
    return examples + QStringLiteral("firmware");
}

// A board folder with copies of the example touch configuration and design; the example library is read where it
// is, with no kit enabled.
class KvFirmwareCompileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_work.isValid());
        ASSERT_FALSE(orvia::test::makeRuntimeDirectory(m_home.path()).isEmpty());
        copy(QStringLiteral("designs/touch.kvplexa"), QStringLiteral("touch.kvplexa"));
        copy(QStringLiteral("designs/touch-board.orvia"), QStringLiteral("touch-board.orvia"));
    }

    void copy(const QString &example, const QString &name)
    {
        orvia::test::writeFile(path(name), orvia::test::readFile(examples + example));
        QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner);
    }

    QString path(const QString &name) const { return m_work.path() + QLatin1Char('/') + name; }
    QString generated(const QString &name) const { return path(QStringLiteral("GeneratedSource/") + name); }

    orvia::test::KvRun runDesignRoad()
    {
        QProcessEnvironment noKits;
        noKits.insert(QStringLiteral("KV_SUPPORTED_KITS"), QString());
        return orvia::test::runProgram(
            { QStringLiteral("--generate"), QStringLiteral("--config"), QStringLiteral("touch.kvplexa"),
              QStringLiteral("--design"), QStringLiteral("touch-board.orvia"), QStringLiteral("--library"),
              examples + QStringLiteral("devicesupport/libraries/devicesupport.xml"), QStringLiteral("--tools"),
              examples + QStringLiteral("devicesupport/tools") },
            m_home.path(), m_work.path(), m_home.path() + QStringLiteral("/runtime"), noKits, 120000);
    }

    orvia::test::KvCompileResult compile(const QString &source) const
    {
        return orvia::test::compileC(source,
                                     { path(QStringLiteral("GeneratedSource")), deviceHeaders(), firmwareSources() },
                                     { QStringLiteral("-Wextra") });
    }

    QStringList generatedSources() const
    {
        return QDir(path(QStringLiteral("GeneratedSource"))).entryList({ QStringLiteral("*.c") }, QDir::Files, QDir::Name);
    }

    QTemporaryDir m_home;
    QTemporaryDir m_work;
};

} // namespace

TEST_F(KvFirmwareCompileTest, BothFileSetsAndTheBoardProgramCompileTogether)
{
    const orvia::test::KvRun run = runDesignRoad();
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const QStringList sources = generatedSources();
    EXPECT_EQ(sources, QStringList({ "kvcfg.c", "kvcfg_peripherals.c", "kvcfg_plexa.c", "kvcfg_routing.c",
                                     "kvcfg_zedo.c" }));
    for (const QString &source : sources) {
        const orvia::test::KvCompileResult compiled = compile(generated(source));
        EXPECT_TRUE(compiled.passed) << source.toStdString() << "\n" << compiled.output.toStdString();
    }
    const orvia::test::KvCompileResult program = compile(firmwareSources() + QStringLiteral("/main.c"));
    EXPECT_TRUE(program.passed) << program.output.toStdString();
}

// The peripheral header holds what the Plexa header checks, each value taken from the design: the port and pin that
// the touch block's mux routes to each row, the row's name from the block, the clocks and supply from the
// personalities.
TEST_F(KvFirmwareCompileTest, PeripheralMacrosComeFromTheDesign)
{
    const orvia::test::KvRun run = runDesignRoad();
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray header = orvia::test::readFile(generated(QStringLiteral("kvcfg_peripherals.h")));
    for (const char *line : { "#define KV_PLEXA_CORE (0U)\n", "#define KV_PLEXA_CPU_CLK (48000000UL)\n",
                              "#define KV_PLEXA_PERI_CLK (24000000UL)\n", "#define KV_PLEXA_VDDA_MV (3300U)\n",
                              "#define KV_PLEXA_PERI_DIV_TYPE (1U)\n", "#define KV_PLEXA_PERI_DIV_INDEX (0U)\n",
                              "#define Cmod_PORT GPIO_PRT1\n", "#define Cmod_PIN (0U)\n", "#define Cmod_PORT_NUM (1U)\n",
                              "#define Button0_Sns0_PIN (2U)\n", "#define LinearSlider0_Sns0_PORT GPIO_PRT2\n",
                              "#define LinearSlider0_Sns4_PIN (4U)\n", "#define Proximity0_Sns0_PORT_NUM (2U)\n" })
        EXPECT_TRUE(header.contains(line)) << line << header.toStdString();
    // Every generated header names the library it was generated from and the library's version.
    const QString libraryLine = QStringLiteral("* Device Support Library (%1): 1.0.0\n")
                                    .arg(QDir(path(QStringLiteral("GeneratedSource")))
                                             .relativeFilePath(examples + QStringLiteral("devicesupport/libraries")));
    for (const char *name : { "kvcfg.h", "kvcfg_peripherals.h", "kvcfg_routing.h", "kvcfg_zedo.h", "kvcfg_notices.h" })
        EXPECT_TRUE(QString::fromUtf8(orvia::test::readFile(generated(QString::fromLatin1(name)))).contains(libraryLine))
            << name << " lacks " << libraryLine.toStdString();
}

// A row the design gives no pin gets no macro, so the middleware's configuration stops the compiler at its check
// naming that row, and only that row.
TEST_F(KvFirmwareCompileTest, RowWithoutAPinStopsTheCompilerNamingTheRow)
{
    // The last row's arm of the touch block's mux goes, with its pin and the routes locked on it.
    QByteArray design = orvia::test::readFile(path(QStringLiteral("touch-board.orvia")));
    const int armStart = design.lastIndexOf("<Arm>");
    const int armEnd = design.indexOf("</Arm>", armStart) + int(qstrlen("</Arm>"));
    ASSERT_GT(armStart, 0);
    ASSERT_TRUE(design.mid(armStart, armEnd - armStart).contains("<Port name=\"ioss[0].port[2].pin[5]\"/>"));
    design.remove(armStart, armEnd - armStart);
    orvia::test::writeFile(path(QStringLiteral("touch-board.orvia")), design);

    const orvia::test::KvRun run = runDesignRoad();
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(orvia::test::readFile(generated(QStringLiteral("kvcfg_peripherals.h"))).contains("Proximity0_Sns0"));

    const orvia::test::KvCompileResult compiled = compile(generated(QStringLiteral("kvcfg_plexa.c")));
    EXPECT_FALSE(compiled.passed);
    EXPECT_TRUE(compiled.output.contains(QStringLiteral(
        "#error Proximity0_Sns0 Sensor is not assigned: missing #define Proximity0_Sns0_PORT, #define Proximity0_Sns0_PIN")))
        << compiled.output.toStdString();
    EXPECT_FALSE(compiled.output.contains(QStringLiteral("LinearSlider0_Sns4 Sensor is not assigned")))
        << compiled.output.toStdString();
    EXPECT_FALSE(compiled.output.contains(QStringLiteral("Cmod Capacitor is not assigned"))) << compiled.output.toStdString();
}
