#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/codegen/KvAmuxBusModel.h"
#include "tests/toolkit/codegen/KvCodeGenTestSupport.h"
#include "tests/toolkit/codegen/KvExampleDesignGeneration.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The example board's rows in the order of the mux's arms, with their pins and pads.
const struct
{
    const char *pin;
    int pad;
} boardRows[] = {
    { "ioss[0].port[1].pin[0]", 8 },  { "ioss[0].port[1].pin[2]", 10 }, { "ioss[0].port[2].pin[0]", 16 },
    { "ioss[0].port[2].pin[1]", 17 }, { "ioss[0].port[2].pin[2]", 18 }, { "ioss[0].port[2].pin[3]", 19 },
    { "ioss[0].port[2].pin[4]", 20 }, { "ioss[0].port[2].pin[5]", 21 },
};

QString storedBoard()
{
    return QString::fromUtf8(orvia::test::readFile(QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch-board.orvia")));
}

// The text of the row's arm in the design, from its port to the end of the arm.
std::pair<int, int> armSpan(const QString &design, const char *pin)
{
    const int port = design.indexOf(QStringLiteral("<Port name=\"%1\"/>").arg(QLatin1String(pin)));
    return { port, port < 0 ? -1 : design.indexOf(QStringLiteral("</Arm>"), port) };
}

// Makes the row's locked route name the other pin's pad switch onto bus A instead of its own.
void lockOntoPadOf(QString &design, int row, int other)
{
    const auto [start, end] = armSpan(design, boardRows[row].pin);
    ASSERT_GT(end, start);
    QString arm = design.mid(start, end - start);
    const QString own = QStringLiteral("ioss0_pad_amuxa_%1\"").arg(boardRows[row].pad);
    ASSERT_TRUE(arm.contains(own));
    arm.replace(own, QStringLiteral("ioss0_pad_amuxa_%1\"").arg(boardRows[other].pad));
    design.replace(start, end - start, arm);
}

struct RoutedBoard
{
    QString failure;
    QString problem;
};

// Routes the edited board as the router reads it from the file and reads what the generated code joins: the
// routing failure, or what is wrong with the rows' electrodes on the buses (empty when each row's pad is sensed
// over the bus of the select and no row's pad joins the other bus).
RoutedBoard routeBoard(const QString &design)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("touch-board.orvia"));
    orvia::test::writeFile(path, design.toUtf8());
    const QDir output(dir.filePath(QStringLiteral("GeneratedSource")));
    RoutedBoard routed;
    const auto files = orvia::test::generateExampleDesign(
        path, { { "zedo[0].zedo[0]:sense", "zedo[0].zedo[0].sense[1]" } }, output, &routed.failure);
    if (files.empty())
        return routed;
    orvia::test::KvAmuxBusModel hardware(
        orvia::test::generatedBodyOf(output.filePath(QStringLiteral("kvcfg_routing.c"))),
        QString::fromUtf8(orvia::test::readFile(
            QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/include/kv_device_headers.h"))));
    QList<int> pads;
    for (const auto &row : boardRows)
        pads << row.pad;
    routed.problem = hardware.electrodeProblem(pads);
    return routed;
}

} // namespace

// A row whose lock names the pad switch of another row's pin is never routed over that electrode: the router
// refuses, naming the row, the locked switch and the pin it is at. Rows of both ports, each way round.
TEST(KvElectrodeRouting, ALockOnAnotherRowsPadIsRefusedNamingTheRowThePinAndTheLock)
{
    const std::pair<int, int> pairs[] = { { 1, 2 }, { 2, 1 }, { 2, 3 }, { 7, 0 } };
    for (const auto &[row, other] : pairs) {
        SCOPED_TRACE(std::to_string(row) + " on the pad of " + std::to_string(other));
        QString design = storedBoard();
        lockOntoPadOf(design, row, other);
        const RoutedBoard routed = routeBoard(design);
        EXPECT_EQ(routed.failure,
                  QStringLiteral("Cannot route net '%1': the switch 'ioss0_pad_amuxa_%2' locked for %1 is at %3, "
                                 "which the design gives to another row or user")
                      .arg(QLatin1String(boardRows[row].pin))
                      .arg(boardRows[other].pad)
                      .arg(QLatin1String(boardRows[other].pin)));
    }
}

// Two rows that swap pins in the file, each keeping its lock, are refused the same way rather than sensing both
// electrodes on both buses.
TEST(KvElectrodeRouting, RowsSwappingPinsUnderTheirLocksAreRefused)
{
    QString design = storedBoard();
    const QString first = QStringLiteral("<Port name=\"%1\"/>").arg(QLatin1String(boardRows[2].pin));
    const QString second = QStringLiteral("<Port name=\"%1\"/>").arg(QLatin1String(boardRows[3].pin));
    design.replace(first, QStringLiteral("@")).replace(second, first).replace(QStringLiteral("@"), second);
    const RoutedBoard routed = routeBoard(design);
    EXPECT_EQ(routed.failure.toStdString(),
              "Cannot route net 'ioss[0].port[2].pin[1]': the switch 'ioss0_pad_amuxa_16' locked for "
              "ioss[0].port[2].pin[1] is at ioss[0].port[2].pin[0], which the design gives to another row or user");
}

// Locks that leave the rows a way of their own: every row's pad sensed over the bus of the select, no row's pad
// closed onto the other bus as a bridge for the others.
TEST(KvElectrodeRouting, RowsWithLocksOfTheirOwnAreSensedEachOverItsOwnPad)
{
    const struct
    {
        const char *name;
        std::function<void(QString &)> edit;
    } cases[] = {
        { "as stored", [](QString &) {} },
        // The port-2 rows locked onto the bridge of bus B: the buses meet over free pads only.
        { "bus-B bridge",
          [](QString &design) { design.replace(QStringLiteral("amuxt0_aa_"), QStringLiteral("amuxt0_bb_")); } },
        { "every row on bus B",
          [](QString &design) {
              design.replace(QStringLiteral("amuxt0_aa_"), QStringLiteral("amuxt0_bb_"))
                  .replace(QStringLiteral("_pad_amuxa_"), QStringLiteral("_pad_amuxb_"))
                  .replace(QStringLiteral("zedo_sense_a0"), QStringLiteral("zedo_sense_b0"));
          } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString design = storedBoard();
        c.edit(design);
        const RoutedBoard routed = routeBoard(design);
        EXPECT_EQ(routed.failure.toStdString(), "");
        EXPECT_EQ(routed.problem.toStdString(), "");
    }
}
