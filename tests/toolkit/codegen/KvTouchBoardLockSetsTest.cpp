#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/codegen/KvAmuxBusModel.h"
#include "tests/toolkit/codegen/KvCodeGenTestSupport.h"
#include "tests/toolkit/codegen/KvExampleDesignGeneration.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// The example board's sensing rows in the order of the mux's arms, with their pads: Cmod on P1.0, Button0 on P1.2
// and the slider on P2.0 to P2.5.
const struct
{
    const char *pin;
    int pad;
} touchBoardRows[] = {
    { "ioss[0].port[1].pin[0]", 8 },  { "ioss[0].port[1].pin[2]", 10 }, { "ioss[0].port[2].pin[0]", 16 },
    { "ioss[0].port[2].pin[1]", 17 }, { "ioss[0].port[2].pin[2]", 18 }, { "ioss[0].port[2].pin[3]", 19 },
    { "ioss[0].port[2].pin[4]", 20 }, { "ioss[0].port[2].pin[5]", 21 },
};
constexpr unsigned kTouchBoardRows = sizeof(touchBoardRows) / sizeof(touchBoardRows[0]);

// The stored board with the rows of the mask locked onto the bus and the locked routes of all other rows dropped.
// The board stores every row locked onto bus A; a row goes to bus B with its pad switch, its bridge halves and the
// channel's sense switch of bus B.
QString boardWithRowsLockedOnto(QString design, unsigned mask, char bus)
{
    static const QRegularExpression lockedRoute(QStringLiteral("\\s*<LockedRoute[^>]*>.*?</LockedRoute>"),
                                                QRegularExpression::DotMatchesEverythingOption);
    for (unsigned row = 0; row < kTouchBoardRows; ++row) {
        const int port
            = design.indexOf(QStringLiteral("<Port name=\"%1\"/>").arg(QLatin1String(touchBoardRows[row].pin)));
        const int end = design.indexOf(QStringLiteral("</Arm>"), port);
        if (port < 0 || end < 0) {
            ADD_FAILURE() << "no arm for " << touchBoardRows[row].pin;
            return design;
        }
        QString arm = design.mid(port, end - port);
        if (!(mask & (1u << row)))
            arm.remove(lockedRoute);
        else if (bus == 'B')
            arm.replace(QStringLiteral("amuxt0_aa_"), QStringLiteral("amuxt0_bb_"))
                .replace(QStringLiteral("_pad_amuxa_"), QStringLiteral("_pad_amuxb_"))
                .replace(QStringLiteral("zedo_sense_a0"), QStringLiteral("zedo_sense_b0"));
        design.replace(port, end - port, arm);
    }
    return design;
}

// What the generated routing code does wrong for the board: a row the channel does not sense over the bus, a pad
// switch closed for no row, or a select naming another bus; empty when every row is sensed over it.
std::string senseProblem(const QString &source, const QString &deviceHeader, char bus)
{
    orvia::test::KvAmuxBusModel hardware(source, deviceHeader);
    if (hardware.sensedBus() != QLatin1Char(bus))
        return std::string("the select names bus ") + QString(hardware.sensedBus()).toStdString();
    QSet<int> unnamedPads = hardware.closedPads();
    for (const auto &row : touchBoardRows) {
        if (!hardware.sensed(row.pad))
            return "pad " + std::to_string(row.pad) + " is not sensed";
        unnamedPads.remove(row.pad);
    }
    if (!unnamedPads.isEmpty())
        return "the pad switch of pad " + std::to_string(*unnamedPads.begin()) + " is closed for no row";
    return {};
}

// A temporary folder in memory where the system has one: each set's sources are written and flushed to the disk one
// file at a time, and on a disk the flushes of 510 generations would take most of the test's time.
std::unique_ptr<QTemporaryDir> folderInMemory()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    if (memory.isDir() && memory.isWritable())
        return std::make_unique<QTemporaryDir>(memory.filePath() + QStringLiteral("/codegen_tests-XXXXXX"));
    return std::make_unique<QTemporaryDir>();
}

class KvTouchBoardLockSetsOnBus : public ::testing::TestWithParam<char>
{
};

} // namespace

// Every set of the example board's rows locked onto one bus, A or B, with the other rows unlocked: the board routes,
// and the generated code senses every row over that bus. All 255 sets a bus, each routed by the router on the
// example library, generated and read back through the bus model; a test per bus, so that the buses go side by side.
TEST_P(KvTouchBoardLockSetsOnBus, EverySetOfRowsLockedOntoOneBusIsSensedOverIt)
{
    const char bus = GetParam();
    const QString stored
        = QString::fromUtf8(orvia::test::readFile(QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch-board.orvia")));
    const QString deviceHeader = QString::fromUtf8(orvia::test::readFile(
        QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/include/kv_device_headers.h")));
    ASSERT_FALSE(stored.isEmpty());
    const std::unique_ptr<QTemporaryDir> dir = folderInMemory();
    ASSERT_TRUE(dir->isValid());
    int refused = 0, wronglySensed = 0;
    for (unsigned mask = 1; mask < (1u << kTouchBoardRows); ++mask) {
        SCOPED_TRACE(std::string("bus ") + bus + ", rows locked " + std::to_string(mask));
        const QString folder = dir->filePath(QStringLiteral("%1%2").arg(QLatin1Char(bus)).arg(mask));
        const QString path = folder + QStringLiteral("/touch-board.orvia");
        orvia::test::writeFile(path, boardWithRowsLockedOnto(stored, mask, bus).toUtf8());
        const QDir output(folder + QStringLiteral("/GeneratedSource"));
        QString failure;
        const auto files = orvia::test::generateExampleDesign(
            path, { { "zedo[0].zedo[0]:sense", "zedo[0].zedo[0].sense[1]" } }, output, &failure);
        if (files.empty()) {
            ++refused;
            ADD_FAILURE() << "refused: " << failure.toStdString();
            continue;
        }
        const std::string problem = senseProblem(
            orvia::test::generatedBodyOf(output.filePath(QStringLiteral("kvcfg_routing.c"))), deviceHeader, bus);
        wronglySensed += problem.empty() ? 0 : 1;
        EXPECT_EQ(problem, "");
        QDir(folder).removeRecursively();
    }
    std::printf("rows locked onto bus %c: %u sets, refused %d, routed but not sensed over the bus %d\n", bus,
                (1u << kTouchBoardRows) - 1, refused, wronglySensed);
}

INSTANTIATE_TEST_SUITE_P(KvTouchBoardLockSets, KvTouchBoardLockSetsOnBus, ::testing::Values('A', 'B'),
                         [](const ::testing::TestParamInfo<char> &info) { return std::string("Bus") + info.param; });
