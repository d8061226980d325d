// The design road of the real program on a configuration whose rows changed since the design was saved with it:
// every sensor keeps the pin the design stores beside its name, the routes locked for that pin go with it, and the
// generated routing senses each row over its own pad.
#include "tests/app/KvProgramRun.h"
#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/codegen/KvAmuxBusModel.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using orvia::test::proximityMovedFirst;
using orvia::test::widgetOf;
using orvia::test::withoutWidgets;
using orvia::test::withTheShield;

QString buttonWidget(const QString &configuration)
{
    return widgetOf(configuration, QStringLiteral("Button0"));
}

// The locks the example design stores, one for each of its eight rows.
constexpr int storedLocks = 8;

const struct KvPinNamesRunCase
{
    const char *name;
    std::function<QString(const QString &)> edit;
    // The pin of each row, "P<port>.<pin>", or "none".
    std::map<std::string, std::string> pins;
    // Whether the design file is left exactly as stored.
    bool designUnchanged;
    // The rows that went, each with its pin, whose locks are dropped and warned of.
    std::vector<std::pair<const char *, const char *>> dropped;
} pinNamesRunCases[] = {
    { "configuration as saved with the design",
      [](const QString &configuration) { return configuration; },
      { { "Cmod", "P1.0" },
        { "Button0_Sns0", "P1.2" },
        { "LinearSlider0_Sns0", "P2.0" },
        { "LinearSlider0_Sns4", "P2.4" },
        { "Proximity0_Sns0", "P2.5" } },
      true,
      {} },
    { "Button0 removed",
      [](const QString &configuration) { return QString(configuration).remove(buttonWidget(configuration)); },
      { { "Cmod", "P1.0" },
        { "LinearSlider0_Sns0", "P2.0" },
        { "LinearSlider0_Sns1", "P2.1" },
        { "LinearSlider0_Sns4", "P2.4" },
        { "Proximity0_Sns0", "P2.5" } },
      false,
      { { "Button0_Sns0", "ioss[0].port[1].pin[2]" } } },
    { "a copy of Button0 inserted before it",
      [](const QString &configuration) {
          const QString button = buttonWidget(configuration);
          QString copy = button;
          copy.replace(QStringLiteral("id=\"Button0\""), QStringLiteral("id=\"Button1\""));
          return QString(configuration).replace(button, copy + button);
      },
      { { "Cmod", "P1.0" },
        { "Button1_Sns0", "none" },
        { "Button0_Sns0", "P1.2" },
        { "LinearSlider0_Sns0", "P2.0" },
        { "Proximity0_Sns0", "P2.5" } },
      false,
      {} },
    { "the shield switched on",
      withTheShield,
      { { "Cmod", "P1.0" },
        { "Shield0", "none" },
        { "Button0_Sns0", "P1.2" },
        { "LinearSlider0_Sns0", "P2.0" },
        { "Proximity0_Sns0", "P2.5" } },
      false,
      {} },
    { "Button0 renamed",
      [](const QString &configuration) {
          return QString(configuration)
              .replace(QStringLiteral("<Widget id=\"Button0\""), QStringLiteral("<Widget id=\"Key0\""));
      },
      { { "Cmod", "P1.0" }, { "Key0_Sns0", "P1.2" }, { "LinearSlider0_Sns0", "P2.0" }, { "Proximity0_Sns0", "P2.5" } },
      false,
      {} },
    { "LinearSlider0 removed",
      [](const QString &configuration) { return withoutWidgets(configuration, { QStringLiteral("LinearSlider0") }); },
      { { "Cmod", "P1.0" }, { "Button0_Sns0", "P1.2" }, { "Proximity0_Sns0", "P2.5" } },
      false,
      { { "LinearSlider0_Sns0", "ioss[0].port[2].pin[0]" },
        { "LinearSlider0_Sns1", "ioss[0].port[2].pin[1]" },
        { "LinearSlider0_Sns2", "ioss[0].port[2].pin[2]" },
        { "LinearSlider0_Sns3", "ioss[0].port[2].pin[3]" },
        { "LinearSlider0_Sns4", "ioss[0].port[2].pin[4]" } } },
    { "Proximity0 removed",
      [](const QString &configuration) { return withoutWidgets(configuration, { QStringLiteral("Proximity0") }); },
      { { "Cmod", "P1.0" }, { "Button0_Sns0", "P1.2" }, { "LinearSlider0_Sns4", "P2.4" } },
      false,
      { { "Proximity0_Sns0", "ioss[0].port[2].pin[5]" } } },
    { "Button0 and Proximity0 removed",
      [](const QString &configuration) {
          return withoutWidgets(configuration, { QStringLiteral("Button0"), QStringLiteral("Proximity0") });
      },
      { { "Cmod", "P1.0" }, { "LinearSlider0_Sns0", "P2.0" }, { "LinearSlider0_Sns4", "P2.4" } },
      false,
      { { "Button0_Sns0", "ioss[0].port[1].pin[2]" }, { "Proximity0_Sns0", "ioss[0].port[2].pin[5]" } } },
    { "Button0 and LinearSlider0 removed",
      [](const QString &configuration) {
          return withoutWidgets(configuration, { QStringLiteral("Button0"), QStringLiteral("LinearSlider0") });
      },
      { { "Cmod", "P1.0" }, { "Proximity0_Sns0", "P2.5" } },
      false,
      { { "Button0_Sns0", "ioss[0].port[1].pin[2]" },
        { "LinearSlider0_Sns0", "ioss[0].port[2].pin[0]" },
        { "LinearSlider0_Sns1", "ioss[0].port[2].pin[1]" },
        { "LinearSlider0_Sns2", "ioss[0].port[2].pin[2]" },
        { "LinearSlider0_Sns3", "ioss[0].port[2].pin[3]" },
        { "LinearSlider0_Sns4", "ioss[0].port[2].pin[4]" } } },
    { "the slider cut to three segments",
      orvia::test::sliderCutToThreeSegments,
      { { "Cmod", "P1.0" }, { "LinearSlider0_Sns2", "P2.2" }, { "Proximity0_Sns0", "P2.5" } },
      false,
      { { "LinearSlider0_Sns3", "ioss[0].port[2].pin[3]" }, { "LinearSlider0_Sns4", "ioss[0].port[2].pin[4]" } } },
    { "the slider cut to three segments with the shield on",
      [](const QString &configuration) { return withTheShield(orvia::test::sliderCutToThreeSegments(configuration)); },
      { { "Cmod", "P1.0" }, { "Shield0", "none" }, { "Button0_Sns0", "P1.2" }, { "Proximity0_Sns0", "P2.5" } },
      false,
      { { "LinearSlider0_Sns3", "ioss[0].port[2].pin[3]" }, { "LinearSlider0_Sns4", "ioss[0].port[2].pin[4]" } } },
    { "Proximity0 moved first and Button0 removed",
      [](const QString &configuration) {
          return withoutWidgets(proximityMovedFirst(configuration), { QStringLiteral("Button0") });
      },
      { { "Cmod", "P1.0" }, { "Proximity0_Sns0", "P2.5" }, { "LinearSlider0_Sns0", "P2.0" } },
      false,
      { { "Button0_Sns0", "ioss[0].port[1].pin[2]" } } },
};

void PrintTo(const KvPinNamesRunCase &c, std::ostream *out)
{
    *out << c.name;
}

// The example pads of a pin: port 1 from pad 8, port 2 from pad 16.
int padOf(int port, int pin)
{
    return port * 8 + pin;
}

class KvDesignPinNamesRunTest : public ::testing::TestWithParam<KvPinNamesRunCase>
{
protected:
    void SetUp() override { ASSERT_TRUE(orvia::test::prepareTouchBoardFolders(m_home, m_work)); }

    QString path(const QString &relative) const { return m_work.path() + QLatin1Char('/') + relative; }

    orvia::test::KvRun run()
    {
        QProcessEnvironment noKits;
        noKits.insert(QStringLiteral("KV_SUPPORTED_KITS"), QString());
        return orvia::test::runProgram(orvia::test::touchBoardDesignArguments(m_work.path()), m_home.path(),
                                       path(QStringLiteral("board")), m_home.path() + QStringLiteral("/runtime"),
                                       noKits, 120000);
    }

    QTemporaryDir m_home;
    QTemporaryDir m_work;
};

// The pin the generated sources give the row: "P<port>.<pin>", or "none".
std::string generatedPin(const QString &peripherals, const QString &row)
{
    const QRegularExpression port(QStringLiteral("#define %1_PORT_NUM \\((\\d+)U\\)").arg(row));
    const QRegularExpression pin(QStringLiteral("#define %1_PIN \\((\\d+)U\\)").arg(row));
    const auto portMatch = port.match(peripherals);
    const auto pinMatch = pin.match(peripherals);
    if (!portMatch.hasMatch() || !pinMatch.hasMatch())
        return "none";
    return ("P" + portMatch.captured(1) + "." + pinMatch.captured(1)).toStdString();
}

// The pads whose switches the locks of the sense mux's arm holding the pin name; empty when no arm holds it.
QSet<int> lockedPadsOfArm(const QString &design, int port, int pin)
{
    const QRegularExpression arm(
        QStringLiteral("<Arm[^>]*>\\s*<Port name=\"ioss\\[0\\]\\.port\\[%1\\]\\.pin\\[%2\\]\"/>"
                       "(.*?)</Arm>")
            .arg(port)
            .arg(pin),
        QRegularExpression::DotMatchesEverythingOption);
    const QString sense
        = design.section(QStringLiteral("<Mux name=\"sense\""), 1).section(QStringLiteral("</Mux>"), 0, 0);
    QSet<int> pads;
    const auto found = arm.match(sense);
    if (!found.hasMatch())
        return { -1 };
    const QRegularExpression padSwitch(QStringLiteral("ioss0_pad_amux[ab]_(\\d+)"));
    for (auto match = padSwitch.globalMatch(found.captured(1)); match.hasNext();)
        pads.insert(match.next().captured(1).toInt());
    return pads;
}

} // namespace

TEST_P(KvDesignPinNamesRunTest, EveryRowKeepsItsPinItsLocksAndItsOwnPad)
{
    const KvPinNamesRunCase &c = GetParam();
    const QString configurationPath = path(QStringLiteral("board/touch.kvplexa"));
    const QString stored = QString::fromUtf8(orvia::test::readFile(configurationPath));
    ASSERT_FALSE(buttonWidget(stored).isEmpty());
    orvia::test::writeFile(configurationPath, c.edit(stored).toUtf8());
    const QByteArray storedDesign = orvia::test::readFile(path(QStringLiteral("board/touch.orvia")));

    const orvia::test::KvRun result = run();
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QString output = result.out + result.err;

    const QString peripherals
        = QString::fromUtf8(orvia::test::readFile(path(QStringLiteral("board/GeneratedSource/kvcfg_peripherals.h"))));
    const QString design = QString::fromUtf8(orvia::test::readFile(path(QStringLiteral("board/touch.orvia"))));
    const QString routing
        = QString::fromUtf8(orvia::test::readFile(path(QStringLiteral("board/GeneratedSource/kvcfg_routing.c"))));
    const QString deviceHeader = QString::fromUtf8(orvia::test::readFile(
        QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/include/kv_device_headers.h")));
    for (const auto &[row, pin] : c.pins) {
        SCOPED_TRACE(row);
        EXPECT_EQ(generatedPin(peripherals, QString::fromStdString(row)), pin);
        if (pin == "none") {
            EXPECT_TRUE(output.contains(QStringLiteral("%1 Sensor is not assigned").arg(QString::fromStdString(row))))
                << output.toStdString();
        }
    }
    // Every row with a pin: the arm that holds the pin keeps the lock made for it, and the routing senses the row
    // over its pad; no pad switch closes for no row.
    orvia::test::KvAmuxBusModel hardware(routing, deviceHeader);
    QSet<int> rowPads;
    const QRegularExpression rowPort(QStringLiteral("#define (\\w+)_PORT_NUM \\((\\d+)U\\)"));
    for (auto match = rowPort.globalMatch(peripherals); match.hasNext();) {
        const auto found = match.next();
        const QString row = found.captured(1);
        SCOPED_TRACE(row.toStdString());
        const int port = found.captured(2).toInt();
        const int pin = QString::fromStdString(generatedPin(peripherals, row)).section(QLatin1Char('.'), 1).toInt();
        const int pad = padOf(port, pin);
        rowPads.insert(pad);
        EXPECT_EQ(lockedPadsOfArm(design, port, pin), QSet<int> { pad });
        // Cmod is no sensor electrode.
        if (row != QStringLiteral("Cmod")) {
            EXPECT_TRUE(hardware.sensed(pad)) << "pad " << pad;
        }
    }
    EXPECT_EQ(rowPads.size(), storedLocks - int(c.dropped.size()));
    for (const int pad : hardware.closedPads())
        EXPECT_TRUE(rowPads.contains(pad)) << "the pad switch of pad " << pad << " is closed for no row";
    // Every lock went with its pin; the lock of each pin that no row has any more is dropped and said once, on the
    // build log and in the notices header, by the row and the pin it was made for. Every stored lock is either kept
    // or told of.
    const QStringList droppedLines = output.split(QLatin1Char('\n')).filter(QStringLiteral("was dropped"));
    const QString notices
        = QString::fromUtf8(orvia::test::readFile(path(QStringLiteral("board/GeneratedSource/kvcfg_notices.h"))));
    const QStringList droppedDirectives = notices.split(QLatin1Char('\n')).filter(QStringLiteral("was dropped"));
    EXPECT_EQ(droppedLines.size(), int(c.dropped.size())) << output.toStdString();
    EXPECT_EQ(droppedDirectives.size(), int(c.dropped.size())) << notices.toStdString();
    for (const auto &[row, pin] : c.dropped) {
        const QString named = QStringLiteral("of the row '%1' on %2 ").arg(QLatin1String(row), QLatin1String(pin));
        EXPECT_EQ(droppedLines.filter(named).size(), 1) << named.toStdString() << "\n" << output.toStdString();
        EXPECT_EQ(droppedDirectives.filter(QStringLiteral("#warning \"")).filter(named).size(), 1)
            << named.toStdString() << "\n" << notices.toStdString();
    }
    EXPECT_EQ(design.count(QStringLiteral("<LockedRoute ")) + droppedLines.size(), storedLocks);
    // Each row keeps a pin of its own (or none), whichever arm it moved to: no two rows are said to share one.
    EXPECT_EQ(output.split(QLatin1Char('\n')).filter(QStringLiteral("both on the pin")), QStringList())
        << output.toStdString();
    EXPECT_FALSE(notices.contains(QStringLiteral("both on the pin"))) << notices.toStdString();
    if (c.designUnchanged) {
        EXPECT_EQ(design.toUtf8(), storedDesign);
    }
}

INSTANTIATE_TEST_SUITE_P(ChangedRows, KvDesignPinNamesRunTest, ::testing::ValuesIn(pinNamesRunCases),
                         [](const ::testing::TestParamInfo<KvPinNamesRunCase> &info) {
                             return orvia::test::testCaseName(info.param.name);
                         });
