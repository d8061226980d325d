#pragma once

#include "toolkit/personalities/KvExprContextFunctionsOnly.h"
#include "toolkit/personalities/KvParamResultLookup.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <functional>
#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::personalities {
class KvPersonality;
}

namespace orvia::config_toolkit::config_hw::eval {

// The personalities stored for a device, in the design's order.
using KvStoredPersonalities = std::function<std::vector<const personalities::KvPersonality *>()>;

// One device's exposed members: what its personalities' templates expose, by location and member key, with
// the device's blocks and the define names of signals. A personality's members are registered when its
// context chain is built.
class KvExprContextPersonalityExposedMembers : public KvExprContextFunctionsOnly
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::config_hw::eval::KvExprContextPersonalityExposedMembers)

public:
    KvExprContextPersonalityExposedMembers(const QString &deviceId, const QSet<QString> &blockLocations,
                                           KvStoredPersonalities storedPersonalities);

    void addMembers(const QString &location, const personalities::KvPersonality *parameters,
                    const std::unordered_map<QString, QString> &exposedMembers,
                    personalities::KvParamResultLookup results);
    void removeMembers(const QString &location);

    const QString &deviceId() const { return m_deviceId; }

    // Arguments that do not convert to texts throw KvExprException.
    std::optional<expressions::KvExprItem> callFunction(const expressions::KvExprTypeMgr &types, const QString &name,
                                                        const std::vector<expressions::KvExprItem> &arguments) override;

private:
    const KvExprContextNames &functionNames() const override;

    struct MemberEntry
    {
        const personalities::KvPersonality *parameters = nullptr;
        std::unordered_map<QString, QString> exposedMembers;
        personalities::KvParamResultLookup results;
    };

    bool isBlockUsed(const QString &location) const;
    bool hasExposedMember(const QString &location, const QString &key) const;
    expressions::KvExprItem exposedMember(const expressions::KvExprTypeMgr &types, const QString &location,
                                          const QString &key) const;
    expressions::KvExprItem defineNameFromSignal(const expressions::KvExprTypeMgr &types,
                                                 const QString &signal) const;

    QHash<QString, MemberEntry> m_members;
    QSet<QString> m_blockLocations;
    KvStoredPersonalities m_storedPersonalities;
    QString m_deviceId;
};

} // namespace orvia::config_toolkit::config_hw::eval
