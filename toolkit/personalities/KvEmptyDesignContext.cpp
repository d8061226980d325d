/*
 * Answers a design context's questions where no design stands behind them: ids and names come back
 * empty, searches find nothing, and a location's display texts are the location text itself.
 * Parsing a location needs no design, so it is really done. The state is two connection stores,
 * filled by the setters and read back by the getters.
 */
#include "toolkit/personalities/KvEmptyDesignContext.h"

namespace orvia::config_toolkit::personalities {

using fitter::fitlib::KvFitChipLocation;

QString KvEmptyDesignContext::locationId()
{
    return QString();
}

QString KvEmptyDesignContext::locationDisplayName(const QString &location)
{
    return location;
}

QString KvEmptyDesignContext::locationDisplayPath(const QString &location)
{
    return location;
}

QStringList KvEmptyDesignContext::locationAliases(const KvFitChipLocation &)
{
    return {};
}

QString KvEmptyDesignContext::deviceId()
{
    return QString();
}

QString KvEmptyDesignContext::instanceNameAt(const QString &)
{
    return QString();
}

bool KvEmptyDesignContext::hasPersonalityAt(const QString &)
{
    return false;
}

std::vector<config_hw::KvPersonalityRecord> KvEmptyDesignContext::findPersonalities(const QString &)
{
    return {};
}

KvResultOrError<config_hw::KvPersonalityRecord> KvEmptyDesignContext::getPersonalityByName(const QString &)
{
    return KvError(-1, QStringLiteral("not found"));
}

// A text that does not parse gives a failure rather than an exception: none of the callers expects one.
KvResultOrError<KvFitChipLocation> KvEmptyDesignContext::resolveLocation(const QString &location)
{
    try {
        return KvFitChipLocation::fromString(location);
    } catch (const std::exception &error) {
        return KvError::fromException(error);
    }
}

const devicedb::KvSignalTargets &KvEmptyDesignContext::deviceResource(const QString &, const QString &)
{
    return emptyTargets();
}

QStringList KvEmptyDesignContext::signalConnections(const QString &)
{
    // The location is ignored: one list serves them all, so what was stored under one location is
    // read back under any other.
    return m_signalConnections;
}

void KvEmptyDesignContext::setSignalConnections(const QString &, const QStringList &connections)
{
    m_signalConnections = connections;
}

QStringList KvEmptyDesignContext::armConnections(const QString &, int arm)
{
    // Keyed by the arm alone, whatever the mux id; an arm with nothing stored gives an empty list.
    return m_armConnections.value(arm);
}

void KvEmptyDesignContext::setArmConnections(const QString &, int arm, const QStringList &connections)
{
    m_armConnections.insert(arm, connections);
}

void KvEmptyDesignContext::paramChanged() { }

const devicedb::KvSignalTargets &KvEmptyDesignContext::emptyTargets()
{
    // Callers get a reference, so the record must outlive the call; a local one would leave them
    // with a dangling reference.
    static const devicedb::KvSignalTargets empty;
    return empty;
}

} // namespace orvia::config_toolkit::personalities
