#pragma once

// The connectivity of one device of a design: the nets and muxes of the design file's Netlist element, edited in
// place, with four hash indexes over them (terminal -> net, terminal -> mux, mux key -> mux, terminal -> owning
// parameter). A mux key is the personality's location text, a colon and the mux parameter's id.
//
// The router and the personalities' design contexts reach the netlist only through the inline and virtual members
// below, so their libraries never need this library's object code.

#include "toolkit/design/KvPinTake.h"
#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/fitter/router/IKvRoutingNetlist.h"
#include "toolkit/projmgmt/KvDesignFileElementNetlist.h"
#include "toolkit/projmgmt/KvDesignFileLockedRouteData.h"
#include "toolkit/projmgmt/KvDesignFileMuxArmData.h"
#include "toolkit/projmgmt/KvDesignFileMuxData.h"
#include "toolkit/projmgmt/KvDesignFileNetData.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::devicedb {
class KvLocationNode;
}

namespace orvia::config_toolkit::fitter::fitlib {
class KvFitChipPort;
}

namespace orvia::config_toolkit::personalities {
class IKvPersonalityEvaluator;
class KvPersonality;
} // namespace orvia::config_toolkit::personalities

namespace orvia::config_toolkit::config_hw {

using fitter::fitlib::KvFitChipLocation;

// The netlist works on the design file's own records.
using projmgmt::KvDesignFileElementNetlist;
using projmgmt::KvDesignFileLockedRouteData;
using projmgmt::KvDesignFileMuxArmData;
using projmgmt::KvDesignFileMuxData;
using projmgmt::KvDesignFileNetData;

// The same record is not less than itself, a null record is less than any other, else the keys decide.
inline bool muxDataLess(const std::shared_ptr<KvDesignFileMuxData> &a, const std::shared_ptr<KvDesignFileMuxData> &b)
{
    return projmgmt::KvDesignFileMuxDataLess()(a, b);
}

// A new route holding the union of both routes' wires, switches and dynamic switch groups; either may be null.
std::unique_ptr<KvDesignFileLockedRouteData> mergeLockedRoutes(const KvDesignFileLockedRouteData *a,
                                                               const KvDesignFileLockedRouteData *b);

struct KvDesignEditRecords;

class KvDesignNetlist : public fitter::router::IKvRoutingNetlist
{
public:
    using Locations = std::set<KvFitChipLocation>;
    using NetPtr = std::shared_ptr<KvDesignFileNetData>;
    using MuxPtr = std::shared_ptr<KvDesignFileMuxData>;

    // A route locked on a mux arm that an edit of the arm's ports erased. The lock named the arm's old ports, so
    // it cannot stay; it is kept here so that the user can be told what went.
    struct DroppedLockedRoute
    {
        QString muxKey;
        // The arm that held the route when it was dropped.
        int arm = -1;
        // The row the route was made for, as the user knows it (a touch block's stored sensor name), told by the
        // warning: the row of the arm that held it when it was first dropped, whichever arms it was stored on again
        // since with its pin. The arm itself may hold another row by then, or be gone.
        QString row;
        KvFitChipLocation common;
        // The ports the route was made for: the arm's ports before the edit, or the pins whose pads it names.
        Locations ports;
        // The whole route (never null). A route's identity is its terminals, not the arm that holds them: the route
        // is stored again on whichever arm of the mux gets exactly those ports back (an undo, a refused change rolled
        // back, a pin that moves to another arm with its row, or a pin set back).
        std::shared_ptr<const KvDesignFileLockedRouteData> route;
    };
    // Keyed by mux key, common terminal and the ports the route was made for, as a route is named; a later drop of a
    // route for the same ports replaces the earlier one, and a route stored again leaves the table.
    using DroppedRouteKey = std::tuple<QString, KvFitChipLocation, Locations>;
    using DroppedLockedRoutes = std::map<DroppedRouteKey, DroppedLockedRoute>;

    // A pin that an arm took from the arm of another mux of the same personality (a pin is on one arm of a mux only
    // as long as no other mux's arm takes it). The row of the arm it was taken from still has the pin as the user
    // knows it (a touch block's pin table keeps a pin that the design leaves empty), so that row and the taker's are
    // two rows on one pin for as long as the arm stays as the take left it and its row is not removed.
    struct TakenPin
    {
        KvFitChipLocation pin;
        // The arm the pin was taken from.
        QString muxKey;
        int arm = -1;
        // The row that arm was when the pin was taken, as the user knows it, and the names of the block's rows then:
        // a row renamed since is the same row, one that moved into the arm's place or out of it is not.
        QString row;
        std::set<QString> rowsThen;
        // The ports the take left on the arm.
        Locations portsLeft;
    };
    // Keyed by the mux key and the arm the pin was taken from, and the pin's text.
    using TakenPins = std::map<std::tuple<QString, int, QString>, TakenPin>;

    // The arm known as the row stored for an index of a personality's muxes: the arm's mux key, the row's name then
    // and the pins the arm was last seen on.
    struct RowArm
    {
        QString muxKey;
        QString row;
        Locations pins;
    };

    // The chip, the evaluator and the element are not owned and outlive the netlist; the indexes start empty.
    KvDesignNetlist(devicedb::KvLocationNode *chip, personalities::IKvPersonalityEvaluator *evaluator,
                    KvDesignFileElementNetlist *netlistElement);
    // A netlist over an element of its own, without chip or evaluator: connectivity assembled by hand.
    KvDesignNetlist();
    KvDesignNetlist(const KvDesignNetlist &) = delete;
    KvDesignNetlist &operator=(const KvDesignNetlist &) = delete;
    virtual ~KvDesignNetlist();

    // Rebuilds the four indexes from the element, and brings the element into the form the indexes assume: nets
    // that share a port with a mux arm go, mux terminals come from the mux parameters, and arm-wide locked routes
    // become one route per mux terminal.
    void rebuild();

    // The terminals wired to the terminal: its net's ports (itself included); for a mux arm port the mux's own
    // terminals and that arm's ports; for a mux's own terminal the ports of its lowest arm.
    virtual Locations getConnectedTerminals(const KvFitChipLocation &terminal) const;
    // The port set of the arm of the mux keyed so; one shared empty set when either is missing.
    virtual const Locations &armConnections(const QString &muxKey, int arm) const;
    // Makes the terminals the terminal's connections; terminals it loses stay wired among themselves only when
    // they still hold a driver and a receiver.
    virtual void setConnections(const KvFitChipLocation &terminal, const Locations &terminals);
    // Makes the terminals the ports of the mux arm (the mux's own terminals are skipped).
    virtual void setArmConnections(const QString &muxKey, int arm, const Locations &terminals);
    // The locked route of the net or mux arm that the terminals form, not owned; null when none.
    const KvDesignFileLockedRouteData *lockedRouteFor(const Locations &terminals) const override;
    // Stores the route on the net or mux arm that the terminals form; discarded when they form neither.
    virtual void applyRoute(const Locations &terminals, std::unique_ptr<KvDesignFileLockedRouteData> route);

    // Text forms of the terminal operations; a text that does not parse is on nothing and changes nothing.
    Locations getConnectedTerminals(const QString &terminal) const
    {
        const auto location = KvFitChipLocation::parse(terminal);
        return location.isFailure() ? Locations() : getConnectedTerminals(location.value());
    }
    void setConnections(const QString &terminal, const Locations &terminals)
    {
        const auto location = KvFitChipLocation::parse(terminal);
        if (!location.isFailure())
            setConnections(location.value(), terminals);
    }

    // The distinct records the indexes map terminals to.
    std::unordered_set<KvDesignFileNetData *> netRecords() const override
    {
        std::unordered_set<KvDesignFileNetData *> records;
        for (const NetPtr &net : m_terminalNets)
            records.insert(net.get());
        return records;
    }
    std::unordered_set<KvDesignFileMuxData *> muxRecords() const override
    {
        std::unordered_set<KvDesignFileMuxData *> records;
        for (const MuxPtr &mux : m_terminalMuxes)
            records.insert(mux.get());
        return records;
    }

    // The four indexes, keyed by terminal text (mux key text for muxesByKey).
    const QHash<QString, NetPtr> &terminalNets() const { return m_terminalNets; }
    const QHash<QString, MuxPtr> &terminalMuxes() const { return m_terminalMuxes; }
    const QHash<QString, MuxPtr> &muxesByKey() const { return m_muxesByKey; }
    const QHash<QString, QString> &terminalParameters() const { return m_terminalParameters; }
    // The id of the parameter that owns the terminal; empty when none does.
    QString terminalParameter(const QString &terminal) const { return m_terminalParameters.value(terminal); }

    KvDesignFileElementNetlist *netlistElement() const { return m_netlistElement; }

    // The locked routes with switches that edits of mux arms dropped since the netlist was made.
    const DroppedLockedRoutes &droppedLockedRoutes() const { return m_droppedLockedRoutes; }
    // The first arm of the mux whose ports are exactly these; none when no arm holds them.
    static std::optional<int> armWithPorts(const KvDesignFileMuxData &mux, const Locations &ports);
    // The pins taken from arms that have not changed since, of rows the personality still has, while an arm of the
    // taker's personality holds the pin: each the row of such an arm still on its pin beside the row that took it.
    std::vector<TakenPin> rowsOnTakenPins() const;
    // The same takes, named by the arms' parameters, for a caller that may have to make them again.
    std::vector<KvPinTake> pinTakes() const;
    // Whether the arm of the mux is the row stored for its index (a touch block's stored sensor name), as far as the
    // netlist has seen: the row is the arm that held a pin under that name while no arm of the block's other muxes
    // at the index did, and stays that arm's while its name is stored there, though its arm loses the pin and an arm
    // of another mux at the index gets another one (the shield's arm set where a sensor row's arm was emptied); a row
    // whose pins go to the other mux's arm as its own arm is emptied goes with them. True where the netlist saw no arm
    // of the index on a pin under the name stored now.
    bool isStoredRowsArm(const QString &muxKey, int arm) const;
    // Forgets the takes whose arm has changed since: its row has another pin, is another row, or was removed. What
    // an edit of terminals ends with, and a change of a personality's parameters too, since one may remove a row.
    virtual void forgetChangedTakenArms();
    // Takes over what another netlist of the same device learnt from its edits, as a rebuild of the design does:
    // the routes it dropped (those this netlist dropped itself stay), the rows the routes it stored again were made
    // for, and the pins its arms took from other arms.
    void keepEditRecords(const KvDesignNetlist &previous);
    // What the netlist learnt from its edits, all of it, and the same put back in its place: an undo or a refused
    // step gives it back with the device's values, so that the locks dropped and the takes are worded as before.
    KvDesignEditRecords editRecords() const;
    void setEditRecords(const KvDesignEditRecords &records);

    // Adds a record to the element and rebuilds the indexes.
    void addNet(NetPtr net);
    void addMux(MuxPtr mux);

    // The pattern of the resources a route may use at a terminal, as the router asks for it; empty when free.
    void setAllowedPattern(const QString &terminal, const QString &pattern)
    {
        m_allowedPatterns.insert(terminal, pattern);
    }
    QString allowedPatternOf(const QString &terminal) const override { return m_allowedPatterns.value(terminal); }

    // "%1[%2]" of a terminal's segment name and index.
    static QString netTerminalName(const QString &name, int index);

private:
    struct MuxArm
    {
        std::optional<KvFitChipLocation> commonTerminal;
        bool armFound = false;
        int armIndex = -1;
        // The mux of the common terminal.
        MuxPtr mux;
    };

    QString parameterOfTerminal(const KvFitChipLocation &terminal) const;
    Locations muxTerminals(const QString &muxKey) const;
    void indexMuxTerminal(const MuxPtr &mux, const KvFitChipLocation &terminal);
    void spreadArmWideRoutes(KvDesignFileMuxData &mux) const;

    NetPtr netOf(const KvFitChipLocation &terminal) const { return m_terminalNets.value(terminal.text); }
    MuxPtr muxOf(const KvFitChipLocation &terminal) const { return m_terminalMuxes.value(terminal.text); }
    static bool isOwnTerminal(const KvDesignFileMuxData &mux, const KvFitChipLocation &terminal);
    static const KvDesignFileMuxArmData *armHolding(const KvDesignFileMuxData &mux, const KvFitChipLocation &terminal);

    void connectTerminals(const KvFitChipLocation &a, const KvFitChipLocation &b);
    void joinNets(const KvFitChipLocation &a, const KvFitChipLocation &b);
    void addTerminalToArm(const QString &muxKey, int arm, const KvFitChipLocation &terminal);
    void addNetToArm(const QString &muxKey, int arm, const NetPtr &net);
    MuxPtr ensureMuxArm(const QString &muxKey, int arm);
    void disconnectTerminal(const KvFitChipLocation &terminal);
    void removeFromNet(const KvFitChipLocation &terminal);
    void removeFromArm(const QString &muxKey, int arm, const KvFitChipLocation &terminal);
    // Erases every locked route of the arm index and notes those that held switches; ports are the arm's ports.
    void dropArmRoutes(KvDesignFileMuxData &mux, int arm, const Locations &ports);
    // Erases the locked route, noting it when it held switches, and answers the next one.
    using RouteIterator = decltype(KvDesignFileMuxData::lockedRoutes)::iterator;
    RouteIterator dropRoute(KvDesignFileMuxData &mux, RouteIterator route, const Locations &ports);
    // The placed personality of the mux; null when there is none.
    personalities::KvPersonality *personalityOfMux(const QString &muxKey) const;
    // The name of the row that the arm of the mux is now; empty without the mux's personality.
    QString rowOfArm(const QString &muxKey, int arm) const;
    // The row a route was made for: the row it was first dropped from, when an edit stored it again since and that
    // row is still one of the block's; else the row of the arm that holds it.
    QString rowOfRoute(const DroppedRouteKey &route, int arm) const;
    // Notes the pin taken from the arm of another mux of the same personality.
    void noteTakenPin(const QString &muxKey, int arm, const KvFitChipLocation &pin);
    // The names of the rows that the mux's arms are now; none without the mux's personality.
    std::set<QString> rowsOfMux(const QString &muxKey) const;
    // Notes, for each index of a personality's muxes at which the arm of one mux alone is on a pin (by a take too),
    // that the row stored for the index is that arm, unless the netlist already knows the row under the name stored
    // now as another mux's arm that it did not leave for this one with its pins.
    void noteRowArms();
    // Whether the arm the pin was taken from is still the row it was then, under its name or a new one.
    bool armIsTakenRow(const TakenPin &taken) const;
    // Whether the arm the pin was taken from is still as the take left it, and still one of the block's rows.
    bool takenArmUnchanged(const TakenPin &taken) const;
    // Drops every locked route of a mux arm that names a switch at a pin other than the arm's own (one of the chip's
    // ports of the kind of the arm's ports): the route was made for that pin, and would reach its electrode.
    void dropRoutesOfOtherPins();
    // Stores again each dropped route on the arm of its mux that holds exactly the ports it was made for and has no
    // route to its terminal.
    void restoreDroppedRoutes();
    // What an edit of terminals ends with: routes leave other pins, then dropped routes come back to their ports,
    // and the takes of arms that changed are forgotten.
    void settleArmRoutes();
    // The pins other than the arm's own at the switches, none when a switch is at an own port.
    Locations otherPinsNamed(const std::set<QString> &switches, const Locations &ports) const;
    // The ports at each switch of the chip, by the name a lock gives the switch; built on first use.
    const QHash<QString, std::vector<const fitter::fitlib::KvFitChipPort *>> &portsAtSwitches() const;
    void regroupRemoved(const Locations &removed, const std::optional<std::pair<QString, int>> &arm);
    bool touchesMuxTerminal(const Locations &terminals) const;
    bool hasDriverAndReceiver(const Locations &terminals) const;
    void dropMuxWithoutArms(const MuxPtr &mux);
    bool muxOwnsAny(const KvFitChipLocation &terminal, const Locations &terminals) const;
    MuxArm resolveMuxArm(const Locations &terminals) const;
    MuxArm walkMuxArm(const Locations &terminals, const std::function<MuxPtr(const KvFitChipLocation &)> &muxFor) const;

    // The element's net set orders nets by their ports, so a net leaves the set while its ports change.
    void changeNetPorts(const NetPtr &net, const std::function<void(Locations &)> &change);
    void eraseNet(const NetPtr &net);
    void unindexNet(const NetPtr &net);
    void markModified();
    // Keeps the owning-parameter index over exactly the terminals that the net and mux indexes hold.
    void indexParameter(const KvFitChipLocation &terminal);
    void forgetParameterIfFree(const KvFitChipLocation &terminal);

    std::unique_ptr<KvDesignFileElementNetlist> m_ownElement;
    devicedb::KvLocationNode *m_chip = nullptr;
    personalities::IKvPersonalityEvaluator *m_evaluator = nullptr;
    KvDesignFileElementNetlist *m_netlistElement = nullptr;
    QHash<QString, NetPtr> m_terminalNets;
    QHash<QString, MuxPtr> m_terminalMuxes;
    QHash<QString, MuxPtr> m_muxesByKey;
    QHash<QString, QString> m_terminalParameters;
    QHash<QString, QString> m_allowedPatterns;
    DroppedLockedRoutes m_droppedLockedRoutes;
    // For each route that an edit dropped and stored again, by its name as a dropped route's: the row it was made
    // for, which its pin may have left for another row's arm meanwhile. A lock the user makes on an arm is that
    // arm's row's own.
    std::map<DroppedRouteKey, QString> m_restoredRouteRows;
    TakenPins m_takenPins;
    // The arm known as the row stored for an index of a personality's muxes, by the personality's location and the
    // index.
    std::map<std::pair<QString, int>, RowArm> m_rowArms;
    mutable std::optional<QHash<QString, std::vector<const fitter::fitlib::KvFitChipPort *>>> m_portsAtSwitches;
};

} // namespace orvia::config_toolkit::config_hw
