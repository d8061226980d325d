#pragma once

#include "toolkit/personalities/IKvPersonalityEvaluator.h"
#include "toolkit/personalities/KvExprContextPersonalityExposedMembers.h"
#include "toolkit/expressions/KvParamEvaluationResultObj.h"

#include <QFileInfo>
#include <QHash>

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <utility>
#include <vector>

namespace orvia::config_toolkit {
struct KvBackendEnvironment;
}

namespace orvia::config_toolkit::devicedb {
class KvDcDevice;
class KvLocationNode;
} // namespace orvia::config_toolkit::devicedb

namespace orvia::config_toolkit::korpa_arch {
struct KvHwIpParameter;
}

namespace orvia::config_toolkit::expressions {
class KvExprContextChain;
}

namespace orvia::config_toolkit::parameters {
class KvParam;
}

namespace orvia::config_toolkit::config_hw::eval {
class KvExprContextMpnCharacteristics;
class KvExprContextPersonalityGloballyExposedMembers;
} // namespace orvia::config_toolkit::config_hw::eval

namespace orvia::config_toolkit::personalities {

// The personality evaluator of one device: evaluates its personalities in profile and dependency order against
// their context chains, validates the parameters, and keeps results, notices and chains until told that the
// design changed. evaluateAll never throws: a personality whose evaluation throws gets one ERROR notice.
class KvPersonalityExprEval : public IKvPersonalityEvaluator
{
    Q_OBJECT

public:
    // Location text -> IP block instance of the device.
    using IpBlockTable = QHash<QString, const korpa_arch::KvHwIpParameter *>;

    // The stored personalities are asked for each time: the design's personality element, in its order.
    KvPersonalityExprEval(devicedb::KvLocationNode *locationTree, const devicedb::KvDcDevice *device,
                          const QString &deviceId, const QString &mpn, KvBackendEnvironment *environment,
                          const IpBlockTable &ipBlocks, const QFileInfo &designFile,
                          config_hw::eval::KvStoredPersonalities storedPersonalities,
                          config_hw::eval::KvExprContextPersonalityGloballyExposedMembers *globalMembers);
    ~KvPersonalityExprEval() override;

    QList<KvDesignNotice> notices() override;
    QList<KvDesignNotice> evaluateAll() override;
    KvPersonality *personalityById(const QString &location) override;
    QStringList aliases(const QString &location) override;
    // Where the aliases of the design's personality element come from; none until set.
    void setAliasSource(std::function<QStringList(const QString &location)> source) { m_aliases = std::move(source); }
    const Personalities &chainedPersonalities() override { return m_chainedPersonalities; }
    expressions::IKvExprContext *contextChain(const KvPersonality *personality, bool local) override;
    void markDirty() override;
    void notifyPersonalityChanged(const KvPersonality *personality, bool invalidate) override;
    void clearCaches() override;
    void invalidatePersonality(const KvPersonality *personality) override;

    // How many personalities were evaluated (not answered from the cache) since construction.
    int evaluationCount() const { return m_evaluationCount; }

private:
    struct ChainEntry
    {
        std::vector<std::unique_ptr<expressions::IKvExprContext>> contexts;
        std::unique_ptr<expressions::KvExprContextChain> chain;
    };
    using ChainKey = std::pair<bool, const KvPersonality *>;
    using Results = QHash<const parameters::KvParam *, KvParamEvaluationResultObj>;

    std::vector<KvPersonality *> orderedPersonalities();
    void sortByDependencyDepth(std::vector<KvPersonality *> &personalities);
    int depthOf(devicedb::KvLocationNode *node, std::vector<devicedb::KvLocationNode *> &path);
    QList<KvDesignNotice> evaluatePersonality(KvPersonality *personality);
    QList<KvDesignNotice> evaluateParameters(KvPersonality *personality);
    KvDesignNotice makeNotice(const KvPersonality &personality, const parameters::KvParam *param,
                              const QString &message, const QString &elementId,
                              const std::vector<std::pair<QString, QString>> &pairs) const;
    KvParamResultLookup resultLookup(const KvPersonality *personality);
    ChainEntry &buildLocalChain(const KvPersonality *personality);

    devicedb::KvLocationNode *m_locationTree;
    const devicedb::KvDcDevice *m_device;
    QString m_deviceId;
    QString m_mpn;
    KvBackendEnvironment *m_environment;
    config_hw::eval::KvStoredPersonalities m_storedPersonalities;
    std::map<devicedb::KvLocationNode *, int> m_depthMemo;
    std::map<devicedb::KvLocationNode *, int> m_levelMemo;
    QHash<QString, KvPersonality *> m_locationIndex;
    IpBlockTable m_ipBlocks;
    std::map<ChainKey, ChainEntry> m_chains;
    QHash<const KvPersonality *, Results> m_results;
    QFileInfo m_designFile;
    std::unique_ptr<config_hw::eval::KvExprContextMpnCharacteristics> m_mpnCharacteristics;
    std::unique_ptr<config_hw::eval::KvExprContextPersonalityExposedMembers> m_exposedMembers;
    Personalities m_chainedPersonalities;
    QHash<const KvPersonality *, QList<KvDesignNotice>> m_noticeCache;
    config_hw::eval::KvExprContextPersonalityGloballyExposedMembers *m_globalMembers;
    std::function<QStringList(const QString &)> m_aliases;
    // The evaluation order, kept until the design changes (markDirty): placing or removing a personality ends there.
    std::optional<std::vector<KvPersonality *>> m_order;
    int m_evaluationCount = 0;
};

} // namespace orvia::config_toolkit::personalities
