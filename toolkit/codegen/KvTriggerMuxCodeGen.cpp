/*
 * Turns the trigger multiplexers that routes pass through into driver calls for the source and
 * terminal defines for the header. generate() walks each route from its root and classifies the
 * edges between wires and muxes: an edge into a mux gives a trigger group its input, an edge out
 * of it adds an output. The results are kept as connections per group and as defines per port, and
 * the text methods only format them, so generate() has to run first. Sorting in the text methods
 * puts statements and define blocks in text order.
 */
#include "toolkit/codegen/KvTriggerMuxCodeGen.h"

#include "base/KvStringUtils.h"
#include "toolkit/codegen/KvAliasContext.h"
#include "toolkit/codegen/KvFirmwareSections.h"
#include "toolkit/codegen/KvRouteTreeWalk.h"
#include "toolkit/devicedb/KvFitChipMux.h"
#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvFitChipWire.h"
#include "toolkit/fitter/fitlib/KvFitChipData.h"
#include "toolkit/fitter/router/KvRoutingConnection.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace orvia::config_toolkit::config_hw::codegen {

namespace {

using fitter::fitlib::KvFitChipMux;
using fitter::fitlib::KvFitChipPort;
using fitter::fitlib::KvFitChipRoutingResource;
using fitter::fitlib::KvFitChipWire;
using fitter::fitlib::KvTriggerRecord;
using fitter::fitlib::KvTriggerTable;
using korpa_arch::KvHwTrigger;
using korpa_arch::KvHwTriggerGroup;
using korpa_arch::KvHwTriggerType;

// Result of comparing the input's trigger type with the first target's; it selects the type
// argument of the driver call or leads to an "#error" line.
enum class TriggerTypeMatch { Incompatible, Level, Edge };

// The table is keyed by mux first and wire second, whichever way the signal runs. The result
// points into the table, or is null when either key is absent.
const KvTriggerRecord *findTrigger(const KvTriggerTable &table, const KvFitChipRoutingResource *mux,
                                   const KvFitChipRoutingResource *wire)
{
    const auto byMux = table.find(mux);
    if (byMux == table.end())
        return nullptr;
    const auto byWire = byMux->second.find(wire);
    return byWire == byMux->second.end() ? nullptr : &byWire->second;
}

const std::vector<const KvFitChipRoutingResource *> &followersOf(const KvRouteTree &tree,
                                                                 const KvFitChipRoutingResource *resource)
{
    // Static, because a reference to it is returned for resources that have no entry in the tree.
    static const std::vector<const KvFitChipRoutingResource *> none;
    const auto found = tree.find(resource);
    return found == tree.end() ? none : found->second;
}

// The ports at the ends of the branches below a resource, depth first.
std::vector<const KvFitChipPort *> leafPorts(const KvRouteTree &tree, const KvFitChipRoutingResource *start)
{
    std::vector<const KvFitChipPort *> ports;
    std::vector<const KvFitChipRoutingResource *> stack { start };
    std::set<const KvFitChipRoutingResource *> seen;
    while (!stack.empty()) {
        const KvFitChipRoutingResource *resource = stack.back();
        stack.pop_back();
        if (!seen.insert(resource).second)
            continue;
        const auto &followers = followersOf(tree, resource);
        if (followers.empty()) {
            // A branch that ends in something other than a port adds nothing. A start without
            // followers is itself such an end.
            if (const auto *port = dynamic_cast<const KvFitChipPort *>(resource))
                ports.push_back(port);
            continue;
        }
        for (auto follower = followers.rbegin(); follower != followers.rend(); ++follower)
            stack.push_back(*follower);
    }
    return ports;
}

// One bit per type, level 1 and edge 2, so that an AND of two masks leaves the types both sides
// support.
int triggerMask(KvHwTriggerType type)
{
    switch (type) {
    case korpa_arch::EDGE: return 2;
    case korpa_arch::LEVEL: return 1;
    case korpa_arch::BOTH: return 3;
    }
    return 0;
}

QString triggerTypeName(KvHwTriggerType type)
{
    switch (type) {
    case korpa_arch::EDGE: return QStringLiteral("EDGE");
    case korpa_arch::LEVEL: return QStringLiteral("LEVEL");
    case korpa_arch::BOTH: return QStringLiteral("BOTH");
    }
    return QString();
}

// Stands for the whole connection in the type check: the first trigger of the first output entry,
// or null when there is none.
const KvHwTrigger *firstTarget(const KvTriggerConnection &connection)
{
    if (connection.outputs.empty() || connection.outputs.begin()->second.empty())
        return nullptr;
    return connection.outputs.begin()->second.front();
}

// Reads the input and the group without a check; triggerStatements rejects a connection that lacks
// either before it calls this.
TriggerTypeMatch triggerTypeCompatibility(const KvTriggerConnection &connection)
{
    const KvHwTrigger *target = firstTarget(connection);
    if (!target)
        return TriggerTypeMatch::Incompatible;
    // A target whose connection names the group itself counts as level, without a look at the
    // masks.
    if (target->connection.block == connection.group->name)
        return TriggerTypeMatch::Level;
    // Level wins when both types are shared: BOTH with BOTH is 3 & 3 = 3, hence Level. EDGE with
    // BOTH is 2 & 3 = 2, hence Edge, and EDGE with LEVEL is 2 & 1 = 0, hence Incompatible.
    switch (triggerMask(target->triggerOn) & triggerMask(connection.input->triggerOn)) {
    case 1:
    case 3: return TriggerTypeMatch::Level;
    case 2: return TriggerTypeMatch::Edge;
    default: return TriggerTypeMatch::Incompatible;
    }
}

} // namespace

// State of the walk over one route. minDepth is the smallest depth at which an input trigger was
// found so far, across all groups of the route.
struct KvTriggerMuxCodeGen::ConnectionWalk
{
    const fitter::router::KvRoutingConnection *connection = nullptr;
    const KvRouteTree *tree = nullptr;
    std::optional<int> minDepth;
    std::map<const KvHwTriggerGroup *, KvTriggerConnection> groups;

    // The input edge and the output edges of a group are met separately; going through the same
    // entry joins them into one connection.
    KvTriggerConnection &groupEntry(const KvHwTriggerGroup *group)
    {
        KvTriggerConnection &entry = groups[group];
        entry.group = group;
        return entry;
    }
};

KvTriggerMuxCodeGen::KvTriggerMuxCodeGen(const fitter::fitlib::KvFitChipData *chipData, InstanceName instanceName,
                                         Aliases aliases)
    : m_chipData(chipData)
    , m_instanceName(std::move(instanceName))
    , m_aliases(std::move(aliases))
{
}

std::vector<QString> KvTriggerMuxCodeGen::includes() const
{
    // Groups of type OTHER get no driver call and so do not ask for the includes.
    const bool driverCalls = std::any_of(m_connections.begin(), m_connections.end(), [](const auto &connection) {
        return connection.group->type == korpa_arch::MUX || connection.group->type == korpa_arch::ONE_TO_ONE;
    });
    if (!driverCalls)
        return {};
    return { QStringLiteral("kv_trigmux"), QStringLiteral("stdbool") };
}

void KvTriggerMuxCodeGen::generate(const KvDeviceRoutes &routes)
{
    // All three results are emptied before the null check, so that nothing of an earlier run
    // survives.
    m_connections.clear();
    m_inputDefines.clear();
    m_outputDefines.clear();
    if (!m_chipData)
        return;
    for (const auto &[connection, tree] : routes) {
        ConnectionWalk walk;
        walk.connection = connection;
        walk.tree = &tree;
        walkRoute(walk);
        for (auto &entry : walk.groups)
            m_connections.push_back(std::move(entry.second));
    }
    // Connections with the same group number keep the order in which they were collected.
    std::stable_sort(m_connections.begin(), m_connections.end(),
                     [](const auto &a, const auto &b) { return a.group->number < b.group->number; });
}

void KvTriggerMuxCodeGen::walkRoute(ConnectionWalk &walk)
{
    const KvFitChipRoutingResource *root = routeRoot(*walk.tree);
    if (!root)
        return;
    std::vector<std::pair<const KvFitChipRoutingResource *, int>> stack { { root, 0 } };
    std::set<const KvFitChipRoutingResource *> taken;
    while (!stack.empty()) {
        // Copied, not referenced, since pop_back() destroys the stack entry.
        const auto [resource, depth] = stack.back();
        stack.pop_back();
        if (!taken.insert(resource).second)
            continue;
        // An edge is recorded before it is known whether the follower was already taken, so a
        // second edge into the same resource still counts. Depth is the number of edges from the
        // root to the resource the edge leaves.
        for (const KvFitChipRoutingResource *follower : followersOf(*walk.tree, resource)) {
            stack.emplace_back(follower, depth + 1);
            recordTriggerEdge(walk, resource, follower, depth);
        }
    }
}

// A wire followed by a mux is an input of a trigger group, a mux followed by a wire an output.
// Other pairs, and pairs not in the trigger tables, are ignored.
void KvTriggerMuxCodeGen::recordTriggerEdge(ConnectionWalk &walk, const KvFitChipRoutingResource *from,
                                            const KvFitChipRoutingResource *to, int depth)
{
    const bool entering = dynamic_cast<const KvFitChipWire *>(from) && dynamic_cast<const KvFitChipMux *>(to);
    const bool leaving = dynamic_cast<const KvFitChipMux *>(from) && dynamic_cast<const KvFitChipWire *>(to);
    if (entering) {
        const KvTriggerRecord *input = findTrigger(m_chipData->triggerInputs, to, from);
        if (!input)
            return;
        // A group holds one input: a further input edge of the same group on this route replaces
        // the earlier one.
        walk.groupEntry(input->first).input = input->second;
        const KvFitChipPort *source = walk.connection ? walk.connection->source : nullptr;
        std::set<QString> &defines = m_inputDefines[source];
        // Only the input triggers nearest the root name the source: edges found at depths 3, 1 and
        // 1 leave the two of depth 1, the first of them clearing what depth 3 had added. The
        // group's input above is set whatever the depth.
        if (walk.minDepth && depth > *walk.minDepth)
            return;
        if (walk.minDepth && depth < *walk.minDepth)
            defines.clear();
        walk.minDepth = depth;
        defines.insert(input->second->define);
    } else if (leaving) {
        const KvTriggerRecord *target = findTrigger(m_chipData->triggerOutputs, from, to);
        if (!target)
            return;
        // Triggers with the same number are gathered in one list, which later becomes a single
        // OR-ed argument.
        walk.groupEntry(target->first).outputs[target->second->number].push_back(target->second);
        // A port behind several muxes in a row lies below the output edge of each. The walk meets
        // the upper edge first, so the define of the last mux before the port remains.
        for (const KvFitChipPort *port : leafPorts(*walk.tree, to))
            m_outputDefines[port] = target->second->define;
    }
}

std::vector<QString> KvTriggerMuxCodeGen::triggerStatements(const KvTriggerConnection &connection)
{
    // A group of which the route showed only output edges has no input and gives no statement.
    if (!connection.input || !connection.group)
        return {};
    QStringList outputTexts;
    for (const auto &output : connection.outputs) {
        // Triggers A and B under one output number give the text "A | B".
        QStringList defines;
        for (const KvHwTrigger *target : output.second)
            defines << target->define;
        outputTexts << defines.join(QStringLiteral(" | "));
    }
    const TriggerTypeMatch match = triggerTypeCompatibility(connection);
    if (match == TriggerTypeMatch::Incompatible) {
        const KvHwTrigger *target = firstTarget(connection);
        // Without any output there is nothing to connect and nothing to report. Otherwise the type
        // conflict becomes an "#error" line, which stops the build of the generated source.
        if (!target)
            return {};
        return { QStringLiteral("#error Trigger group number %1 connects input type %2 to output type %3")
                     .arg(connection.group->number)
                     .arg(triggerTypeName(connection.input->triggerOn), triggerTypeName(target->triggerOn)) };
    }
    const QString type
        = match == TriggerTypeMatch::Level ? QStringLiteral("TRIGGER_TYPE_LEVEL") : QStringLiteral("TRIGGER_TYPE_EDGE");
    std::vector<QString> statements;
    // A MUX group gets one call per output number. A ONE_TO_ONE group gets a single call with the
    // first output text and without the input define; that text exists, since a connection without
    // outputs has already returned.
    switch (connection.group->type) {
    case korpa_arch::MUX:
        for (const QString &output : outputTexts)
            statements.push_back(QStringLiteral("Kv_TrigMux_Connect(%1, %2, false, %3);")
                                     .arg(connection.input->define, output, type));
        break;
    case korpa_arch::ONE_TO_ONE:
        statements.push_back(
            QStringLiteral("Kv_TrigMux_Select(%1, false, %2);").arg(outputTexts.value(0), type));
        break;
    case korpa_arch::OTHER: break;
    }
    return statements;
}

std::vector<QString> KvTriggerMuxCodeGen::sourceText() const
{
    std::vector<QString> statements;
    for (const KvTriggerConnection &connection : m_connections) {
        const std::vector<QString> lines = triggerStatements(connection);
        statements.insert(statements.end(), lines.begin(), lines.end());
    }
    // Each entry is complete in itself, so sorting may mix the lines of different connections. It
    // makes the order independent of that of the routes.
    std::sort(statements.begin(), statements.end());
    return statements;
}

std::vector<QString> KvTriggerMuxCodeGen::headerText() const
{
    // Keyed by the first line of a block, its main define: the blocks come out sorted while the
    // alias lines stay below the define they refer to.
    std::map<QString, QStringList> blocks;
    // Shared by all blocks, so that the names already written are known when the next terminal is
    // expanded.
    std::set<QString> written;
    const auto addBlock = [&](const QStringList &lines) {
        if (!lines.isEmpty())
            blocks[lines.front()] << lines;
    };
    for (const auto &[port, defines] : m_inputDefines) {
        std::vector<QString> nonEmpty;
        std::copy_if(defines.begin(), defines.end(), std::back_inserter(nonEmpty),
                     [](const QString &define) { return !define.isEmpty(); });
        for (std::size_t i = 0; i < nonEmpty.size(); ++i) {
            // A source with the single define A gets the label TRIGGER_IN; one with A and B gets
            // TRIGGER_IN_0 and TRIGGER_IN_1, numbered in text order.
            const QString label = defines.size() < 2 ? QStringLiteral("TRIGGER_IN")
                                                     : QStringLiteral("TRIGGER_IN_%1").arg(i);
            addBlock(triggerTerminalDefines(port, nonEmpty[i], label, written));
        }
    }
    for (const auto &[port, define] : m_outputDefines) {
        if (!define.isEmpty())
            addBlock(triggerTerminalDefines(port, define, QStringLiteral("TRIGGER_OUT"), written));
    }
    std::vector<QString> lines;
    for (const auto &block : blocks)
        lines.insert(lines.end(), block.second.begin(), block.second.end());
    return lines;
}

// Writes the main define of a terminal first and then one define per alias name, whose value is
// the main name and not the trigger define.
QStringList KvTriggerMuxCodeGen::triggerTerminalDefines(const KvFitChipPort *port, const QString &define,
                                                        const QString &label, std::set<QString> &written) const
{
    // Input defines of a route without a connection or source port are filed under null and end
    // here.
    if (!port)
        return {};
    const QString block = port->blockLocation.text;
    const QStringList aliases = m_aliases ? m_aliases(block) : QStringList();
    // Names from the design reach macro names only as C identifiers.
    const QString instance = toCIdentifier(m_instanceName ? m_instanceName(block) : block);
    const fitter::fitlib::KvFitChipLocation &own = port->portLocation;
    // Takes the last name and the last index of the port's location, so a location with names must
    // have indices as well. Without names the part stays empty.
    const QString portPart = own.names.empty()
        ? QString()
        : toCIdentifier(QStringLiteral("%1_%2").arg(own.names.back()).arg(own.indices.back()));

    // Instance part A, port part B and label TRIGGER_IN give "A_B_TRIGGER_IN".
    const QString mainName = QStringLiteral("%1_%2_%3").arg(instance, portPart, label);
    QStringList lines { QStringLiteral("#define %1 %2").arg(mainName, define) };
    // Entered before the aliases are expanded, because replicateForAliases receives the same set.
    written.insert(mainName);

    personality_utils::KvAliasContext context;
    context.setAlias(instance);
    // arg() fills only the port part and the label; the instance placeholder stays in the pattern
    // for the alias expansion.
    const QString pattern = QStringLiteral("`${INST_NAME}`_%1_%2").arg(portPart, label);
    // A failed expansion only shortens the copies.
    personality_utils::replicateForAliases(
        pattern, [&](const QString &name) { lines << QStringLiteral("#define %1 %2").arg(name, mainName); }, context,
        aliases, written);
    return lines;
}

} // namespace orvia::config_toolkit::config_hw::codegen
