/*
 * Checks the two generators that turn routed switches into register writes, using hand-built
 * routes. The switch generator reads the controls of the switches themselves and assigns firmware
 * registers; the other looks up the block that holds a switch in the chip's location tree and sets
 * that block's route enable bits. Both have to merge the values for one register into a single
 * statement, sorted and without repeats, however many switches or connections ask for them.
 */
#include "KvRoutedResources.h"
#include "toolkit/codegen/KvArchIpCodeGen.h"
#include "toolkit/codegen/KvSwitchCodeGen.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/fitter/fitlib/KvFitChip.h"

#include <gtest/gtest.h>

namespace {

using namespace orvia::config_toolkit::config_hw::codegen;
using orvia::config_toolkit::fitter::fitlib::KvFitRegisterControl;
using orvia::config_toolkit::fitter::fitlib::KvFitSwitchControl;
using Control = KvFitRegisterControl;

// One set of switches with the connections that use them, and the statements expected from it.
struct SwitchCase
{
    const char *name;
    // Controls of each switch; switch i is routed by the connections listed in routedBy[i].
    std::vector<std::vector<KvFitSwitchControl>> switches;
    // Needs one entry for each switch, since the test indexes both lists with the same number. { {
    // 0, 1 } } puts a single switch on connections 0 and 1.
    std::vector<std::vector<int>> routedBy;
    std::vector<QString> statements;
};

class SwitchCodeGenTest : public testing::TestWithParam<SwitchCase>
{
};

// The expected text is compared whole, so the order of registers, the order of values and the line
// breaks between joined values all count.
TEST_P(SwitchCodeGenTest, WritesFirmwareRegistersOnce)
{
    orvia::test::KvRoutedResources resources;
    auto *source = resources.port("src", 0, "out");
    // Turns the lists round, from connections per switch to switches per connection, because a
    // route is built for one connection at a time. Without switches it stays empty and no route is
    // made.
    std::map<int, std::vector<const orvia::test::KvRoutedResources::Resource *>> chains;
    for (std::size_t i = 0; i < GetParam().switches.size(); ++i) {
        auto *routed = resources.routeSwitch(QStringLiteral("sw%1").arg(i), GetParam().switches[i]);
        for (int connection : GetParam().routedBy[i])
            chains[connection].push_back(routed);
    }
    for (const auto &[number, chain] : chains) {
        // The tree starts with the source port alone and the switches become its direct followers,
        // side by side and not one behind the other.
        const auto *connection = resources.route(source, {}, { source });
        for (const auto *resource : chain)
            resources.branch(connection, source, resource);
    }

    KvSwitchCodeGen generator;
    generator.generate(resources.routes);
    EXPECT_EQ(generator.sourceText(), GetParam().statements);
    EXPECT_TRUE(generator.headerText().empty());
    // The device header is expected only along with a statement, so switches whose controls are
    // all of other kinds must not pull it in.
    const std::vector<QString> include { QStringLiteral("kv_device_headers") };
    EXPECT_EQ(generator.includes(), GetParam().statements.empty() ? std::vector<QString>() : include);
}

// In SameRegisterJoinedSorted connection 0 brings 0x4u and connection 1 brings 0x1u for REG_A,
// which gives one assignment with 0x1u first. Two separate assignments would let the later one
// overwrite the earlier. SameValueTwice and SwitchOfTwoConnections reach the same value by two
// ways, once through two switches and once through two connections, and expect it a single time.
INSTANTIATE_TEST_SUITE_P(
    Routes, SwitchCodeGenTest,
    testing::Values(
        SwitchCase { "NoSwitch", {}, {}, {} },
        SwitchCase { "OneValue", { { { Control::FIRMWARE, "REG_A", "0x1u" } } }, { { 0 } }, { "REG_A = 0x1u;" } },
        SwitchCase { "SameRegisterJoinedSorted",
                     { { { Control::FIRMWARE, "REG_A", "0x4u" } }, { { Control::FIRMWARE, "REG_A", "0x1u" } } },
                     { { 0 }, { 1 } },
                     { "REG_A = 0x1u |\n\t\t0x4u;" } },
        SwitchCase { "SameValueTwice",
                     { { { Control::FIRMWARE, "REG_A", "0x1u" } }, { { Control::FIRMWARE, "REG_A", "0x1u" } } },
                     { { 0 }, { 0 } },
                     { "REG_A = 0x1u;" } },
        SwitchCase { "SwitchOfTwoConnections", { { { Control::FIRMWARE, "REG_B", "0x2u" } } }, { { 0, 1 } },
                     { "REG_B = 0x2u;" } },
        SwitchCase { "OtherKindsIgnored",
                     { { { Control::CLEAR, "REG_C", "1" },
                         { Control::HARDWARE, "REG_H", "1" },
                         { Control::DSI, "REG_D", "1" },
                         { Control::ROUTE_ENABLE, "REG_R", "1" } } },
                     { { 0 } },
                     {} },
        SwitchCase { "RegistersSorted",
                     { { { Control::FIRMWARE, "REG_Z", "1" }, { Control::FIRMWARE, "REG_A", "2" } } },
                     { { 0 } },
                     { "REG_A = 2;", "REG_Z = 1;" } }),
    [](const auto &info) { return std::string(info.param.name); });

// The statement is an |= and not an assignment, so bits already set in the register are kept.
TEST(ArchIpCodeGenTest, WritesRouteEnableOfTheHoldingBlockOnce)
{
    auto root = std::make_unique<orvia::config_toolkit::devicedb::KvLocationNode>();
    orvia::config_toolkit::devicedb::KvLocationNode *block = root->addChild(QStringLiteral("blk"), 0, QStringLiteral("blk"));
    // EN_B stands before EN_A so that the expected order proves the sorting, and the firmware
    // control between them must not show up in this generator's text.
    block->registerControls = { { Control::ROUTE_ENABLE, "BLK_ROUTE", "BLK_EN_B" },
                                { Control::FIRMWARE, "BLK_FW", "1" },
                                { Control::ROUTE_ENABLE, "BLK_ROUTE", "BLK_EN_A" } };
    // The chip takes over the tree, and the generator finds the node "blk" with index 0 there by
    // the switch location "blk[0]".
    orvia::config_toolkit::fitter::fitlib::KvFitChip chip(std::move(root), {}, {});

    orvia::test::KvRoutedResources resources;
    auto *source = resources.port("src", 0, "out");
    // Two switches of the same block, a switch whose own controls are ignored, and one of a block without a node.
    auto *first = resources.routeSwitch("a", { { Control::FIRMWARE, "OWN", "1" } }, "blk[0]");
    auto *second = resources.routeSwitch("b", {}, "blk[0]");
    auto *elsewhere = resources.routeSwitch("c", {}, "gone[3]");
    resources.route(source, {}, { source, first, second, elsewhere });

    KvArchIpCodeGen generator(&chip);
    generator.generate(resources.routes);
    EXPECT_EQ(generator.sourceText(), std::vector<QString> { "BLK_ROUTE |= BLK_EN_A |\n\t\tBLK_EN_B;" });
    EXPECT_TRUE(generator.includes().empty());

    // A second run without routes has to drop the statements of the first, so a generator can be
    // used again.
    generator.generate({});
    EXPECT_TRUE(generator.sourceText().empty());
}

} // namespace
