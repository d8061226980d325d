/*
 * Joins the block trees that the chip builder makes into one chip model. The connectors run one
 * after another over a single set of tables holding resources, connections and connection groups,
 * and each group then becomes a switch or a mux. Last, the blocks, the tables' contents and the
 * dependency maps go into one root node, which the returned chip owns.
 */
#include "toolkit/fitter/fitlib/KvFitChipBuild.h"

#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvFitChipMux.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/fitter/fitlib/KvAmuxbusConnector.h"
#include "toolkit/fitter/fitlib/KvClockConnector.h"
#include "toolkit/fitter/fitlib/KvDsiConnector.h"
#include "toolkit/fitter/fitlib/KvFitChipBuilder.h"
#include "toolkit/fitter/fitlib/KvFixedFunctionConnector.h"
#include "toolkit/fitter/fitlib/KvTriggerConnector.h"

namespace orvia::config_toolkit::fitter::fitlib {

using namespace fitchipbuilder;

KvFitChip buildFitChip(const devicedb::KvDcDevice &device)
{
    KvFitChipBuilder builder(device);
    KvFitChipBuildTables tables;
    runFixedFunctionConnector(builder, tables);
    KvClockConnector(builder, tables.resources, tables.connections, tables.groups).connect();
    KvInterruptConnector(builder, tables.resources, tables.connections, tables.groups).connect();
    runTriggerConnector(builder, tables);
    runDsiConnector(builder, tables);
    runAmuxbusConnector(builder, tables);

    // Taken only after the last connector has run, as the table gives up its wires here. The
    // groups refer to resources by plain pointer, which stays good while ownership moves.
    devicedb::KvLocationNode::Resources wires = tables.resources.takeAll();
    makeConnectionMuxes(tables.groups, tables.muxes, tables.switches);
    devicedb::KvLocationNode::Children children;
    // Ownership leaves the builder here and null slots stay behind. The dependency maps still
    // point at the same nodes, since only the owning pointers move.
    for (auto &[name, instances] : builder.blocks) {
        for (auto &entry : instances)
            children.push_back(std::move(entry.second));
    }
    auto root = std::make_unique<devicedb::KvLocationNode>(
        device.name, std::move(children), std::move(tables.muxes), std::move(tables.switches), std::move(wires),
        std::move(tables.connections), builder.forwardDependencies, builder.reverseDependencies);
    return KvFitChip(std::move(root), builder.data, builder.woundings);
}

void makeConnectionMuxes(const KvConnectionGroups &groups, devicedb::KvLocationNode::Resources &muxes,
                         devicedb::KvLocationNode::Resources &switches)
{
    for (const auto &[base, byName] : groups) {
        for (const auto &[group, wires] : byName) {
            const QString name = QStringLiteral("ConnectionMux_%1_%2").arg(base->describe(), group);
            // A group of three wires gives a mux with the base as its one input and three outputs;
            // a group of one gives a switch without register controls.
            if (wires.size() == 1)
                switches.push_back(std::make_unique<KvFitChipSwitch>(name, QString(), false, base, wires.front(),
                                                                     std::vector<KvFitSwitchControl>()));
            else
                muxes.push_back(std::make_unique<KvFitChipMux>(name, QString(), false, false, 1,
                                                               std::vector<KvFitChipRoutingResource *> { base },
                                                               wires));
        }
    }
}

} // namespace orvia::config_toolkit::fitter::fitlib
