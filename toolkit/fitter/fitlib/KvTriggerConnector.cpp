/*
 * Builds the trigger routing from the device's trigger layout. Each group becomes two stages:
 * muxes from its input wires to one intermediate wire per output, then one mux per output from its
 * intermediate to the wires of its targets. The builder's data records which group and trigger
 * each input or target wire stands for. When all groups are done, switches link outputs that
 * target another group's input to the wire of that input. Table entries and records point into the
 * layout, so it must stay alive as long as they are used.
 */
#include "toolkit/fitter/fitlib/KvTriggerConnector.h"

#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvFitChipMux.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/fitter/fitlib/KvFitChipBuilder.h"

#include <algorithm>

namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder {

using korpa_arch::KvHwTrigger;
using korpa_arch::KvHwTriggerGroup;
using korpa_arch::KvHwTriggers;
using Wires = std::vector<KvFitChipRoutingResource *>;

namespace {

const QString &triggerSuffix()
{
    static const QString suffix = QStringLiteral("TRIGGERS");
    return suffix;
}

} // namespace

KvResultOrError<const KvHwTriggers *> hwTriggersOf(const devicedb::KvDcDevice &device)
{
    // Static because its address is passed on and the result is a pointer that callers may use
    // after the return.
    static const KvHwTriggers empty;
    return device.loadViaWexelDieView<KvHwTriggers>(
        device.wexelViewPath, false, [](const korpa_arch::KvHwKorpaWexelDieView &view) { return view.triggersFile; },
        korpa_arch::readHwKorpaWexelDieView, korpa_arch::readHwTriggers, &empty);
}

KvTriggerConnector::KvTriggerConnector(KvFitChipBuilder &builder, devicedb::KvLocationNode::Resources &muxes,
                                       devicedb::KvLocationNode::Resources &switches, KvResourceTable &resources,
                                       devicedb::KvLocationNode::WirePorts &connections, KvConnectionGroups &groups)
    : KvIpBlockConnector(builder, resources, connections, groups)
    , m_muxes(muxes)
    , m_switches(switches)
{
}

void runTriggerConnector(KvFitChipBuilder &builder, KvFitChipBuildTables &tables)
{
    KvTriggerConnector(builder, tables.muxes, tables.switches, tables.resources, tables.connections, tables.groups)
        .connect();
}

void KvTriggerConnector::connect()
{
    const KvHwTriggers *layout = valueOf(hwTriggersOf(*builder.device));
    GroupTable groupTable;
    for (const KvHwTriggerGroup &group : layout->groups) {
        // The first group with a given name and number stays in the table.
        groupTable[group.name].emplace(group.number, &group);
        addGroup(group);
    }
    // Runs after the loop because an output may target a group listed later, which must be in the
    // table by then.
    addChainSwitches(*layout, groupTable);
}

Wires KvTriggerConnector::wiresOf(const std::vector<KvHwTrigger> &triggers)
{
    // Wires keep the order and the duplicates of the triggers, so wire i belongs to trigger i;
    // addGroup relies on this when it records them.
    Wires wires;
    for (const KvHwTrigger &trigger : triggers)
        wires.push_back(wireForSignal(trigger.connection, triggerSuffix()));
    return wires;
}

void KvTriggerConnector::addGroup(const KvHwTriggerGroup &group)
{
    const Wires inputs = wiresOf(group.inputs);
    Wires intermediates;
    // Output 0 of group "g" number 2 gets the wire "g[2].intermediate[0]". Having no connection
    // index, it takes no suffix and joins no group.
    for (std::size_t i = 0; i < group.outputs.size(); ++i)
        intermediates.push_back(wireForSignal(
            KvHwSignalConnection { group.name, group.number, QStringLiteral("intermediate"), int(i), -1 },
            triggerSuffix()));
    const QString base = QStringLiteral("%1[%2]").arg(group.name).arg(group.number);

    const auto addMux = [this](const QString &name, bool weight, int capacity, const Wires &in, const Wires &out) {
        m_muxes.push_back(std::make_unique<KvFitChipMux>(name, QString(), weight, true, capacity, in, out));
        // The pointer stays valid as m_muxes grows, since the container holds pointers to the
        // muxes; it serves as a key in the builder's data.
        return m_muxes.back().get();
    };
    if (group.type == korpa_arch::ONE_TO_ONE) {
        for (std::size_t j = 0; j < inputs.size(); ++j) {
            // Input j reaches only intermediate j, through a mux of its own such as "g[2][0]".
            // More inputs than outputs make at() throw; surplus outputs get no first-stage mux.
            const KvFitChipRoutingResource *mux = addMux(QStringLiteral("%1[%2]").arg(base).arg(j), true, 1,
                                                         { inputs[j] }, { intermediates.at(j) });
            builder.data.triggerInputs[mux].emplace(inputs[j], KvTriggerRecord { &group, &group.inputs[j] });
        }
    } else {
        // One mux joins all inputs to all intermediates. Its capacity is the smaller side: 8
        // inputs and 3 outputs give 3.
        const KvFitChipRoutingResource *mux
            = addMux(base, true, int(std::min(inputs.size(), intermediates.size())), inputs, intermediates);
        // If two inputs share a wire, the first record is kept.
        for (std::size_t i = 0; i < inputs.size(); ++i)
            builder.data.triggerInputs[mux].emplace(inputs[i], KvTriggerRecord { &group, &group.inputs[i] });
    }
    // The second stage is the same for both group types: the mux "g[2]_output_0" leads from
    // intermediate 0 to the targets of output 0.
    for (std::size_t k = 0; k < group.outputs.size(); ++k) {
        const Wires targets = wiresOf(group.outputs[k]);
        const KvFitChipRoutingResource *mux
            = addMux(QStringLiteral("%1_output_%2").arg(base).arg(k), false, 1, { intermediates[k] }, targets);
        for (std::size_t t = 0; t < targets.size(); ++t)
            builder.data.triggerOutputs[mux].emplace(targets[t], KvTriggerRecord { &group, &group.outputs[k][t] });
    }
}

void KvTriggerConnector::addChainSwitches(const KvHwTriggers &layout, const GroupTable &groupTable)
{
    for (const KvHwTriggerGroup &group : layout.groups) {
        for (const auto &output : group.outputs) {
            for (const KvHwTrigger &target : output) {
                const auto named = groupTable.find(target.connection.block);
                // Targets that are not an "input" of a known group need no switch; addGroup has
                // already wired them.
                if (named == groupTable.end() || target.connection.signal != QLatin1String("input"))
                    continue;
                const auto numbered = named->second.find(target.connection.inst);
                if (numbered == named->second.end())
                    continue;
                // The target's wire number is the position in the other group's inputs; at()
                // throws when it is out of range.
                const KvHwTrigger &input = numbered->second->inputs.at(std::size_t(target.connection.wire));
                // Both wires exist since addGroup, so these calls only look them up. They differ
                // in name: the output calls the line "h[1].input[4]", while input 4 of that group
                // carries a connection of its own.
                KvFitChipRoutingResource *inputWire = wireForSignal(input.connection, triggerSuffix());
                KvFitChipRoutingResource *targetWire = wireForSignal(target.connection, triggerSuffix());
                // The switch bridges the two names and has an empty list of register controls.
                m_switches.push_back(std::make_unique<KvFitChipSwitch>(
                    signalText(target.connection, true) + QStringLiteral("->") + signalText(input.connection, true),
                    QString(), false, targetWire, inputWire, std::vector<KvFitSwitchControl>()));
            }
        }
    }
}

} // namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder
