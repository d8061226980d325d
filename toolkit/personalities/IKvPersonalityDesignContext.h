#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/personalities/KvPersonalityRecord.h"
#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/devicedb/KvSignalTargets.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace orvia::config_toolkit::personalities {

// What the parameters of a personality see of the design they live in: names and aliases of locations, the
// other personalities, what a signal can reach, and the connections of signals and mux arms.
class IKvPersonalityDesignContext
{
public:
    IKvPersonalityDesignContext() = default;
    IKvPersonalityDesignContext(const IKvPersonalityDesignContext &) = delete;
    IKvPersonalityDesignContext &operator=(const IKvPersonalityDesignContext &) = delete;
    virtual ~IKvPersonalityDesignContext() = default;

    // The location text of the personality that owns the context.
    virtual QString locationId() = 0;
    virtual QString locationDisplayName(const QString &location) = 0;
    // The display name of a location together with its parent's.
    virtual QString locationDisplayPath(const QString &location) = 0;
    virtual QStringList locationAliases(const fitter::fitlib::KvFitChipLocation &location) = 0;
    virtual QString deviceId() = 0;
    // The identifier name of the personality at the location; empty when there is none.
    virtual QString instanceNameAt(const QString &location) = 0;
    virtual bool hasPersonalityAt(const QString &location) = 0;
    // The personalities of the design whose location type path the (unanchored) pattern matches.
    virtual std::vector<config_hw::KvPersonalityRecord> findPersonalities(const QString &pattern) = 0;
    virtual KvResultOrError<config_hw::KvPersonalityRecord> getPersonalityByName(const QString &name) = 0;
    // The full location of a port text of the personality; a failure for a text that does not parse.
    virtual KvResultOrError<fitter::fitlib::KvFitChipLocation> resolveLocation(const QString &location) = 0;
    // What a signal can reach from the port, for the allowed-IP text of its template.
    virtual const devicedb::KvSignalTargets &deviceResource(const QString &location, const QString &allowedIp) = 0;
    virtual QStringList signalConnections(const QString &location) = 0;
    virtual void setSignalConnections(const QString &location, const QStringList &connections) = 0;
    virtual QStringList armConnections(const QString &muxId, int arm) = 0;
    virtual void setArmConnections(const QString &muxId, int arm, const QStringList &connections) = 0;
    // Tells the design that a parameter of the personality changed.
    virtual void paramChanged() = 0;
};

} // namespace orvia::config_toolkit::personalities
