// The generated sources compile with the system C compiler against the example board's stand-in of the middleware's
// header, for a table of configurations; a few of them match golden files of our own line for line.
#include "plexa/generation/KvCText.h"
#include "plexa/generation/KvPlexaGenerators.h"
#include "plexa/model/KvConfigManager.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvPinModel.h"
#include "plexa/model/KvWidget.h"
#include "plexa/model/KvWidgetSet.h"
#include "tests/common/KvTestSupport.h"
#include "tests/plexa/generation/KvGenerationTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>

using namespace orvia::plexa;
using namespace orvia::plexa::test;
using orvia::test::dataPath;
using orvia::test::readFile;
using orvia::test::writeFile;

namespace {

// The example board program's stand-in of the middleware's header and the example library's device headers.
QString middlewareStandIn()
{
    // KV_SOURCE_DIR has to be a string literal, because it is joined with the path while this file
    // is compiled.
    return QStringLiteral(KV_SOURCE_DIR "/examples/firmware");
}

QString deviceHeaders()
{
    return QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/include");
}

// What the board's generated peripheral configuration would give: a port and pin per pin row, the clocks,
// the supply and the peripheral divider.
QByteArray peripherals(const KvConfiguration &configuration)
{
    QByteArray text = "#define KV_PLEXA_CORE __CORTEX_M\n"
                      "#define KV_PLEXA_CPU_CLK (100000000u)\n"
                      "#define KV_PLEXA_PERI_CLK (50000000u)\n"
                      "#define KV_PLEXA_VDDA_MV (3300u)\n"
                      "#define KV_PLEXA_PERI_DIV_TYPE (1u)\n"
                      "#define KV_PLEXA_PERI_DIV_INDEX (0u)\n";
    const KvPinModel &pins = *configuration.pinModel();
    // Eight pins share a port number: row 10 gets pin 2 of port 1. The port's address is the same
    // for each row, which is enough because the result is only checked by the compiler and never
    // run.
    for (int i = 0; i < pins.rowCount(); ++i) {
        // Names go through KvCText::identifier(), since a pin's name may hold characters that a
        // macro's name can't. The macros only help if the generated sources spell the names in the
        // same way.
        const QByteArray name = KvCText::identifier(pins.row(i).name()).toLatin1();
        text += "#define " + name + "_PORT ((GPIO_PRT_Type *) 0x40310000u)\n";
        text += "#define " + name + "_PIN (" + QByteArray::number(i % 8) + "u)\n";
        text += "#define " + name + "_PORT_NUM (" + QByteArray::number(i / 8) + "u)\n";
    }
    return text;
}

// ok starts as false, so a run that is given up early counts as failed without further steps.
struct CompileResult
{
    bool ok = false;
    QString output;
};

// Writes both sources and the peripheral header into the folder and checks the source's syntax.
CompileResult compile(KvConfiguration &configuration, const QString &folder)
{
    const GeneratedSources sources = generateSources(configuration);
    writeFile(folder + QStringLiteral("/kvcfg_plexa.h"), sources.header.toUtf8());
    writeFile(folder + QStringLiteral("/kvcfg_plexa.c"), sources.source.toUtf8());
    writeFile(folder + QStringLiteral("/kvcfg_peripherals.h"), peripherals(configuration));
    QProcess compiler;
    // Compilers write their messages to the error channel; merged, readAll() returns them together
    // with the normal output.
    compiler.setProcessChannelMode(QProcess::MergedChannels);
    // The syntax check writes no object file. With -Werror a mere warning makes the run fail, so
    // ok also means that the compiler had nothing to warn about at this level.
    compiler.start(QStringLiteral(KV_C_COMPILER),
                   { QStringLiteral("-std=c99"), QStringLiteral("-fsyntax-only"), QStringLiteral("-Wall"),
                     QStringLiteral("-Wextra"), QStringLiteral("-Werror"), QStringLiteral("-I") + folder,
                     QStringLiteral("-I") + middlewareStandIn(), QStringLiteral("-I") + deviceHeaders(),
                     folder + QStringLiteral("/kvcfg_plexa.c") });
    CompileResult result;
    // False after 60 seconds, but also when the compiler could not be started; errorString() tells
    // which it was.
    if (!compiler.waitForFinished(60000)) {
        result.output = QStringLiteral("the C compiler did not finish: ") + compiler.errorString();
        return result;
    }
    result.output = QString::fromLocal8Bit(compiler.readAll());
    // The exit code has a meaning only after a normal exit, so a crashed compiler must not pass
    // because of a zero.
    result.ok = compiler.exitStatus() == QProcess::NormalExit && compiler.exitCode() == 0;
    return result;
}

// Each test gets its own instance and with it a temporary folder, which is removed with its files
// when the test ends.
class GeneratedSourcesCompileTest : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test's body from running without a folder.
    void SetUp() override { ASSERT_TRUE(directory.isValid()); }
    QTemporaryDir directory;
};

} // namespace

TEST_F(GeneratedSourcesCompileTest, EveryConfigurationOfTheTableCompiles)
{
    for (const ConfigurationCase &c : configurationCases()) {
        SCOPED_TRACE(c.name);
        auto configuration = newConfiguration();
        c.build(*configuration);
        // The case's name is also the name of its folder, so names must differ and be usable in a
        // path; the files of one case then stay out of the next one's include path.
        const CompileResult result = compile(*configuration, directory.filePath(QString::fromLatin1(c.name)));
        EXPECT_TRUE(result.ok) << result.output.toStdString();
    }
}

TEST_F(GeneratedSourcesCompileTest, MissingBoardDataStopsTheCompilerWithItsMessages)
{
    auto configuration = newConfiguration();
    addWidget(*configuration, KvEnum::WidgetType::ZEDO_BUTTON);
    const QString folder = directory.filePath(QStringLiteral("missing"));
    // Shows that the configuration compiles with complete board data, so the failure below comes
    // from the missing macros alone. It also leaves the generated files in the folder, where the
    // second run uses them again.
    ASSERT_TRUE(compile(*configuration, folder).ok);

    // Without the board's peripheral data every check fires.
    writeFile(folder + QStringLiteral("/kvcfg_peripherals.h"), "#define KV_PLEXA_CORE __CORTEX_M\n");
    // compile() can't be used here, because it would write the complete peripheral header over the
    // reduced one. The generated header is checked alone: the design checks reach the compiler
    // through it.
    QProcess compiler;
    compiler.setProcessChannelMode(QProcess::MergedChannels);
    compiler.start(QStringLiteral(KV_C_COMPILER),
                   { QStringLiteral("-std=c99"), QStringLiteral("-fsyntax-only"), QStringLiteral("-I") + folder,
                     QStringLiteral("-I") + middlewareStandIn(), QStringLiteral("-I") + deviceHeaders(),
                     folder + QStringLiteral("/kvcfg_plexa.h") });
    ASSERT_TRUE(compiler.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(compiler.readAll());
    EXPECT_NE(compiler.exitCode(), 0);
    // One message for each kind of check: capacitor, sensor, clock and peripheral divider.
    for (const char *message : { "Cmod Capacitor is not assigned", "Button0_Sns0 Sensor is not assigned",
                                 "CPU clock frequency is not set: missing #define KV_PLEXA_CPU_CLK",
                                 "Peripheral clock divider index is not set" })
        EXPECT_TRUE(output.contains(QLatin1String(message))) << message << "\n" << output.toStdString();
}

TEST_F(GeneratedSourcesCompileTest, ConfigurationTextCannotBreakTheGeneratedC)
{
    // Names only a file can give: an electrode whose name closes a comment and breaks the line, widget names
    // the model refuses (the widgets take default names), and two names that differ only in case.
    const auto configuration
        = configurationFromXml(QStringLiteral("<Configuration>"
                                              "<Widgets>"
                                              "<Widget id=\"Evil*/x\" type=\"ZEDO_BUTTON\"><Electrodes>"
                                              "<Electrode id=\"Sns*/ int x; /*&#10;#error\" kind=\"Sensor\"/>"
                                              "</Electrodes></Widget>"
                                              "<Widget id=\"9lives\" type=\"LINEAR_SLIDER\"/>"
                                              "<Widget id=\"Ok\" type=\"ZEDO_BUTTON\"><Electrodes>"
                                              "<Electrode id=\"A?"
                                              "?/\" kind=\"Sensor\"/>"
                                              "</Electrodes></Widget>"
                                              "<Widget id=\"OK\" type=\"ZEDO_BUTTON\"/>"
                                              "</Widgets>"
                                              "</Configuration>"));
    const CompileResult result = compile(*configuration, directory.filePath(QStringLiteral("names")));
    // Names that differ only in case define one identifier twice: the compiler is stopped with a message that
    // says so, and with nothing else.
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.output.contains(QStringLiteral("is defined twice"))) << result.output.toStdString();
    // An unterminated comment or a syntax error would mean that a name got out of its place; the
    // compiler's words for these must not appear beside the intended message.
    EXPECT_FALSE(result.output.contains(QStringLiteral("unterminated"))) << result.output.toStdString();
    EXPECT_FALSE(result.output.contains(QStringLiteral("expected"))) << result.output.toStdString();
    const GeneratedSources sources = generateSources(*configuration);
    // The electrode's name holds this text. In a comment its opening sign has to be split by a
    // blank, so the unchanged text must not be found.
    EXPECT_FALSE(sources.source.contains(QStringLiteral("int x; /*")));
    // Two underscores would come from an identifier that had to be repaired at its start, as
    // "9lives" would be. The widgets take default names instead, so none is expected.
    EXPECT_FALSE((sources.header + sources.source).contains(QStringLiteral("KV_PLEXA__")));
    // The character reference in the electrode's name is a line feed with #error behind it; kept
    // as it is, it would let the rest of the name open a line as a directive.
    for (const QString &line : linesOf(sources.header + sources.source))
        EXPECT_FALSE(line.startsWith(QLatin1String("#error\""))) << line.toStdString();
}

// A table without elements is no C: the run that writes it says why on the build log, naming what the configuration
// lacks, and says nothing when every table has elements.
TEST_F(GeneratedSourcesCompileTest, TablesWithoutElementsAreReportedWithWhatTheConfigurationLacks)
{
    const struct
    {
        const char *name;
        const char *widgets;
        // Null for a configuration that has nothing to report.
        const char *reason;
    } cases[] = {
        { "no widget", "", "kvcfg_plexa.c cannot compile: the configuration has no widgets" },
        { "a widget without electrodes", "<Widget id=\"Button0\" type=\"ZEDO_BUTTON\"><Electrodes/></Widget>",
          "kvcfg_plexa.c cannot compile: its widgets have no electrodes with a pin of their own" },
        { "a Mibo touchpad without rows",
          "<Widget id=\"Touchpad0\" type=\"MIBO_TOUCHPAD\"><Electrodes><Electrode id=\"Rx0\" kind=\"Column\"/>"
          "</Electrodes></Widget>",
          "kvcfg_plexa.c cannot compile: its widgets have no sensors" },
        { "a Mibo touchpad with a row",
          "<Widget id=\"Touchpad0\" type=\"MIBO_TOUCHPAD\"><Electrodes><Electrode id=\"Rx0\" kind=\"Column\"/>"
          "<Electrode id=\"Tx0\" kind=\"Row\"/></Electrodes></Widget>",
          nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The configurations are read from XML because they need widgets with chosen electrodes or
        // none at all. A touchpad's sensors are its columns times its rows: one Rx without a Tx
        // gives none, while one of each gives a single sensor.
        auto configuration = configurationFromXml(
            QStringLiteral("<Configuration app=\"Plexa\" major=\"2\" minor=\"0\"><Widgets>%1</Widgets></Configuration>")
                .arg(QLatin1String(c.widgets)));
        QString source;
        QStringList errors;
        // The generators are called directly to get at the list of errors. Null is passed for the
        // output that this test does not read.
        KvPlexaGenerators().generateSources(*configuration, QStringLiteral("kvcfg_plexa"), nullptr, &source, &errors);
        // Other messages may be in the list as well, so only those about compiling are counted.
        const QStringList reported = errors.filter(QStringLiteral("cannot compile"));
        if (!c.reason) {
            EXPECT_TRUE(reported.isEmpty()) << reported.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        // One message per run, even though a configuration without widgets lacks electrodes and
        // sensors too: the first thing missing is the one named.
        ASSERT_EQ(reported.size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
        // Only the start is compared, so the message may go on after the reason.
        EXPECT_TRUE(reported.constFirst().startsWith(QLatin1String(c.reason))) << reported.constFirst().toStdString();
    }
}

TEST_F(GeneratedSourcesCompileTest, AnUnresolvedSharedPinStopsTheCompilerNamingTheElectrode)
{
    auto configuration = newConfiguration();
    KvWidget *matrix = addWidget(*configuration, KvEnum::WidgetType::ZEDO_MATRIX_BUTTONS);
    // A single name replaces the electrode's own pin, so when no electrode has it, nothing is left
    // to point at.
    matrix->electrodes().at(0)->properties().pinsProperty()->setVariantValue(QStringLiteral("Nowhere_Sns0"));
    const CompileResult result = compile(*configuration, directory.filePath(QStringLiteral("unresolved")));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.output.contains(
        QStringLiteral("Electrode MatrixButtons0_Col0 shares the pin Nowhere_Sns0, which no electrode has")))
        << result.output.toStdString();
    // The #error must be the whole story: the table still has to hold something that parses in
    // place of the missing pointer, or a syntax error would hide the message that helps.
    EXPECT_FALSE(result.output.contains(QStringLiteral("expected expression"))) << result.output.toStdString();
}

TEST_F(GeneratedSourcesCompileTest, GoldenFilesPinTheExactText)
{
    // KV_UPDATE_GOLDEN=1 rewrites the golden files from the current generator.
    const bool update = qEnvironmentVariableIsSet("KV_UPDATE_GOLDEN");
    for (const char *name : { "empty", "all_types", "gestures", "shields", "diplexing", "all_types_multi_frequency" }) {
        SCOPED_TRACE(name);
        // Begin and end come from separate calls, so configurationCases() has to return the same
        // container each time. The names are compared by content, since equal literals need not
        // share an address.
        const auto found = std::find_if(configurationCases().cbegin(), configurationCases().cend(),
                                        [name](const ConfigurationCase &c) { return qstrcmp(c.name, name) == 0; });
        // The iterator is used below, so a name without a case in the table must end the test
        // here.
        ASSERT_NE(found, configurationCases().cend());
        auto configuration = newConfiguration();
        found->build(*configuration);
        const GeneratedSources sources = generateSources(*configuration);
        const QString base = QStringLiteral(KV_SOURCE_DIR "/tests/plexa/generation/data/golden/%1.").arg(name);
        // The files are written before the comparison, so an updating run compares the new text
        // with itself. Its result says nothing about the generator; the changes to the golden
        // files have to be read instead.
        if (update) {
            writeFile(base + QStringLiteral("h.golden"), sources.header.toUtf8());
            writeFile(base + QStringLiteral("c.golden"), sources.source.toUtf8());
        }
        // The comparison covers the whole text, blanks and line ends included, so an intended
        // change of the generator's output needs new golden files.
        EXPECT_EQ(sources.header.toStdString(), readFile(base + QStringLiteral("h.golden")).toStdString());
        EXPECT_EQ(sources.source.toStdString(), readFile(base + QStringLiteral("c.golden")).toStdString());
    }
}

TEST_F(GeneratedSourcesCompileTest, TheBundledExampleCompiles)
{
    auto configuration = newConfiguration();
    // The manager works on the configuration it is given, so after openFile() the widgets are
    // found in that same object.
    KvConfigManager manager(configuration.get());
    const auto opened = manager.openFile(QStringLiteral(KV_SOURCE_DIR "/examples/board.kvplexa"));
    ASSERT_FALSE(opened.isFailure()) << opened.message().toStdString();
    // A file that opens without an error but brings no widgets would leave nothing of the example
    // to compile.
    ASSERT_GT(configuration->widgetSet()->count(), 0);
    const CompileResult result = compile(*configuration, directory.filePath(QStringLiteral("example")));
    EXPECT_TRUE(result.ok) << result.output.toStdString();
}
