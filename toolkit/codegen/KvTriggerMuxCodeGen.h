#pragma once

#include "toolkit/codegen/IKvConnectivityGenContributor.h"
#include "toolkit/devicedb/KvHwTriggers.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace orvia::config_toolkit::fitter::fitlib {
class KvFitChipPort;
struct KvFitChipData;
} // namespace orvia::config_toolkit::fitter::fitlib

namespace orvia::config_toolkit::config_hw::codegen {

// The trigger groups one routed connection passes: the input it enters by and the targets it leaves to, by
// output number.
struct KvTriggerConnection
{
    const korpa_arch::KvHwTriggerGroup *group = nullptr;
    const korpa_arch::KvHwTrigger *input = nullptr;
    std::map<int, std::vector<const korpa_arch::KvHwTrigger *>> outputs;
};

// Trigger routing: the trigger-mux driver calls of the init function, an "#error" line for a group whose input and
// output trigger types cannot be matched, and the trigger line defines of the routed ports with their alias copies.
class KvTriggerMuxCodeGen : public IKvConnectivityGenContributor
{
public:
    using InstanceName = std::function<QString(const QString &)>;
    using Aliases = std::function<QStringList(const QString &)>;

    // The chip data is not owned and must outlive the contributor. Both functions take a block location text.
    KvTriggerMuxCodeGen(const fitter::fitlib::KvFitChipData *chipData, InstanceName instanceName, Aliases aliases);

    std::vector<QString> includes() const override;
    std::vector<QString> headerText() const override;
    std::vector<QString> sourceText() const override;
    void generate(const KvDeviceRoutes &routes) override;

    static std::vector<QString> triggerStatements(const KvTriggerConnection &connection);

private:
    struct ConnectionWalk;

    void walkRoute(ConnectionWalk &walk);
    void recordTriggerEdge(ConnectionWalk &walk, const fitter::fitlib::KvFitChipRoutingResource *from,
                           const fitter::fitlib::KvFitChipRoutingResource *to, int depth);
    QStringList triggerTerminalDefines(const fitter::fitlib::KvFitChipPort *port, const QString &define,
                                       const QString &label, std::set<QString> &written) const;

    const fitter::fitlib::KvFitChipData *m_chipData;
    InstanceName m_instanceName;
    Aliases m_aliases;
    std::vector<KvTriggerConnection> m_connections;
    std::map<const fitter::fitlib::KvFitChipPort *, std::set<QString>> m_inputDefines;
    std::map<const fitter::fitlib::KvFitChipPort *, QString> m_outputDefines;
};

} // namespace orvia::config_toolkit::config_hw::codegen
