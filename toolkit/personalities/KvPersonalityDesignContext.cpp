#include "toolkit/personalities/KvPersonalityDesignContext.h"

#include "toolkit/personalities/IKvGlobalDesignContext.h"
#include "toolkit/design/KvDesignNetlist.h"
#include "toolkit/personalities/KvDesignDeviceData.h"
#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/personalities/IKvPersonalityEvaluator.h"
#include "toolkit/personalities/KvEmptyDesignContext.h"
#include "toolkit/personalities/KvPersonality.h"

#include <QDebug>

#include <new>

namespace orvia::config_toolkit::personalities {

using fitter::fitlib::KvFitChipLocation;

namespace {

constexpr int inOut = 2;

// The direction of the port at the text, IN_OUT when the tree has none there.
int directionOf(devicedb::KvLocationNode *root, const QString &text)
{
    if (!root)
        return inOut;
    try {
        const devicedb::KvFitChipPort *port = devicedb::KvLocationNode::findByText(*root, text);
        return port ? static_cast<int>(port->direction) : inOut;
    } catch (const std::bad_alloc &) {
        throw; // memory that ran out ends the run with its own message
    } catch (const std::exception &) {
        return inOut;
    }
}

QStringList textsOf(const std::set<KvFitChipLocation> &locations)
{
    QStringList texts;
    for (const KvFitChipLocation &location : locations)
        texts << location.text;
    return texts;
}

std::set<KvFitChipLocation> parsedConnections(const QStringList &connections)
{
    std::set<KvFitChipLocation> locations;
    for (const QString &text : connections) {
        const auto parsed = KvFitChipLocation::parse(text);
        if (parsed.isFailure()) {
            qDebug().noquote() << QStringLiteral("Unable to parse connected port: ") + text;
            continue;
        }
        locations.insert(parsed.value());
    }
    return locations;
}

} // namespace

KvPersonalityDesignContext::KvPersonalityDesignContext(KvPersonality *personality,
                                                       devicedb::KvDesignDeviceData *deviceData,
                                                       IKvPersonalityEvaluator *evaluator,
                                                       IKvPersonalityPlacement *placer)
    : m_personality(personality)
    , m_deviceData(deviceData)
    , m_evaluator(evaluator)
    , m_placer(placer)
{
}

QString KvPersonalityDesignContext::locationId()
{
    return m_personality->locationId();
}

QString KvPersonalityDesignContext::locationDisplayName(const QString &location)
{
    return m_deviceData->locationRoot ? devicedb::locationDisplayName(*m_deviceData->locationRoot, location) : location;
}

QString KvPersonalityDesignContext::locationDisplayPath(const QString &location)
{
    return m_deviceData->locationRoot ? devicedb::locationDisplayPath(*m_deviceData->locationRoot, location) : location;
}

QStringList KvPersonalityDesignContext::locationAliases(const KvFitChipLocation &location)
{
    return m_evaluator->aliases(location.text);
}

QString KvPersonalityDesignContext::deviceId()
{
    return m_deviceData->id;
}

QString KvPersonalityDesignContext::instanceNameAt(const QString &location)
{
    const KvPersonality *personality = m_evaluator->personalityById(location);
    return personality ? personality->identifierName() : QString();
}

bool KvPersonalityDesignContext::hasPersonalityAt(const QString &location)
{
    return m_evaluator->personalityById(location) != nullptr;
}

std::vector<config_hw::KvPersonalityRecord> KvPersonalityDesignContext::findPersonalities(const QString &pattern)
{
    return m_deviceData->globalContext ? m_deviceData->globalContext->findPersonalities(pattern)
                                       : std::vector<config_hw::KvPersonalityRecord>();
}

KvResultOrError<config_hw::KvPersonalityRecord> KvPersonalityDesignContext::getPersonalityByName(const QString &name)
{
    if (!m_deviceData->globalContext)
        return KvError(tr("No personality with the name '%1' was found.").arg(name));
    return m_deviceData->globalContext->getPersonalityByName(name);
}

KvFitChipLocation KvPersonalityDesignContext::childOfPersonality(const KvFitChipLocation &location) const
{
    return KvFitChipLocation(location.names.back(), location.indices.back(), m_personality->location());
}

// Only the last segment counts, so the segments before it need not parse ("x.y[3]" is "y[3]").
KvResultOrError<KvFitChipLocation> KvPersonalityDesignContext::resolveLocation(const QString &location)
{
    const auto parsed = KvFitChipLocation::parse(location.mid(location.lastIndexOf(QLatin1Char('.')) + 1));
    if (parsed.isFailure())
        return parsed.error();
    return childOfPersonality(parsed.value());
}

const devicedb::KvSignalTargets &KvPersonalityDesignContext::deviceResource(const QString &location,
                                                                            const QString &allowedIp)
{
    // A port text that names no location reaches nothing; the parameter then simply offers no choice.
    const auto resolved = resolveLocation(location);
    if (resolved.isFailure())
        return KvEmptyDesignContext::emptyTargets();
    return m_deviceData->signalTargets(resolved.value().text, allowedIp);
}

QStringList KvPersonalityDesignContext::signalConnections(const QString &location)
{
    if (!m_deviceData->netlist)
        return {};
    const int direction = directionOf(m_deviceData->locationRoot, location);
    QStringList connections;
    for (const KvFitChipLocation &terminal : m_deviceData->netlist->getConnectedTerminals(location)) {
        if (terminal.text == location)
            continue;
        if (direction == inOut || directionOf(m_deviceData->locationRoot, terminal.text) != direction)
            connections << terminal.text;
    }
    return connections;
}

void KvPersonalityDesignContext::setSignalConnections(const QString &location, const QStringList &connections)
{
    const std::set<KvFitChipLocation> locations = parsedConnections(connections);
    const auto resolved = resolveLocation(location);
    if (resolved.isFailure() || !m_deviceData->netlist)
        return;
    m_deviceData->netlist->setConnections(resolved.value().text, locations);
    ensurePersonalities(locations);
}

QStringList KvPersonalityDesignContext::armConnections(const QString &muxId, int arm)
{
    if (!m_deviceData->netlist)
        return {};
    return textsOf(m_deviceData->netlist->armConnections(armKey(muxId), arm));
}

void KvPersonalityDesignContext::setArmConnections(const QString &muxId, int arm, const QStringList &connections)
{
    const std::set<KvFitChipLocation> locations = parsedConnections(connections);
    if (!m_deviceData->netlist)
        return;
    m_deviceData->netlist->setArmConnections(armKey(muxId), arm, locations);
    ensurePersonalities(locations);
}

void KvPersonalityDesignContext::paramChanged()
{
    // A row removed from the block (its count lowered) is on no pin any more, also where a pin was taken from it: a
    // row added back later is a new one.
    if (m_deviceData->netlist)
        m_deviceData->netlist->forgetChangedTakenArms();
    m_evaluator->notifyPersonalityChanged(m_personality, false);
}

QString KvPersonalityDesignContext::armKey(const QString &muxId) const
{
    return QStringLiteral("%1:%2").arg(m_personality->locationId(), muxId);
}

void KvPersonalityDesignContext::ensurePersonalities(const std::set<KvFitChipLocation> &locations)
{
    for (const KvFitChipLocation &location : locations) {
        if (m_placer)
            m_placer->ensurePersonality(location.parent());
        m_evaluator->markDirty();
    }
}

} // namespace orvia::config_toolkit::personalities
