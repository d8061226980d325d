#pragma once

#include "toolkit/personalities/IKvPersonalityDesignContext.h"

#include <QHash>

namespace orvia::config_toolkit::personalities {

// The context of a parameter that has no design (yet): answers as if the design were empty, but keeps the
// connections stored into it, so that a parameter without a design still reads back its own connections.
class KvEmptyDesignContext : public IKvPersonalityDesignContext
{
public:
    KvEmptyDesignContext() = default;

    QString locationId() override;
    QString locationDisplayName(const QString &location) override;
    QString locationDisplayPath(const QString &location) override;
    QStringList locationAliases(const fitter::fitlib::KvFitChipLocation &location) override;
    QString deviceId() override;
    QString instanceNameAt(const QString &location) override;
    bool hasPersonalityAt(const QString &location) override;
    std::vector<config_hw::KvPersonalityRecord> findPersonalities(const QString &pattern) override;
    KvResultOrError<config_hw::KvPersonalityRecord> getPersonalityByName(const QString &name) override;
    KvResultOrError<fitter::fitlib::KvFitChipLocation> resolveLocation(const QString &location) override;
    const devicedb::KvSignalTargets &deviceResource(const QString &location, const QString &allowedIp) override;
    QStringList signalConnections(const QString &location) override;
    void setSignalConnections(const QString &location, const QStringList &connections) override;
    QStringList armConnections(const QString &muxId, int arm) override;
    void setArmConnections(const QString &muxId, int arm, const QStringList &connections) override;
    void paramChanged() override;

    // The one empty target record that contexts hand out for a port without targets.
    static const devicedb::KvSignalTargets &emptyTargets();

private:
    QHash<int, QStringList> m_armConnections;
    QStringList m_signalConnections;
};

} // namespace orvia::config_toolkit::personalities
