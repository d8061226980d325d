/*
 * Keeps the wiring of one device, nets and mux arms with their locked routes, in the element of
 * the design file, and indexes it by terminal text and by mux key. The two setters of connections
 * share one course: note which arms are rows, work out which terminals lose their connection, wire
 * the new ones, regroup the removed ones and settle the locked routes. A dropped route that has
 * switches is recorded by mux, common terminal and pins, so that it can return on whichever arm
 * gets those pins. Edits must keep element and indexes in step.
 */
#include "toolkit/design/KvDesignNetlist.h"

#include "toolkit/design/KvDesignEditRecords.h"
#include "toolkit/design/KvMuxArmRowName.h"
#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/devicedb/KvPortSwitches.h"
#include "toolkit/fitter/router/KvRoutingNets.h"
#include "toolkit/personalities/IKvPersonalityEvaluator.h"
#include "toolkit/personalities/KvParamMux.h"
#include "toolkit/personalities/KvParamSignal.h"
#include "toolkit/personalities/KvPersonality.h"

#include <algorithm>

namespace orvia::config_toolkit::config_hw {

using fitter::fitlib::KvFitDirection;
using Locations = KvDesignNetlist::Locations;

namespace {

// Walks both sets side by side, so sets of different size are unequal and two empty sets are
// equal.
bool sameLocations(const Locations &a, const Locations &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const KvFitChipLocation &x, const KvFitChipLocation &y) { return x.text == y.text; });
}

// The location of a mux key's personality, and the id of its mux parameter.
QString locationOfMux(const QString &muxKey)
{
    return muxKey.section(QLatin1Char(':'), 0, 0);
}

QString muxIdOf(const QString &muxKey)
{
    // Takes everything after the first colon: the key "L:m:n" has the location "L" and the id
    // "m:n". A key without a colon has an empty id.
    return muxKey.section(QLatin1Char(':'), 1);
}

} // namespace

// Builds the union in a new object and leaves both inputs as they are, so the result may be stored
// in the slot an input came from. Either input may be null; the result never is, and two nulls
// give an empty route. Switch groups under the same alias are joined, not replaced.
std::unique_ptr<KvDesignFileLockedRouteData> mergeLockedRoutes(const KvDesignFileLockedRouteData *a,
                                                               const KvDesignFileLockedRouteData *b)
{
    auto merged = std::make_unique<KvDesignFileLockedRouteData>();
    for (const KvDesignFileLockedRouteData *route : { a, b }) {
        if (!route)
            continue;
        merged->otherResources.insert(route->otherResources.begin(), route->otherResources.end());
        merged->switches.insert(route->switches.begin(), route->switches.end());
        for (const auto &[alias, group] : route->dynamicSwitchGroups)
            merged->dynamicSwitchGroups[alias].insert(group.begin(), group.end());
    }
    return merged;
}

KvDesignNetlist::KvDesignNetlist(devicedb::KvLocationNode *chip, personalities::IKvPersonalityEvaluator *evaluator,
                                 KvDesignFileElementNetlist *netlistElement)
    : m_chip(chip)
    , m_evaluator(evaluator)
    , m_netlistElement(netlistElement)
{
}

// Works on an element of its own. The element pointer is taken from m_ownElement, so that member
// must stay declared before m_netlistElement.
KvDesignNetlist::KvDesignNetlist()
    : m_ownElement(std::make_unique<KvDesignFileElementNetlist>())
    , m_netlistElement(m_ownElement.get())
{
}

KvDesignNetlist::~KvDesignNetlist() = default;

QString KvDesignNetlist::netTerminalName(const QString &name, int index)
{
    return QStringLiteral("%1[%2]").arg(name).arg(index);
}

// Asks the personality at the terminal's parent location for the first parameter that stands for
// the terminal. A signal matches by its resolved location, and one without a design context is
// passed over; a mux matches by port name, such as "O[3]", and just for its common ports. The
// result is empty where nothing matches.
QString KvDesignNetlist::parameterOfTerminal(const KvFitChipLocation &terminal) const
{
    if (!m_evaluator || terminal.names.empty())
        return QString();
    personalities::KvPersonality *personality = m_evaluator->personalityById(terminal.parent().text);
    if (!personality)
        return QString();
    const QString portName = netTerminalName(terminal.names.back(), terminal.indices.back());
    for (parameters::KvParam *param : personality->params()) {
        if (const auto *signal = dynamic_cast<const parameters::KvParamSignal *>(param)) {
            if (!signal->designContext())
                continue;
            const auto location = signal->resolvedLocation();
            if (!location.isFailure() && location.value().text == terminal.text)
                return param->id();
        } else if (const auto *mux = dynamic_cast<const parameters::KvParamMux *>(param)) {
            if (mux->commonPorts().contains(portName))
                return param->id();
        }
    }
    return QString();
}

// Resolves the common terminals of a mux from its personality's parameter. The set is empty while
// the key has no colon, the personality is not there or the mux has no design context; rebuild
// then leaves the mux with the common locations it already has.
Locations KvDesignNetlist::muxTerminals(const QString &muxKey) const
{
    Locations terminals;
    const int colon = muxKey.indexOf(QLatin1Char(':'));
    if (!m_evaluator || colon < 0)
        return terminals;
    personalities::KvPersonality *personality = m_evaluator->personalityById(muxKey.left(colon));
    if (!personality)
        return terminals;
    const auto *mux = dynamic_cast<const parameters::KvParamMux *>(personality->param(muxKey.mid(colon + 1)));
    if (!mux || !mux->designContext())
        return terminals;
    for (const KvFitChipLocation &location : mux->resolvedLocations())
        terminals.insert(location);
    return terminals;
}

// Makes the indexes anew from the element. Nets are indexed before muxes, because a net that
// shares a port with an arm is erased when the arm is reached: the mux wins. Records of dropped
// routes and taken pins are kept and are applied again at the end.
void KvDesignNetlist::rebuild()
{
    m_terminalNets.clear();
    m_terminalMuxes.clear();
    m_muxesByKey.clear();
    m_terminalParameters.clear();

    for (const NetPtr &net : m_netlistElement->nets()) {
        for (const KvFitChipLocation &port : net->ports) {
            m_terminalNets.insert(port.text, net);
            m_terminalParameters.insert(port.text, parameterOfTerminal(port));
        }
    }

    // Copied first: the loop may erase nets, never muxes, but the set must not change under the walk.
    const std::vector<MuxPtr> muxes(m_netlistElement->muxes().begin(), m_netlistElement->muxes().end());
    for (const MuxPtr &mux : muxes) {
        m_muxesByKey.insert(mux->name, mux);
        for (const auto &[index, arm] : mux->arms) {
            for (const KvFitChipLocation &port : arm->ports) {
                m_terminalMuxes.insert(port.text, mux);
                m_terminalParameters.insert(port.text, parameterOfTerminal(port));
                if (const NetPtr net = netOf(port)) {
                    unindexNet(net);
                    eraseNet(net);
                }
            }
        }
        // Adds what the personality resolves to the stored common locations before they are
        // indexed and before the routes are spread, since both steps walk that set.
        for (const KvFitChipLocation &terminal : muxTerminals(mux->name))
            mux->commonLocations.insert(terminal);
        for (const KvFitChipLocation &terminal : mux->commonLocations)
            indexMuxTerminal(mux, terminal);
        spreadArmWideRoutes(*mux);
    }
    settleArmRoutes();
    // A net erased for sharing a port with an arm may have left parameters behind for ports in no mux.
    for (auto it = m_terminalParameters.begin(); it != m_terminalParameters.end();) {
        if (!m_terminalNets.contains(it.key()) && !m_terminalMuxes.contains(it.key()))
            it = m_terminalParameters.erase(it);
        else
            ++it;
    }
}

void KvDesignNetlist::indexMuxTerminal(const MuxPtr &mux, const KvFitChipLocation &terminal)
{
    m_terminalMuxes.insert(terminal.text, mux);
    m_terminalParameters.insert(terminal.text, parameterOfTerminal(terminal));
}

// Replaces a route stored for a whole arm, under an empty location, by one route for each common
// terminal. With common terminals T0 and T1, an arm-wide route {s1} on arm 2 and an own route {s2}
// for T1 on that arm, T0 ends with {s1} and T1 with {s1, s2}. The arm-wide entry is erased last,
// as the merges still read from it.
void KvDesignNetlist::spreadArmWideRoutes(KvDesignFileMuxData &mux) const
{
    for (const auto &[index, arm] : mux.arms) {
        const auto armWide = mux.lockedRoutes.find({ KvFitChipLocation(), index });
        const KvDesignFileLockedRouteData *shared = armWide == mux.lockedRoutes.end() ? nullptr : armWide->second.get();
        for (const KvFitChipLocation &terminal : mux.commonLocations) {
            if (terminal.text.isEmpty())
                continue;
            const auto own = mux.lockedRoutes.find({ terminal, index });
            const KvDesignFileLockedRouteData *route = own == mux.lockedRoutes.end() ? shared : own->second.get();
            // Where neither route exists nothing is stored: an empty route would pin nothing yet be saved.
            if (shared || route)
                mux.lockedRoutes[{ terminal, index }] = mergeLockedRoutes(shared, route);
        }
        mux.lockedRoutes.erase({ KvFitChipLocation(), index });
    }
}

bool KvDesignNetlist::isOwnTerminal(const KvDesignFileMuxData &mux, const KvFitChipLocation &terminal)
{
    return mux.commonLocations.count(terminal) != 0;
}

const KvDesignFileMuxArmData *KvDesignNetlist::armHolding(const KvDesignFileMuxData &mux,
                                                          const KvFitChipLocation &terminal)
{
    for (const auto &[index, arm] : mux.arms) {
        if (arm->ports.count(terminal))
            return arm.get();
    }
    return nullptr;
}

// Answers by the terminal's place. In a net it gives the ports of the net, and on an arm the
// common terminals plus the arm's ports; both include the terminal itself, which callers must
// leave out. A common terminal that is in no net gets the ports of the first arm, whatever other
// arms the mux has.
Locations KvDesignNetlist::getConnectedTerminals(const KvFitChipLocation &terminal) const
{
    if (const NetPtr net = netOf(terminal))
        return net->ports;
    const MuxPtr mux = muxOf(terminal);
    if (!mux)
        return {};
    if (!isOwnTerminal(*mux, terminal)) {
        Locations connected = mux->commonLocations;
        if (const KvDesignFileMuxArmData *arm = armHolding(*mux, terminal))
            connected.insert(arm->ports.begin(), arm->ports.end());
        return connected;
    }
    if (mux->arms.empty())
        return {};
    Locations connected = mux->arms.begin()->second->ports;
    connected.erase(terminal);
    return connected;
}

// Gives a reference into the arm itself, or to a shared empty set for an unknown mux or arm. An
// edit may change or erase the arm behind it, so copy the set before editing.
const Locations &KvDesignNetlist::armConnections(const QString &muxKey, int arm) const
{
    static const Locations none;
    const MuxPtr mux = m_muxesByKey.value(muxKey);
    if (!mux)
        return none;
    const auto found = mux->arms.find(arm);
    return found == mux->arms.end() ? none : found->second->ports;
}

void KvDesignNetlist::setConnections(const KvFitChipLocation &terminal, const Locations &terminals)
{
    // The arms as they were before the edit tell which of them are rows, where nothing was noted since the design
    // was read (its personalities are placed after its netlist is built).
    noteRowArms();
    // With the net {A, B, C}, connecting A to {B} leaves {C} as removed, and C is then taken out
    // of the net. Connecting A to nothing leaves {B, C}: A is disconnected, and B and C are wired
    // to each other again if one can drive the other.
    Locations removed = getConnectedTerminals(terminal);
    removed.erase(terminal);
    for (const KvFitChipLocation &kept : terminals)
        removed.erase(kept);

    // An arm's port counts the common terminals among its connections. When those are removed,
    // regroupRemoved takes nothing off the arm, so the terminal has to leave it here before it is
    // wired elsewhere.
    if (terminals.empty() || muxOwnsAny(terminal, removed))
        disconnectTerminal(terminal);
    for (const KvFitChipLocation &other : terminals)
        connectTerminals(terminal, other);
    regroupRemoved(removed, std::nullopt);
    settleArmRoutes();
}

bool KvDesignNetlist::muxOwnsAny(const KvFitChipLocation &terminal, const Locations &terminals) const
{
    const MuxPtr mux = muxOf(terminal);
    return mux && std::any_of(terminals.begin(), terminals.end(), [&](const KvFitChipLocation &t) {
               return isOwnTerminal(*mux, t);
           });
}

// Replaces the pins of one arm, creating mux and arm if needed. New pins go on before old ones
// come off: an arm going from {P1} to {P2} holds {P1, P2} in between. Taken off first, P1 would
// leave the arm empty, and removeFromArm would erase it together with its routes.
void KvDesignNetlist::setArmConnections(const QString &muxKey, int arm, const Locations &terminals)
{
    noteRowArms();
    const MuxPtr existing = m_muxesByKey.value(muxKey);
    Locations removed;
    if (existing) {
        const auto found = existing->arms.find(arm);
        if (found != existing->arms.end())
            removed = found->second->ports;
    }
    for (const KvFitChipLocation &kept : terminals)
        removed.erase(kept);

    for (const KvFitChipLocation &terminal : terminals) {
        // Looked up afresh on each turn, since the first pin added may have created the mux. Its
        // own common terminals are passed over: they cannot also be a pin of its arm.
        const MuxPtr mux = m_muxesByKey.value(muxKey);
        if (mux && isOwnTerminal(*mux, terminal))
            continue;
        if (const NetPtr net = netOf(terminal))
            addNetToArm(muxKey, arm, net);
        else
            addTerminalToArm(muxKey, arm, terminal);
    }
    regroupRemoved(removed, std::make_pair(muxKey, arm));
    settleArmRoutes();
}

// Chooses between net and arm by where the two terminals are now. A terminal or net wired to an
// arm's port joins that arm; a common terminal wired to something outside its mux makes a net. Two
// terminals of the same mux that are in no net are left as they are, even if they sit on different
// arms.
void KvDesignNetlist::connectTerminals(const KvFitChipLocation &a, const KvFitChipLocation &b)
{
    const MuxPtr muxA = muxOf(a);
    const MuxPtr muxB = muxOf(b);
    const bool netA = m_terminalNets.contains(a.text);
    const bool netB = m_terminalNets.contains(b.text);

    if (!muxA && !muxB) {
        joinNets(a, b);
        return;
    }
    if (netA || netB) {
        const KvFitChipLocation &muxSide = netA ? b : a;
        const KvFitChipLocation &netSide = netA ? a : b;
        const MuxPtr mux = netA ? muxB : muxA;
        // The terminal picked as the mux side may be in no mux (the net side is itself a mux's own terminal):
        // the two are then wired as a net.
        const KvDesignFileMuxArmData *arm = mux ? armHolding(*mux, muxSide) : nullptr;
        const NetPtr net = netOf(netSide);
        if (arm && net)
            addNetToArm(mux->name, arm->index, net);
        else
            joinNets(a, b);
        return;
    }
    if (muxA && muxB) {
        if (muxA != muxB)
            joinNets(a, b);
        return;
    }
    const KvFitChipLocation &inMux = muxA ? a : b;
    const KvFitChipLocation &other = muxA ? b : a;
    const MuxPtr mux = muxA ? muxA : muxB;
    if (const KvDesignFileMuxArmData *arm = armHolding(*mux, inMux))
        addTerminalToArm(mux->name, arm->index, other);
    else
        joinNets(a, b);
}

// Makes a net, widens one or merges two. Merging {A, B} with {C, D} leaves the first net with all
// four ports and the locked routes of both. Terminals already in the same net keep it unchanged,
// though the element is still marked modified.
void KvDesignNetlist::joinNets(const KvFitChipLocation &a, const KvFitChipLocation &b)
{
    const NetPtr netA = netOf(a);
    const NetPtr netB = netOf(b);
    if (!netA && !netB) {
        auto net = std::make_shared<KvDesignFileNetData>();
        net->ports = { a, b };
        m_netlistElement->nets().insert(net);
        for (const KvFitChipLocation &port : net->ports) {
            m_terminalNets.insert(port.text, net);
            indexParameter(port);
        }
    } else if (!netA || !netB) {
        const NetPtr net = netA ? netA : netB;
        const KvFitChipLocation &added = netA ? b : a;
        changeNetPorts(net, [&](Locations &ports) { ports.insert(added); });
        m_terminalNets.insert(added.text, net);
        indexParameter(added);
    } else if (netA != netB) {
        if (!netB->ports.empty() && netB->lockedRoute) {
            if (!netA->lockedRoute)
                netA->lockedRoute = std::make_unique<KvDesignFileLockedRouteData>();
            netA->lockedRoute = mergeLockedRoutes(netA->lockedRoute.get(), netB->lockedRoute.get());
        }
        // Copied because the ports of the absorbed net are cleared before they are added to the
        // other one. They keep their parameter entries and just lead to a new net.
        const Locations moved = netB->ports;
        // A net left without ports is written as nothing; it leaves the element rather than linger in it.
        eraseNet(netB);
        netB->ports.clear();
        changeNetPorts(netA, [&](Locations &ports) { ports.insert(moved.begin(), moved.end()); });
        for (const KvFitChipLocation &port : moved)
            m_terminalNets.insert(port.text, netA);
    }
    markModified();
}

void KvDesignNetlist::addTerminalToArm(const QString &muxKey, int arm, const KvFitChipLocation &terminal)
{
    // A pin leaves the arm of another mux before it joins this one, but a pin on another arm of
    // the same mux stays there too, so one pin can sit on several arms of a mux.
    if (const MuxPtr other = muxOf(terminal); other && other->name != muxKey) {
        if (const KvDesignFileMuxArmData *held = armHolding(*other, terminal)) {
            // The index is copied first because removeFromArm erases the arm when this was its
            // last pin. The take is noted after the removal, so that the record holds the ports
            // the arm was left with.
            const int heldArm = held->index;
            removeFromArm(other->name, heldArm, terminal);
            if (locationOfMux(other->name) == locationOfMux(muxKey))
                noteTakenPin(other->name, heldArm, terminal);
        }
    }
    const MuxPtr mux = ensureMuxArm(muxKey, arm);
    mux->arms.at(arm)->ports.insert(terminal);
    m_terminalMuxes.insert(terminal.text, mux);
    indexParameter(terminal);
    markModified();
}

// Dissolves a net into an arm. The net's locked route is first merged into the arm's route for
// each common terminal, on top of the terminal's own route or, failing that, the arm-wide one.
// Then the ports move over one by one, except those that are common terminals of this mux, which
// just leave the net.
void KvDesignNetlist::addNetToArm(const QString &muxKey, int arm, const NetPtr &net)
{
    const MuxPtr mux = ensureMuxArm(muxKey, arm);
    if (net->lockedRoute) {
        const auto armWide = mux->lockedRoutes.find({ KvFitChipLocation(), arm });
        for (const KvFitChipLocation &terminal : mux->commonLocations) {
            const auto own = mux->lockedRoutes.find({ terminal, arm });
            const KvDesignFileLockedRouteData *existing = own != mux->lockedRoutes.end() ? own->second.get()
                : armWide != mux->lockedRoutes.end()                                     ? armWide->second.get()
                                                                                         : nullptr;
            mux->lockedRoutes[{ terminal, arm }] = mergeLockedRoutes(existing, net->lockedRoute.get());
        }
    }
    const Locations taken = net->ports;
    eraseNet(net);
    net->ports.clear();
    for (const KvFitChipLocation &port : taken) {
        m_terminalNets.remove(port.text);
        if (!isOwnTerminal(*mux, port))
            addTerminalToArm(muxKey, arm, port);
        else
            forgetParameterIfFree(port);
    }
    markModified();
}

// Returns the mux with a non-null arm at the index, making either if missing. A new mux gets its
// common terminals from the personality and is indexed under them at once, so that later steps of
// the same edit can find it by those terminals.
KvDesignNetlist::MuxPtr KvDesignNetlist::ensureMuxArm(const QString &muxKey, int arm)
{
    MuxPtr mux = m_muxesByKey.value(muxKey);
    if (!mux) {
        mux = std::make_shared<KvDesignFileMuxData>();
        mux->name = muxKey;
        m_muxesByKey.insert(muxKey, mux);
        // An equal record already in the element keeps its place; the index still leads to the new one.
        m_netlistElement->muxes().insert(mux);
        for (const KvFitChipLocation &terminal : muxTerminals(muxKey)) {
            mux->commonLocations.insert(terminal);
            indexMuxTerminal(mux, terminal);
        }
    }
    auto &slot = mux->arms[arm];
    if (!slot) {
        slot = std::make_shared<KvDesignFileMuxArmData>();
        slot->index = arm;
    }
    return mux;
}

void KvDesignNetlist::disconnectTerminal(const KvFitChipLocation &terminal)
{
    if (m_terminalNets.contains(terminal.text)) {
        removeFromNet(terminal);
    } else if (const MuxPtr mux = muxOf(terminal)) {
        if (const KvDesignFileMuxArmData *arm = armHolding(*mux, terminal))
            removeFromArm(mux->name, arm->index, terminal);
    }
}

// Expects a terminal that is in a net, as disconnectTerminal has checked. Taking A from {A, B, C}
// leaves {B, C}; taking A from {A, B} removes the whole net with its locked route, since B alone
// is connected to nothing.
void KvDesignNetlist::removeFromNet(const KvFitChipLocation &terminal)
{
    const NetPtr net = netOf(terminal);
    if (net->ports.size() > 2) {
        changeNetPorts(net, [&](Locations &ports) { ports.erase(terminal); });
        m_terminalNets.remove(terminal.text);
        forgetParameterIfFree(terminal);
    } else {
        eraseNet(net);
        unindexNet(net);
    }
    markModified();
}

void KvDesignNetlist::removeFromArm(const QString &muxKey, int arm, const KvFitChipLocation &terminal)
{
    const MuxPtr mux = m_muxesByKey.value(muxKey);
    if (!mux)
        return;
    const auto found = mux->arms.find(arm);
    if (found == mux->arms.end())
        return;
    found->second->ports.erase(terminal);
    // The terminal still leads to the mux while another arm holds it or it is a common terminal.
    // An entry that leads to a different mux sharing the terminal is left alone.
    if (!armHolding(*mux, terminal) && !isOwnTerminal(*mux, terminal) && m_terminalMuxes.value(terminal.text) == mux) {
        m_terminalMuxes.remove(terminal.text);
        forgetParameterIfFree(terminal);
    }
    // An empty arm does not stay in the mux. Its ports are gone by now, so the routes are recorded
    // under the pin just removed, the last one the arm had.
    if (found->second->ports.empty()) {
        mux->arms.erase(found);
        dropArmRoutes(*mux, arm, { terminal });
    }
    markModified();
}

void KvDesignNetlist::dropArmRoutes(KvDesignFileMuxData &mux, int arm, const Locations &ports)
{
    for (auto route = mux.lockedRoutes.begin(); route != mux.lockedRoutes.end();)
        route = route->first.second == arm ? dropRoute(mux, route, ports) : std::next(route);
}

// Erases one route and returns the iterator after it, for loops that drop as they go. The record's
// key holds mux, common terminal and pins but no arm index, which is what lets the route come back
// on a different arm. The row has to be worked out before the restored row is forgotten, because
// rowOfRoute reads it.
KvDesignNetlist::RouteIterator KvDesignNetlist::dropRoute(KvDesignFileMuxData &mux, RouteIterator route,
                                                          const Locations &ports)
{
    const auto &[common, arm] = route->first;
    const DroppedRouteKey key { mux.name, common, ports };
    // A route without switches is never written, so nothing the user locked goes with it.
    if (route->second && !route->second->switches.empty()) {
        auto kept = std::make_shared<const KvDesignFileLockedRouteData>(*route->second);
        m_droppedLockedRoutes[key] = DroppedLockedRoute { mux.name, arm, rowOfRoute(key, arm), common, ports, kept };
    }
    m_restoredRouteRows.erase(key);
    return mux.lockedRoutes.erase(route);
}

personalities::KvPersonality *KvDesignNetlist::personalityOfMux(const QString &muxKey) const
{
    return m_evaluator ? m_evaluator->personalityById(locationOfMux(muxKey)) : nullptr;
}

QString KvDesignNetlist::rowOfArm(const QString &muxKey, int arm) const
{
    personalities::KvPersonality *personality = personalityOfMux(muxKey);
    return personality ? validation::KvMuxArmRowName::rowName(*personality, muxIdOf(muxKey), arm) : QString();
}

// A route that moved with its pin keeps the row it came from. Dropped from row "r0" and restored
// on the arm of row "r1", it is recorded under "r0" again when it is dropped a second time, as
// long as "r0" is still a row.
QString KvDesignNetlist::rowOfRoute(const DroppedRouteKey &route, int arm) const
{
    const QString &muxKey = std::get<0>(route);
    const auto restored = m_restoredRouteRows.find(route);
    personalities::KvPersonality *personality = personalityOfMux(muxKey);
    // A row that is no row of the block any more was renamed, or went: the route is then the arm's row's.
    if (restored != m_restoredRouteRows.end() && personality
        && validation::KvMuxArmRowName::isRow(*personality, muxIdOf(muxKey), restored->second))
        return restored->second;
    return rowOfArm(muxKey, arm);
}

// Must be called after the pin has left the arm, because the remaining ports are stored as the
// state to compare with later. A second take of the same pin from the same arm replaces the
// record.
void KvDesignNetlist::noteTakenPin(const QString &muxKey, int arm, const KvFitChipLocation &pin)
{
    m_takenPins[{ muxKey, arm, pin.text }]
        = TakenPin { pin, muxKey, arm, rowOfArm(muxKey, arm), rowsOfMux(muxKey), armConnections(muxKey, arm) };
}

std::set<QString> KvDesignNetlist::rowsOfMux(const QString &muxKey) const
{
    personalities::KvPersonality *personality = personalityOfMux(muxKey);
    return personality ? validation::KvMuxArmRowName::rowNames(*personality, muxIdOf(muxKey)) : std::set<QString>();
}

// Tells a renamed row from a moved one. Say row "a" lost its pin while the rows were {"a", "b"}.
// If the arm is now named "c" and "a" is gone, it was renamed and still counts; if the arm is now
// named "b", another row moved in and it does not.
bool KvDesignNetlist::armIsTakenRow(const TakenPin &taken) const
{
    const QString row = rowOfArm(taken.muxKey, taken.arm);
    if (row == taken.row)
        return true;
    // A rename leaves the old name to no row and gives one that no row had. Rows that move keep their names: a name
    // that was another row's at the take, or the taken row's name on another arm now, is a row moved in or out.
    return taken.rowsThen.count(row) == 0 && rowsOfMux(taken.muxKey).count(taken.row) == 0;
}

bool KvDesignNetlist::takenArmUnchanged(const TakenPin &taken) const
{
    // A row removed from the end of the block's table keeps its stored name and its empty arm, but is no row.
    personalities::KvPersonality *personality = personalityOfMux(taken.muxKey);
    return sameLocations(armConnections(taken.muxKey, taken.arm), taken.portsLeft) && armIsTakenRow(taken)
        && (!personality || validation::KvMuxArmRowName::isCountedRow(*personality, taken.arm));
}

void KvDesignNetlist::forgetChangedTakenArms()
{
    for (auto taken = m_takenPins.begin(); taken != m_takenPins.end();)
        taken = takenArmUnchanged(taken->second) ? std::next(taken) : m_takenPins.erase(taken);
}

// Picks the takes that still hold: the pin sits on an arm of a mux of the same personality, and
// the arm that lost it is as the take left it. The others are passed over here, not erased.
std::vector<KvDesignNetlist::TakenPin> KvDesignNetlist::rowsOnTakenPins() const
{
    std::vector<TakenPin> rows;
    for (const auto &[key, taken] : m_takenPins) {
        const MuxPtr holder = muxOf(taken.pin);
        if (holder && locationOfMux(holder->name) == locationOfMux(taken.muxKey) && armHolding(*holder, taken.pin)
            && takenArmUnchanged(taken))
            rows.push_back(taken);
    }
    return rows;
}

// Reports one entry for each arm of the holding mux that has the pin. Arm ids join mux id and
// index, so arm 2 of the key "L:m" is "m#MUX#2". The holder cannot be null, as rowsOnTakenPins has
// checked it.
std::vector<KvPinTake> KvDesignNetlist::pinTakes() const
{
    const auto armId
        = [](const QString &muxKey, int arm) { return QStringLiteral("%1#MUX#%2").arg(muxIdOf(muxKey)).arg(arm); };
    std::vector<KvPinTake> takes;
    for (const TakenPin &taken : rowsOnTakenPins()) {
        const MuxPtr holder = muxOf(taken.pin);
        for (const auto &[index, arm] : holder->arms) {
            if (arm->ports.count(taken.pin))
                takes.push_back({ locationOfMux(taken.muxKey), armId(taken.muxKey, taken.arm),
                                  armId(holder->name, index), taken.pin.text });
        }
    }
    return takes;
}

// Where both netlists have a dropped route, restored row or taken pin under the same key, insert
// keeps the one of this netlist; the row arms go the other way and are overwritten.
void KvDesignNetlist::keepEditRecords(const KvDesignNetlist &previous)
{
    m_droppedLockedRoutes.insert(previous.m_droppedLockedRoutes.begin(), previous.m_droppedLockedRoutes.end());
    m_restoredRouteRows.insert(previous.m_restoredRouteRows.begin(), previous.m_restoredRouteRows.end());
    m_takenPins.insert(previous.m_takenPins.begin(), previous.m_takenPins.end());
    // The previous netlist saw the edits that made the arms what they are; this one sees only where they ended.
    for (const auto &[index, rowArm] : previous.m_rowArms)
        m_rowArms[index] = rowArm;
}

KvDesignEditRecords KvDesignNetlist::editRecords() const
{
    return { m_droppedLockedRoutes, m_restoredRouteRows, m_takenPins, m_rowArms };
}

// Replaces the records outright, unlike keepEditRecords. Nets, muxes and routes are not touched,
// so they have to match the records already or be brought in line by the next rebuild or edit.
void KvDesignNetlist::setEditRecords(const KvDesignEditRecords &records)
{
    m_droppedLockedRoutes = records.droppedLockedRoutes;
    m_restoredRouteRows = records.restoredRouteRows;
    m_takenPins = records.takenPins;
    m_rowArms = records.rowArms;
}

// Records which mux holds the arm of each row, by location and arm index. An index counts when
// exactly one mux of the personality has pins there: with pins on arm 0 of both "L:a" and "L:b"
// the row is unclear, and what was known before stays.
void KvDesignNetlist::noteRowArms()
{
    if (!m_evaluator)
        return;
    // Only the muxes of personalities that name their rows have rows to note; each personality is asked once.
    QHash<QString, bool> namesRows;
    const auto rowsNamedAt = [this, &namesRows](const QString &location) {
        auto found = namesRows.constFind(location);
        if (found == namesRows.constEnd()) {
            const personalities::KvPersonality *personality = m_evaluator->personalityById(location);
            found = namesRows.insert(location, personality && validation::KvMuxArmRowName::namesRows(*personality));
        }
        return found.value();
    };
    // The pins of the arms on pins, by the personality's location and the index, then by mux key.
    std::map<std::pair<QString, int>, std::map<QString, Locations>> armsOnPins;
    for (auto mux = m_muxesByKey.constBegin(); mux != m_muxesByKey.constEnd(); ++mux) {
        const QString location = locationOfMux(mux.key());
        if (!rowsNamedAt(location))
            continue;
        for (const auto &[index, arm] : mux.value()->arms) {
            if (arm && !arm->ports.empty())
                armsOnPins[{ location, index }][mux.key()] = arm->ports;
        }
    }
    // A pin lost to another arm still counts for the arm it was taken from, so that a row does not
    // lose its arm because a neighbour took its pin.
    for (const TakenPin &taken : rowsOnTakenPins())
        armsOnPins[{ locationOfMux(taken.muxKey), taken.arm }][taken.muxKey].insert(taken.pin);
    for (const auto &[index, arms] : armsOnPins) {
        if (arms.size() != 1)
            continue;
        const auto &[muxKey, pins] = *arms.begin();
        const QString row = rowOfArm(muxKey, index.second);
        if (row.isEmpty())
            continue;
        const auto known = m_rowArms.find(index);
        // A row known as another mux's arm is this arm where it came here with its pins, its old arm left empty (a
        // shield row stored in the sense mux moved to the shield mux).
        const bool cameWithItsPins = known != m_rowArms.end() && known->second.muxKey != muxKey
            && sameLocations(known->second.pins, pins) && armConnections(known->second.muxKey, index.second).empty();
        if (known == m_rowArms.end() || known->second.row != row || known->second.muxKey == muxKey || cameWithItsPins)
            m_rowArms[index] = RowArm { muxKey, row, pins };
    }
}

// False just when the row of this name is recorded for another mux of the same personality. With
// row "r" at index 0 recorded for "L:a", arm 0 of "L:b" gives false while it is named "r". Without
// a record, or after the name has changed, the answer is true.
bool KvDesignNetlist::isStoredRowsArm(const QString &muxKey, int arm) const
{
    const auto known = m_rowArms.find({ locationOfMux(muxKey), arm });
    return known == m_rowArms.end() || known->second.muxKey == muxKey || known->second.row != rowOfArm(muxKey, arm);
}

// Routes that name another pin go first, so that an arm whose pin was set straight to another one is free for the
// route made for its new pin.
void KvDesignNetlist::settleArmRoutes()
{
    dropRoutesOfOtherPins();
    restoreDroppedRoutes();
    forgetChangedTakenArms();
    noteRowArms();
}

// Needs exactly the same ports: a route recorded for {P} does not match an arm that holds {P, Q}.
// If several arms match, the first is taken.
std::optional<int> KvDesignNetlist::armWithPorts(const KvDesignFileMuxData &mux, const Locations &ports)
{
    for (const auto &[index, arm] : mux.arms) {
        if (arm && sameLocations(arm->ports, ports))
            return index;
    }
    return std::nullopt;
}

// Puts a dropped route back as soon as an arm of its mux holds exactly its pins. A route recorded
// for P1 on arm 0 returns on arm 3 once P1 is set there. Records without a match stay and wait.
void KvDesignNetlist::restoreDroppedRoutes()
{
    for (auto dropped = m_droppedLockedRoutes.begin(); dropped != m_droppedLockedRoutes.end();) {
        const DroppedLockedRoute &record = dropped->second;
        const MuxPtr mux = m_muxesByKey.value(record.muxKey);
        const std::optional<int> arm
            = mux && mux->commonLocations.count(record.common) ? armWithPorts(*mux, record.ports) : std::nullopt;
        // A route already in the slot is not overwritten; the record stays for a later edit. The
        // test on the arm also covers a missing mux.
        if (!arm || mux->lockedRoutes.count({ record.common, *arm })) {
            ++dropped;
            continue;
        }
        // The recorded route is const and may be shared with copies handed out by editRecords, so
        // the arm gets a copy of its own.
        mux->lockedRoutes[{ record.common, *arm }] = std::make_unique<KvDesignFileLockedRouteData>(*record.route);
        m_restoredRouteRows[dropped->first] = record.row;
        markModified();
        dropped = m_droppedLockedRoutes.erase(dropped);
    }
}

// Finds routes whose switches belong to other pins than the arm's. They are recorded under the
// pins they name, not under the arm's present ones, so that restoreDroppedRoutes can place them
// where those pins are. Without a chip the switches cannot be looked up and nothing is dropped.
void KvDesignNetlist::dropRoutesOfOtherPins()
{
    if (!m_chip)
        return;
    for (const MuxPtr &mux : m_netlistElement->muxes()) {
        for (auto route = mux->lockedRoutes.begin(); route != mux->lockedRoutes.end();) {
            const auto arm = mux->arms.find(route->first.second);
            const Locations madeFor = route->second && arm != mux->arms.end() && arm->second
                ? otherPinsNamed(route->second->switches, arm->second->ports)
                : Locations();
            route = madeFor.empty() ? std::next(route) : dropRoute(*mux, route, madeFor);
        }
    }
}

// Empty means that the route may stay. For an arm on X[4], a route with a switch at X[7] gives
// {X[7]}, but one that also has a switch at X[4] gives nothing, as it does reach the arm's own
// pin. Switches that touch no known port do not count.
Locations KvDesignNetlist::otherPinsNamed(const std::set<QString> &switches, const Locations &ports) const
{
    const auto &portsAt = portsAtSwitches();
    Locations pins;
    for (const QString &name : switches) {
        const auto at = portsAt.find(name);
        if (at == portsAt.end())
            continue;
        for (const fitter::fitlib::KvFitChipPort *port : *at) {
            if (ports.count(port->portLocation))
                return {};
            // A pin is a port of the kind of one of the arm's ports: the same block and port names, other indices.
            const bool pin = std::any_of(ports.begin(), ports.end(), [port](const KvFitChipLocation &own) {
                return own.names == port->portLocation.names;
            });
            if (pin)
                pins.insert(port->portLocation);
        }
    }
    return pins;
}

// Built from the chip on first use and kept from then on. The keys are formed with resourceKey so
// that they compare with the switch names in locked routes. Without a chip the table is empty.
const QHash<QString, std::vector<const fitter::fitlib::KvFitChipPort *>> &KvDesignNetlist::portsAtSwitches() const
{
    if (!m_portsAtSwitches) {
        m_portsAtSwitches.emplace();
        if (m_chip) {
            const devicedb::KvPortSwitches switches(*m_chip);
            for (const auto &[chipSwitch, ports] : switches.switches()) {
                if (!ports.empty())
                    m_portsAtSwitches->insert(fitter::router::KvRoutingNets::resourceKey(chipSwitch->qualifiedName()),
                                              ports);
            }
        }
    }
    return *m_portsAtSwitches;
}

// Takes the removed terminals out of their net or arm and, if they include a driver and a
// receiver, wires them together as a net of their own. For {B, C, D} that joins B with C and then
// B with D. The old locked routes are dropped in that case, since the connection they were made
// for is broken up.
void KvDesignNetlist::regroupRemoved(const Locations &removed, const std::optional<std::pair<QString, int>> &arm)
{
    if (removed.empty())
        return;
    // Removed common terminals belong to their mux and are not regrouped; a mux that has lost its
    // last arm is dropped, though.
    if (touchesMuxTerminal(removed)) {
        for (const KvFitChipLocation &terminal : removed) {
            if (const MuxPtr mux = muxOf(terminal))
                dropMuxWithoutArms(mux);
        }
        return;
    }
    const bool valid = hasDriverAndReceiver(removed);
    for (const KvFitChipLocation &terminal : removed) {
        if (valid) {
            if (const MuxPtr mux = muxOf(terminal)) {
                if (const KvDesignFileMuxArmData *held = armHolding(*mux, terminal))
                    dropArmRoutes(*mux, held->index, held->ports);
            }
            if (const NetPtr net = netOf(terminal))
                net->lockedRoute.reset();
        }
        // For an edit of one arm the pin leaves just that arm. disconnectTerminal would take the
        // first arm holding it, which may be another one with the same pin.
        if (arm) {
            removeFromArm(arm->first, arm->second, terminal);
            if (const MuxPtr mux = m_muxesByKey.value(arm->first))
                dropMuxWithoutArms(mux);
        } else {
            disconnectTerminal(terminal);
        }
    }
    if (!valid)
        return;
    const KvFitChipLocation &first = *removed.begin();
    for (auto other = std::next(removed.begin()); other != removed.end(); ++other)
        connectTerminals(first, *other);
}

// A common terminal that is also in a net does not count, because it can be taken out of that net
// like any other port.
bool KvDesignNetlist::touchesMuxTerminal(const Locations &terminals) const
{
    return std::any_of(terminals.begin(), terminals.end(), [this](const KvFitChipLocation &terminal) {
        const MuxPtr mux = muxOf(terminal);
        return mux && !m_terminalNets.contains(terminal.text) && !armHolding(*mux, terminal);
    });
}

// A port that is neither INPUT nor OUTPUT counts as both. Two outputs give false, while an output
// with a bidirectional port gives true. Terminals without a personality or a port on the chip are
// ignored.
bool KvDesignNetlist::hasDriverAndReceiver(const Locations &terminals) const
{
    if (terminals.size() < 2 || !m_evaluator || !m_chip)
        return false;
    bool driver = false;
    bool receiver = false;
    for (const KvFitChipLocation &terminal : terminals) {
        if (!m_evaluator->personalityById(terminal.parent().text))
            continue;
        const fitter::fitlib::KvFitChipPort *port = devicedb::KvLocationNode::findViaParent(*m_chip, terminal);
        if (!port)
            continue;
        driver = driver || port->direction != KvFitDirection::INPUT;
        receiver = receiver || port->direction != KvFitDirection::OUTPUT;
    }
    return driver && receiver;
}

// Does nothing while the mux has an arm. The records of dropped routes name the mux by key, so
// they outlast it and can serve a mux made later under the same key.
void KvDesignNetlist::dropMuxWithoutArms(const MuxPtr &mux)
{
    if (!mux->arms.empty())
        return;
    for (const KvFitChipLocation &terminal : mux->commonLocations) {
        if (m_terminalMuxes.value(terminal.text) == mux) {
            m_terminalMuxes.remove(terminal.text);
            forgetParameterIfFree(terminal);
        }
    }
    m_muxesByKey.remove(mux->name);
    auto &muxes = m_netlistElement->muxes();
    const auto found = muxes.find(mux);
    // The lookup may land on an equal record that is a different object; that one stays.
    if (found != muxes.end() && *found == mux)
        muxes.erase(found);
    markModified();
}

KvDesignNetlist::MuxArm KvDesignNetlist::resolveMuxArm(const Locations &terminals) const
{
    // A terminal maps to one mux only, though two muxes may share it; terminals that all belong to one mux are
    // resolved within that mux.
    for (const KvFitChipLocation &terminal : terminals) {
        const MuxPtr mux = muxOf(terminal);
        if (mux && std::all_of(terminals.begin(), terminals.end(), [&](const KvFitChipLocation &t) {
                return isOwnTerminal(*mux, t) || armHolding(*mux, t);
            }))
            return walkMuxArm(terminals, [&](const KvFitChipLocation &) { return mux; });
    }
    return walkMuxArm(terminals, [this](const KvFitChipLocation &t) { return muxOf(t); });
}

// Collects the arm and the common terminal that the terminals point to. In a mux with one common
// terminal C0, the pin P of arm 2 is enough to find both. With C0 and C1 the common terminal has
// to be among the terminals: {C1, P} gives C1 and arm 2, while {P} gives an arm without a common
// terminal.
KvDesignNetlist::MuxArm
KvDesignNetlist::walkMuxArm(const Locations &terminals,
                            const std::function<MuxPtr(const KvFitChipLocation &)> &muxFor) const
{
    MuxArm result;
    for (const KvFitChipLocation &terminal : terminals) {
        const MuxPtr mux = muxFor(terminal);
        if (!mux)
            continue;
        if (const KvDesignFileMuxArmData *arm = armHolding(*mux, terminal)) {
            result.armIndex = arm->index;
            result.armFound = true;
            if (mux->commonLocations.size() == 1) {
                result.commonTerminal = *mux->commonLocations.begin();
                result.mux = mux;
                break;
            }
        } else {
            result.commonTerminal = terminal;
            result.mux = mux;
        }
    }
    return result;
}

// Looks at nets just when neither an arm nor a common terminal was found; with one of the two
// missing the answer is null. The route stays owned by its net or mux, so the pointer may not
// outlast an edit.
const KvDesignFileLockedRouteData *KvDesignNetlist::lockedRouteFor(const Locations &terminals) const
{
    const MuxArm found = resolveMuxArm(terminals);
    if (found.commonTerminal) {
        if (!found.armFound)
            return nullptr;
        const auto route = found.mux->lockedRoutes.find({ *found.commonTerminal, found.armIndex });
        return route == found.mux->lockedRoutes.end() ? nullptr : route->second.get();
    }
    if (found.armFound)
        return nullptr;
    for (const KvFitChipLocation &terminal : terminals) {
        if (const NetPtr net = netOf(terminal))
            return net->lockedRoute.get();
    }
    return nullptr;
}

// Stores the route where lockedRouteFor would look for it, replacing what is there. If just an arm
// or just a common terminal is found, or no terminal is in a net, the route is discarded and
// nothing is marked modified.
void KvDesignNetlist::applyRoute(const Locations &terminals, std::unique_ptr<KvDesignFileLockedRouteData> route)
{
    const MuxArm found = resolveMuxArm(terminals);
    if (found.commonTerminal && found.armFound) {
        found.mux->lockedRoutes[{ *found.commonTerminal, found.armIndex }] = std::move(route);
        // A lock made on the arm is its row's own, whatever route the arm held before.
        m_restoredRouteRows.erase(
            { found.mux->name, *found.commonTerminal, found.mux->arms.at(found.armIndex)->ports });
        markModified();
        return;
    }
    if (found.commonTerminal || found.armFound)
        return;
    for (const KvFitChipLocation &terminal : terminals) {
        if (const NetPtr net = netOf(terminal)) {
            net->lockedRoute = std::move(route);
            markModified();
            return;
        }
    }
}

// Indexes everything again instead of adding one entry, because the new net may share a port with
// an arm, and rebuild then removes it.
void KvDesignNetlist::addNet(NetPtr net)
{
    m_netlistElement->nets().insert(std::move(net));
    rebuild();
}

void KvDesignNetlist::addMux(MuxPtr mux)
{
    m_netlistElement->muxes().insert(std::move(mux));
    rebuild();
}

// Holds the net out of the element's set while its ports change, so that the set does not have a
// net altered in place.
void KvDesignNetlist::changeNetPorts(const NetPtr &net, const std::function<void(Locations &)> &change)
{
    eraseNet(net);
    change(net->ports);
    m_netlistElement->nets().insert(net);
}

// Removes the net itself, not an equal one the lookup may find. The index still leads to it
// afterwards, so the caller must unindex or redirect its ports.
void KvDesignNetlist::eraseNet(const NetPtr &net)
{
    auto &nets = m_netlistElement->nets();
    const auto found = nets.find(net);
    if (found != nets.end() && *found == net) {
        nets.erase(found);
        markModified();
    }
}

// Walks the ports of the net, so it has to run before they are cleared. Ports that already lead to
// another net keep their entry.
void KvDesignNetlist::unindexNet(const NetPtr &net)
{
    for (const KvFitChipLocation &port : net->ports) {
        if (m_terminalNets.value(port.text) == net) {
            m_terminalNets.remove(port.text);
            forgetParameterIfFree(port);
        }
    }
}

// Keeps an entry that is already there; the parameter is looked up again after it was forgotten or
// by a rebuild.
void KvDesignNetlist::indexParameter(const KvFitChipLocation &terminal)
{
    if (!m_terminalParameters.contains(terminal.text))
        m_terminalParameters.insert(terminal.text, parameterOfTerminal(terminal));
}

// Call this after the terminal has been taken out of the net or mux index; before that it still
// counts as used and its entry stays.
void KvDesignNetlist::forgetParameterIfFree(const KvFitChipLocation &terminal)
{
    if (!m_terminalNets.contains(terminal.text) && !m_terminalMuxes.contains(terminal.text))
        m_terminalParameters.remove(terminal.text);
}

void KvDesignNetlist::markModified()
{
    m_netlistElement->setModified();
}

} // namespace orvia::config_toolkit::config_hw
