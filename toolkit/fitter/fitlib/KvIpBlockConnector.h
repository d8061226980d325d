#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvHwSignalConnection.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/fitter/fitlib/KvFitChipBuilderException.h"
#include "toolkit/fitter/fitlib/KvResourceTable.h"

#include <QCoreApplication>
#include <QString>

#include <map>
#include <stdexcept>
#include <vector>

namespace orvia::config_toolkit::devicedb {
class KvDcDevice;
}

namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder {

class KvFitChipBuilder;
using korpa_arch::KvHwSignalConnection;

// Indexed variants of a signal, per base wire and per group name.
using KvConnectionGroups = std::map<KvFitChipRoutingResource *,
                                    std::map<QString, std::vector<KvFitChipRoutingResource *>>, KvResourceByName>;

// What a connector adds to the chip model of one build: named wires, wire attachments, connection groups, and the
// muxes and switches the connectors create.
struct KvFitChipBuildTables
{
    KvResourceTable resources;
    devicedb::KvLocationNode::WirePorts connections;
    KvConnectionGroups groups;
    devicedb::KvLocationNode::Resources muxes;
    devicedb::KvLocationNode::Resources switches;
};

// The common base of the connectors, which join the builder's block instances through one layout of the device
// each. Every layout signal gets exactly one wire in the build, attached to the port it names.
class KvIpBlockConnector
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::fitter::fitlib::fitchipbuilder::KvIpBlockConnector)

public:
    KvIpBlockConnector(KvFitChipBuilder &builder, KvResourceTable &resources,
                       devicedb::KvLocationNode::WirePorts &connections, KvConnectionGroups &groups);
    KvIpBlockConnector(const KvIpBlockConnector &) = delete;
    KvIpBlockConnector &operator=(const KvIpBlockConnector &) = delete;
    virtual ~KvIpBlockConnector();

    virtual void connect() = 0;

    // The bit of a top-level block instance's port that the connection names, or null.
    KvFitChipPort *findBlockPort(const KvHwSignalConnection &connection) const;
    // The one wire of the signal, made and attached (or grouped, for an indexed connection) on first request.
    KvFitChipRoutingResource *wireForSignal(const KvHwSignalConnection &connection, const QString &suffix);

    // "block[inst].signal[wire]", with ":index" when asked and the connection has an index.
    static QString signalText(const KvHwSignalConnection &connection, bool withIndex);

protected:
    // Instance 0 of the block; null when the block is absent or has no instance, std::out_of_range when only other
    // instances exist.
    devicedb::KvLocationNode *instanceZero(const QString &block) const;
    // A connector's own wire under its name; a name already taken is refused before anything refers to the wire.
    KvFitChipRoutingResource *addOwnWire(const QString &name);

    // The value of a device-database result; an error becomes a KvFitChipBuilderException.
    template<typename T> static T valueOf(const KvResultOrError<T> &result)
    {
        if (result.isFailure())
            throw KvFitChipBuilderException(result.error());
        return result.value();
    }

    KvFitChipBuilder &builder;
    KvResourceTable &resources;
    devicedb::KvLocationNode::WirePorts &connections;
    KvConnectionGroups &groups;
};

} // namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder
