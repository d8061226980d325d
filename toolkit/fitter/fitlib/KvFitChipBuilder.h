#pragma once

#include "toolkit/devicedb/KvDeviceWoundings.h"
#include "toolkit/devicedb/KvIpConnectivity.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/fitter/fitlib/KvFitChipData.h"
#include "toolkit/fitter/fitlib/KvResourceTable.h"

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::devicedb {
class KvDcDevice;
}

namespace orvia::config_toolkit::expressions {
class KvExprContextChain;
}

namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder {

using devicedb::KvLocationNode;

// Builds the block part of a device's chip model in its constructor: one node per IP block instance of the device,
// walked from its connectivity definition with every count, width and name evaluated for the instance, and the
// links from nested blocks to the block types they depend on.
class KvFitChipBuilder
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::fitter::fitlib::fitchipbuilder::KvFitChipBuilder)

public:
    // Instance numbers of the enclosing repetitions, innermost first.
    using IndexList = std::vector<int>;
    using BlockTable = std::map<QString, std::map<int, std::unique_ptr<KvLocationNode>>>;
    using Chain = expressions::KvExprContextChain;

    // The tables of the block being walked.
    struct BlockTables
    {
        KvLocationNode::OwnedPorts ports;
        KvLocationNode::Children children;
        KvLocationNode::Resources muxes;
        KvLocationNode::Resources switches;
        KvResourceTable wires;
        KvLocationNode::WirePorts wirePorts;
        std::vector<KvFitSwitchControl> registerControls;
    };

    // Largest count, width or bus range a definition may ask for; beyond it the data is refused as corrupt.
    static constexpr int kMaxRepetition = 100000;

    explicit KvFitChipBuilder(const devicedb::KvDcDevice &device);
    KvFitChipBuilder(const KvFitChipBuilder &) = delete;
    KvFitChipBuilder &operator=(const KvFitChipBuilder &) = delete;

    // The node of the definition for one instance; null when its location is wounded.
    std::unique_ptr<KvLocationNode> addBlock(const QString &parentText, const korpa_orvia::KvIpConnectivity &definition,
                                             Chain &chain, const IndexList &list);
    void evaluateRegisterControls(const std::vector<korpa_orvia::KvIpConnRegister> &registers, const IndexList &list,
                                  Chain &chain, std::vector<KvFitSwitchControl> &out);
    void addSizedPorts(const KvFitChipLocation &blockLocation, const std::vector<korpa_orvia::KvIpConnPort> &ports,
                       const IndexList &list, Chain &chain, BlockTables &tables, bool leaf);
    void addWires(const QString &locationText, const std::vector<korpa_orvia::KvIpConnWire> &wires,
                  const IndexList &list, Chain &chain, BlockTables &tables);
    void addMux(const QString &locationText, const std::vector<korpa_orvia::KvIpConnMux> &muxes, const IndexList &list,
                Chain &chain, BlockTables &tables);
    void addSwitch(const QString &locationText, const std::vector<korpa_orvia::KvIpConnSwitch> &switches,
                   const IndexList &list, Chain &chain, BlockTables &tables);
    void addSubBlocks(const KvFitChipLocation &blockLocation, const std::vector<korpa_orvia::KvIpConnBlock> &blocks,
                      const IndexList &list, Chain &chain, BlockTables &tables);
    void addConnectivity(const KvFitChipLocation &blockLocation,
                         const std::vector<korpa_orvia::KvIpConnInclude> &includes, const IndexList &list,
                         Chain &chain, BlockTables &tables);
    void addPortConnections(Chain &chain, BlockTables &tables, const korpa_orvia::KvIpConnInclude &include,
                            const IndexList &list, KvLocationNode &nested);
    std::vector<QString> expandBusName(Chain &chain, const IndexList &list, const QString &text);
    static QString substituteIndexPlaceholder(const QString &text, const IndexList &list);

    int evaluateInt(Chain &chain, const QString &text, const IndexList &list);
    bool evaluateBool(Chain &chain, const QString &text, const IndexList &list);
    QString evaluateString(Chain &chain, const QString &text, const IndexList &list);

    const devicedb::KvDcDevice *device;
    devicedb::KvDeviceWoundings woundings;
    BlockTable blocks;
    KvFitChipData data;
    // Nested blocks with the block types they depend on, in creation order.
    std::vector<std::pair<KvLocationNode *, QStringList>> dependentTypes;
    KvLocationNode::Dependencies forwardDependencies;
    KvLocationNode::Dependencies reverseDependencies;

private:
    void build();
    void finish();
    void registerLocations(const KvLocationNode &node, const korpa_arch::KvHwIpParameter *entry);
    const korpa_orvia::KvIpConnectivity &includedDefinition(const korpa_orvia::KvIpConnInclude &include);

    // The inclusions being walked, to refuse a definition that includes itself.
    std::vector<std::pair<QString, int>> m_includeStack;

    // Values of the texts evaluated for the block instance being built, by the text once its placeholders are
    // filled: the instance's parameters are all an evaluation reads, so an equal text has an equal value. Only
    // evaluations in that instance's chain use them; failures are never kept.
    struct EvaluationMemo
    {
        const Chain *chain = nullptr;
        QHash<QString, int> ints;
        QHash<QString, bool> bools;
        QHash<QString, QString> strings;
    };
    EvaluationMemo m_memo;
};

} // namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder
