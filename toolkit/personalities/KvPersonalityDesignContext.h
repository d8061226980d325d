#pragma once

#include "toolkit/personalities/IKvPersonalityDesignContext.h"
#include "toolkit/personalities/IKvPersonalityPlacement.h"

#include <QCoreApplication>

namespace orvia::config_toolkit::devicedb {
class KvDesignDeviceData;
}

namespace orvia::config_toolkit::personalities {

class IKvPersonalityEvaluator;
class KvPersonality;

// What a placed personality's parameters see of the design: the device's location tree, netlist and design-wide
// context, the device's evaluator and the placer. Connecting to a block without a personality places one there.
class KvPersonalityDesignContext : public IKvPersonalityDesignContext
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::personalities::KvPersonalityDesignContext)

public:
    KvPersonalityDesignContext(KvPersonality *personality, devicedb::KvDesignDeviceData *deviceData,
                               IKvPersonalityEvaluator *evaluator, IKvPersonalityPlacement *placer);

    QString locationId() override;
    QString locationDisplayName(const QString &location) override;
    QString locationDisplayPath(const QString &location) override;
    QStringList locationAliases(const fitter::fitlib::KvFitChipLocation &location) override;
    QString deviceId() override;
    QString instanceNameAt(const QString &location) override;
    bool hasPersonalityAt(const QString &location) override;
    std::vector<config_hw::KvPersonalityRecord> findPersonalities(const QString &pattern) override;
    KvResultOrError<config_hw::KvPersonalityRecord> getPersonalityByName(const QString &name) override;
    // The personality's location with the last segment of the text; a text that does not parse is a failure.
    KvResultOrError<fitter::fitlib::KvFitChipLocation> resolveLocation(const QString &location) override;
    // The targets of the resolved port; a text that does not parse reaches nothing.
    const devicedb::KvSignalTargets &deviceResource(const QString &location, const QString &allowedIp) override;
    QStringList signalConnections(const QString &location) override;
    void setSignalConnections(const QString &location, const QStringList &connections) override;
    QStringList armConnections(const QString &muxId, int arm) override;
    void setArmConnections(const QString &muxId, int arm, const QStringList &connections) override;
    void paramChanged() override;

private:
    QString armKey(const QString &muxId) const;
    fitter::fitlib::KvFitChipLocation childOfPersonality(const fitter::fitlib::KvFitChipLocation &location) const;
    void ensurePersonalities(const std::set<fitter::fitlib::KvFitChipLocation> &locations);

    KvPersonality *m_personality;
    devicedb::KvDesignDeviceData *m_deviceData;
    IKvPersonalityEvaluator *m_evaluator;
    IKvPersonalityPlacement *m_placer;
};

} // namespace orvia::config_toolkit::personalities
