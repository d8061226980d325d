#pragma once

#include "base/KvError.h"
#include "toolkit/codegen/IKvConnectivityGenContributor.h"
#include "toolkit/codegen/KvDesignRoutingData.h"
#include "toolkit/codegen/KvFileHeaderInfo.h"
#include "toolkit/codegen/KvGeneratedFiles.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <memory>
#include <string>
#include <vector>

namespace orvia::config_toolkit::fitter::fitlib {
struct KvFitChip;
}

namespace orvia::config_toolkit::config_hw::codegen {

// The contributors of one device, in the order their text appears.
struct KvDeviceContributors
{
    std::string deviceId;
    std::vector<std::unique_ptr<IKvConnectivityGenContributor>> contributors;
};

// The contributors of one routed device in the order their text appears: pin, trigger mux, switch, mux, arch IP.
// The chip model must outlive them; instanceName and aliases take a block location text.
std::vector<std::unique_ptr<IKvConnectivityGenContributor>>
makeDeviceContributors(fitter::fitlib::KvFitChip &chip, std::function<QString(const QString &)> instanceName,
                       std::function<QStringList(const QString &)> aliases);

// "kvcfg_" followed by the part name.
QString connectivityFileBaseName(const QString &partName);

QString composeConnectivityHeader(const QString &partName, const QString &description,
                                  const std::vector<IKvConnectivityGenContributor *> &contributors,
                                  const KvFileHeaderInfo &info);
QString composeConnectivitySource(const QString &partName, const QString &description,
                                  const std::vector<IKvConnectivityGenContributor *> &contributors,
                                  const KvFileHeaderInfo &info);

// The connectivity contributors of every device of a design, which together write the connectivity pair of a
// routing profile group.
class KvConnectivityContributors
{
public:
    explicit KvConnectivityContributors(std::vector<KvDeviceContributors> devices);

    // Regenerates every contributor from its device's routes (an empty map for a device without any) and writes
    // "kvcfg_<part>.c"/".h", registering both and the init function. Routing data without any device removes
    // the pair of an earlier run instead. A failed directory or write is returned.
    KvError writeConnectivityFiles(const QString &partName, const QString &description, KvGeneratedFiles &files,
                                   const KvDesignRoutingData &routing, const KvFileHeaderInfo &info);

private:
    std::vector<KvDeviceContributors> m_devices;
};

} // namespace orvia::config_toolkit::config_hw::codegen
