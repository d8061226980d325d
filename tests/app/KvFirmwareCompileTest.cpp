// The board's whole firmware configuration as one design road of the real program writes it: the Plexa sources
// and the design's hardware sources together, compiled with the host's C compiler against the example library's
// device headers and the middleware stand-in of the example board program, with no generated file replaced.
#include "tests/app/KvProgramRun.h"
#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/codegen/KvAmuxBusModel.h"
#include "tests/toolkit/codegen/KvCCompiler.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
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

// The warnings `make firmware` turns into errors, beyond the -Wall and -Werror of every check here.
const QStringList firmwareWarnings { QStringLiteral("-Wextra"),          QStringLiteral("-Wpedantic"),
                                     QStringLiteral("-Wconversion"),     QStringLiteral("-Wsign-conversion"),
                                     QStringLiteral("-Wshadow"),         QStringLiteral("-Wstrict-prototypes"),
                                     QStringLiteral("-Wmissing-prototypes"), QStringLiteral("-Wcast-align"),
                                     QStringLiteral("-Wundef") };

// The sources of the example board that the host can build: the program and the middleware's stand-in (the
// start-up and its linker symbols belong to the part alone).
QStringList boardSources()
{
    return { firmwareSources() + QStringLiteral("/main.c"), firmwareSources() + QStringLiteral("/kv_plexa_standin.c") };
}

// The body of the generated routing init function, from its opening brace to its closing one.
QString functionBody(const QString &source, const QString &signature)
{
    const int start = source.indexOf(signature + QStringLiteral("\n{\n"));
    if (start < 0)
        return QString();
    const int bodyStart = start + signature.size() + 3;
    return source.mid(bodyStart, source.indexOf(QStringLiteral("\n}\n"), bodyStart) - bodyStart);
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
    // Writes the touch configuration with every widget removed under the name.
    void writeWithoutWidgets(const QString &name)
    {
        QByteArray configuration = orvia::test::readFile(path(QStringLiteral("touch.kvplexa")));
        const int start = configuration.indexOf("<Widgets>");
        const int end = configuration.indexOf("</Widgets>");
        ASSERT_GT(start, 0);
        ASSERT_GT(end, start);
        configuration.replace(start, end + int(qstrlen("</Widgets>")) - start, "<Widgets/>");
        orvia::test::writeFile(path(name), configuration);
    }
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

    QStringList includeOptions() const
    {
        return { QStringLiteral("-I") + path(QStringLiteral("GeneratedSource")), QStringLiteral("-I") + deviceHeaders(),
                 QStringLiteral("-I") + firmwareSources() };
    }

    QStringList generatedSourcePaths() const
    {
        QStringList paths;
        for (const QString &source : generatedSources())
            paths << generated(source);
        return paths;
    }

    // Every generated source and the board's own sources compile under the firmware's strict warnings, and link.
    void expectBoardCompilesStrictlyAndLinks()
    {
        for (const QString &source : generatedSourcePaths() + boardSources()) {
            const orvia::test::KvCompileResult compiled = orvia::test::compileC(
                source, { path(QStringLiteral("GeneratedSource")), deviceHeaders(), firmwareSources() },
                firmwareWarnings);
            EXPECT_TRUE(compiled.passed) << source.toStdString() << "\n" << compiled.output.toStdString();
        }
        const orvia::test::KvCompileResult linked = orvia::test::runCompiler(
            QStringLiteral("cc"),
            QStringList { QStringLiteral("-std=c99") } + includeOptions() + generatedSourcePaths() + boardSources()
                + QStringList { QStringLiteral("-o"), path(QStringLiteral("board")) },
            m_work.path());
        ASSERT_TRUE(linked.started) << "no host C compiler";
        EXPECT_TRUE(linked.passed) << linked.output.toStdString();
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
// naming that row, and only that row; the run tells the build log so, with the check's own message.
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
    const QStringList said = run.err.split(QLatin1Char('\n')).filter(QStringLiteral("is not assigned"));
    EXPECT_EQ(said,
              QStringList { QStringLiteral("Error: Proximity0_Sns0 Sensor is not assigned: missing #define "
                                           "Proximity0_Sns0_PORT, #define Proximity0_Sns0_PIN") })
        << run.err.toStdString();

    const orvia::test::KvCompileResult compiled = compile(generated(QStringLiteral("kvcfg_plexa.c")));
    EXPECT_FALSE(compiled.passed);
    EXPECT_TRUE(compiled.output.contains(QStringLiteral(
        "#error Proximity0_Sns0 Sensor is not assigned: missing #define Proximity0_Sns0_PORT, #define Proximity0_Sns0_PIN")))
        << compiled.output.toStdString();
    EXPECT_FALSE(compiled.output.contains(QStringLiteral("LinearSlider0_Sns4 Sensor is not assigned")))
        << compiled.output.toStdString();
    EXPECT_FALSE(compiled.output.contains(QStringLiteral("Cmod Capacitor is not assigned"))) << compiled.output.toStdString();
}

// The design's own errors and warnings become "#error" and "#warning" lines of its notices header, which stop the
// firmware's compile (its warnings are errors): the headless run tells the build log each of them, one line each.
// Without widgets no row is left, so each arm of the touch block's mux is cleared and its locked route dropped.
TEST_F(KvFirmwareCompileTest, DesignNoticesOfTheHardwareSourcesAreToldOnTheBuildLog)
{
    writeWithoutWidgets(QStringLiteral("touch.kvplexa"));

    const orvia::test::KvRun run = runDesignRoad();
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList directives;
    for (const QString &line : QString::fromUtf8(orvia::test::readFile(generated(QStringLiteral("kvcfg_notices.h"))))
                                   .split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("#warning \"")) || line.startsWith(QLatin1String("#error \"")))
            directives << line;
    const QString dropped = QStringLiteral("The locked route '%1' of the row '%2' on %3 (the mux 'sense' to "
                                           "zedo[0].zedo[0].sense[1]) was dropped because the row no longer has that "
                                           "pin: the route is not used, and a save does not keep it. (Zedo channel "
                                           "(touch))");
    QStringList warnings;
    const QStringList rows { QStringLiteral("Cmod"),
                             QStringLiteral("Button0_Sns0"),
                             QStringLiteral("LinearSlider0_Sns0"),
                             QStringLiteral("LinearSlider0_Sns1"),
                             QStringLiteral("LinearSlider0_Sns2"),
                             QStringLiteral("LinearSlider0_Sns3"),
                             QStringLiteral("LinearSlider0_Sns4"),
                             QStringLiteral("Proximity0_Sns0") };
    for (int pin : { 0, 2 })
        warnings << dropped.arg(QStringLiteral("ioss0_pad_amuxa_%1, zedo_sense_a0").arg(8 + pin), rows[pin / 2],
                                QStringLiteral("ioss[0].port[1].pin[%1]").arg(pin));
    for (int pin = 0; pin < 6; ++pin)
        warnings << dropped.arg(
            QStringLiteral("amuxt0_aa_sl, amuxt0_aa_sr, ioss0_pad_amuxa_%1, zedo_sense_a0").arg(16 + pin),
            rows[pin + 2], QStringLiteral("ioss[0].port[2].pin[%1]").arg(pin));
    warnings << QStringLiteral("No touch sensors are configured (Zedo channel (touch) [Sensors])");
    QStringList expected;
    for (const QString &warning : warnings)
        expected << QStringLiteral("#warning \"%1\"").arg(warning);
    ASSERT_EQ(directives, expected);
    const QStringList said = run.err.split(QLatin1Char('\n'));
    for (const QString &warning : warnings)
        EXPECT_EQ(said.count(QStringLiteral("Warning: ") + warning), 1) << run.err.toStdString();
}

// Without a design the run cannot know the board's pins, which a peripheral header of the board's own may give: it
// claims no check will fire.
TEST_F(KvFirmwareCompileTest, PlainGenerateLeavesThePinChecksToTheBoard)
{
    const orvia::test::KvRun run = orvia::test::runProgram(
        { QStringLiteral("--generate"), QStringLiteral("--config"), QStringLiteral("touch.kvplexa") }, m_home.path(),
        m_work.path(), m_home.path() + QStringLiteral("/runtime"), {}, 60000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("is not assigned"))) << run.err.toStdString();
}

// The whole design-road output, the board program and the middleware's stand-in link into one program with the
// host's compiler (nothing is run): a symbol that the generated tables or the program name and nothing defines,
// such as the touch block's context, fails the link. Every source is first held to the firmware's strict warnings.
TEST_F(KvFirmwareCompileTest, BoardProgramLinksWithTheGeneratedSourcesAndTheMiddlewareStandIn)
{
    const orvia::test::KvRun run = runDesignRoad();
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("cannot compile"))) << run.err.toStdString();

    expectBoardCompilesStrictlyAndLinks();
}

// A board project keeps its part's system file (which defines SystemCoreClock and SystemInit) beside the generated
// sources: they define no name of it, so the whole board links once more with that file, and the peripheral source
// still holds the core clock under the configuration's own name.
TEST_F(KvFirmwareCompileTest, BoardProgramLinksWithThePartsOwnSystemFile)
{
    const orvia::test::KvRun run = runDesignRoad();
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(orvia::test::readFile(generated(QStringLiteral("kvcfg_peripherals.c")))
                    .contains("const uint32_t kv_cpu_clk_hz = 48000000UL;\n"));

    const QString systemFile = firmwareSources() + QStringLiteral("/system_tvk52a.c");
    const orvia::test::KvCompileResult compiled = orvia::test::compileC(
        systemFile, { path(QStringLiteral("GeneratedSource")), deviceHeaders(), firmwareSources() }, firmwareWarnings);
    EXPECT_TRUE(compiled.passed) << compiled.output.toStdString();
    const orvia::test::KvCompileResult linked = orvia::test::runCompiler(
        QStringLiteral("cc"),
        QStringList { QStringLiteral("-std=c99") } + includeOptions() + generatedSourcePaths() + boardSources()
            + QStringList { systemFile, QStringLiteral("-o"), path(QStringLiteral("board")) },
        m_work.path());
    ASSERT_TRUE(linked.started) << "no host C compiler";
    EXPECT_TRUE(linked.passed) << linked.output.toStdString();
}

// A C++ file that includes only the Plexa header calls the middleware and names the generated context by their C
// names, so that it links with the C objects.
TEST_F(KvFirmwareCompileTest, CxxCallerOfThePlexaHeaderLinksWithTheCObjects)
{
    const orvia::test::KvRun run = runDesignRoad();
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString objects = path(QStringLiteral("objects"));
    ASSERT_TRUE(QDir().mkpath(objects));
    const orvia::test::KvCompileResult compiled = orvia::test::runCompiler(
        QStringLiteral("cc"),
        QStringList { QStringLiteral("-std=c99"), QStringLiteral("-c") } + includeOptions() + generatedSourcePaths()
            + QStringList { firmwareSources() + QStringLiteral("/kv_plexa_standin.c") },
        objects);
    ASSERT_TRUE(compiled.passed) << compiled.output.toStdString();

    orvia::test::writeFile(path(QStringLiteral("caller.cpp")),
                           "#include \"kvcfg_plexa.h\"\n"
                           "int main()\n{\n    return Kv_Plexa_Start(&kv_plexa_context) == KV_PLEXA_SUCCESS ? 0 : 1;\n}\n");
    QStringList arguments = includeOptions() << path(QStringLiteral("caller.cpp"));
    for (const QString &object : QDir(objects).entryList({ QStringLiteral("*.o") }, QDir::Files, QDir::Name))
        arguments << objects + QLatin1Char('/') + object;
    arguments << QStringLiteral("-o") << path(QStringLiteral("caller"));
    const orvia::test::KvCompileResult linked = orvia::test::runCompiler(QStringLiteral("c++"), arguments, objects);
    ASSERT_TRUE(linked.started) << "no host C++ compiler";
    EXPECT_TRUE(linked.passed) << linked.output.toStdString();
}

// The middleware's header brings the device types it names itself: a file that includes it alone compiles.
TEST_F(KvFirmwareCompileTest, MiddlewareHeaderStandsAlone)
{
    orvia::test::writeFile(path(QStringLiteral("alone.c")),
                           "#include \"kv_plexa.h\"\n"
                           "const kv_stc_plexa_pin_config_t *alonePin(const kv_stc_plexa_context_t *context);\n"
                           "const kv_stc_plexa_pin_config_t *alonePin(const kv_stc_plexa_context_t *context)\n"
                           "{\n    return context->ptrPinConfig;\n}\n");
    const orvia::test::KvCompileResult compiled
        = orvia::test::compileC(path(QStringLiteral("alone.c")), { deviceHeaders(), firmwareSources() }, firmwareWarnings);
    EXPECT_TRUE(compiled.passed) << compiled.output.toStdString();
}

// The routing of the example board: each row's pin is switched onto the A bus by its own bit, the two halves of
// the A bus are joined for the port 2 rows, the touch channel selects the A bus once per routed row,
// and the buses are enabled. No shield switch closes (the configuration has no shield) and no pin the design does
// not name is set up.
TEST_F(KvFirmwareCompileTest, RoutingWritesTheRegisterValuesOfTheRoutedRows)
{
    const orvia::test::KvRun run = runDesignRoad();
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString source = QString::fromUtf8(orvia::test::readFile(generated(QStringLiteral("kvcfg_routing.c"))));
    const QString senseSelect
        = QStringLiteral("\tZEDO_SENSE_SEL0 = (ZEDO_SENSE_SEL0 & ~0x1u) | (ZEDO_SENSE_SEL_AMUXA << 0);\n");
    EXPECT_EQ(functionBody(source, QStringLiteral("void init_kvcfg_routing(void)")).toStdString(),
              (QStringLiteral("\tHSIOM_AMUXA_CTL = (1u << 10) |\n"
                             "\t\t(1u << 16) |\n"
                             "\t\t(1u << 17) |\n"
                             "\t\t(1u << 18) |\n"
                             "\t\t(1u << 19) |\n"
                             "\t\t(1u << 20) |\n"
                             "\t\t(1u << 21) |\n"
                             "\t\t(1u << 8);\n"
                             "\tHSIOM_AMUX_SPLIT_CTL0 = 0x01 |\n"
                             "\t\t0x02;\n")
                  + senseSelect.repeated(8) + QStringLiteral("\tHSIOM_AMUX_CTL |= HSIOM_AMUX_CTL_ENABLED_Msk;"))
                  .toStdString());

    QStringList defines;
    for (const QString &line : QString::fromUtf8(orvia::test::readFile(generated(QStringLiteral("kvcfg_routing.h"))))
                                   .split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("#define ioss")) || line.startsWith(QStringLiteral("#define ZEDO")))
            defines << line;
    QStringList expected;
    for (const char *pin : { "1_pin_0", "1_pin_2" })
        expected << QStringLiteral("#define ioss_0_port_%1_HSIOM AMUX_A_0").arg(QLatin1String(pin));
    for (int pin = 0; pin <= 5; ++pin)
        expected << QStringLiteral("#define ioss_0_port_2_pin_%1_HSIOM AMUX_A_1").arg(pin);
    for (int row = 0; row < 8; ++row)
        expected << QStringLiteral("#define ZEDO_CH0_SENSE_INPUT ZEDO_SENSE_SEL_AMUXA");
    EXPECT_EQ(defines.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

// With the shield on, the shield row's pin is driven by the shield driver over its own switch onto bus B while the
// sensors are sensed on bus A: the shield pad is never joined to the sense input, and the board still builds under
// the strict warnings and links. With the shield off, nothing drives a shield.
TEST_F(KvFirmwareCompileTest, TheShieldIsDrivenOnItsOwnBusAndNeverSensed)
{
    for (const bool shieldOn : { false, true }) {
        SCOPED_TRACE(shieldOn ? "shield on" : "shield off");
        SetUp();
        if (shieldOn) {
            QByteArray configuration = orvia::test::readFile(path(QStringLiteral("touch.kvplexa")));
            ASSERT_TRUE(configuration.contains("<Property id=\"ZEDO_SHIELD_EN\" value=\"false\"/>"));
            configuration.replace("<Property id=\"ZEDO_SHIELD_EN\" value=\"false\"/>",
                                  "<Property id=\"ZEDO_SHIELD_EN\" value=\"true\"/>");
            orvia::test::writeFile(path(QStringLiteral("touch.kvplexa")), configuration);
            // The design as a board had it before: the shield row, behind Cmod, on P1.1 as an arm of the sense mux,
            // with every later row's name one index on.
            QByteArray design = orvia::test::readFile(path(QStringLiteral("touch-board.orvia")));
            ASSERT_TRUE(design.contains("<Param id=\"SensorCount\" value=\"8\"/>"));
            ASSERT_TRUE(orvia::test::insertStoredSensorRow(design, 1, "Shield0"));
            const int secondArm = design.indexOf("<Arm>", design.indexOf("<Arm>") + 1);
            ASSERT_GT(secondArm, 0);
            design.insert(secondArm, "<Arm><Port name=\"ioss[0].port[1].pin[1]\"/></Arm>\n");
            orvia::test::writeFile(path(QStringLiteral("touch-board.orvia")), design);
        }
        const orvia::test::KvRun run = runDesignRoad();
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QString plexaHeader = QString::fromUtf8(orvia::test::readFile(generated(QStringLiteral("kvcfg_plexa.h"))));
        EXPECT_TRUE(plexaHeader.contains(
            QRegularExpression(QStringLiteral("#define KV_PLEXA_ZEDO_SHIELD_EN +\\(%1u\\)\n").arg(shieldOn ? 1 : 0))))
            << plexaHeader.toStdString();

        const QString source = QString::fromUtf8(orvia::test::readFile(generated(QStringLiteral("kvcfg_routing.c"))));
        orvia::test::KvAmuxBusModel hardware(
            source,
            QString::fromUtf8(orvia::test::readFile(deviceHeaders() + QStringLiteral("/kv_device_headers.h"))));
        EXPECT_EQ(hardware.sensedBus(), QLatin1Char('A')) << source.toStdString();
        EXPECT_EQ(hardware.selectWrites().size(), 8) << source.toStdString();
        // P1.0, P1.2 and P2.0 to P2.5 are sensed; P1.1 is the shield's pin.
        for (const int pad : { 8, 10, 16, 17, 18, 19, 20, 21 }) {
            EXPECT_TRUE(hardware.sensed(pad)) << "pad " << pad << "\n" << source.toStdString();
            EXPECT_FALSE(hardware.shielded(pad)) << "pad " << pad << "\n" << source.toStdString();
        }
        EXPECT_FALSE(hardware.sensed(9)) << source.toStdString();
        EXPECT_EQ(hardware.shielded(9), shieldOn) << source.toStdString();
        EXPECT_EQ(hardware.shieldSwitchWritten(), shieldOn) << source.toStdString();
        EXPECT_EQ(hardware.closedPads().contains(9), shieldOn) << source.toStdString();

        expectBoardCompilesStrictlyAndLinks();
    }
}

// The channel senses one bus at a time: a row locked onto bus B beside rows on bus A fails the road with the
// routing message, and no routing source is written that would leave that row unsensed.
TEST_F(KvFirmwareCompileTest, RowsOnBothBusesFailTheRoadNamingTheSelect)
{
    QByteArray design = orvia::test::readFile(path(QStringLiteral("touch-board.orvia")));
    ASSERT_TRUE(orvia::test::lockTheButtonOntoBusB(design));
    orvia::test::writeFile(path(QStringLiteral("touch-board.orvia")), design);

    const orvia::test::KvRun run = runDesignRoad();
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral(
        "mux 'zedo[0].sense_mux[0]' selects one input at a time, and the net needs both 'zedo[0].sense_a[0]' and "
        "'zedo[0].sense_b[0]'")))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(generated(QStringLiteral("kvcfg_routing.c"))));
}

// A configuration without widgets keeps the usual text, which no C compiler accepts; the headless run says so on
// the error stream, and only then.
TEST_F(KvFirmwareCompileTest, EmptyConfigurationIsReportedAsUncompilable)
{
    writeWithoutWidgets(QStringLiteral("empty.kvplexa"));

    const orvia::test::KvRun run = orvia::test::runProgram(
        { QStringLiteral("--generate"), QStringLiteral("--config"), QStringLiteral("empty.kvplexa") }, m_home.path(),
        m_work.path(), m_home.path() + QStringLiteral("/runtime"), {}, 60000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral(
        "Error: kvcfg_plexa.c cannot compile: the configuration has no widgets")))
        << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("cannot compile"))) << run.out.toStdString();
    const QByteArray source = orvia::test::readFile(generated(QStringLiteral("kvcfg_plexa.c")));
    EXPECT_TRUE(source.contains(
        "static const kv_stc_plexa_electrode_config_t kv_plexa_electrodeConfig[KV_PLEXA_ELTD_COUNT] =\n{\n};\n"))
        << source.toStdString();
}
