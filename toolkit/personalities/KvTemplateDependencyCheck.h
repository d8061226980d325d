#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/devicedb/KvHwIpBlocks.h"
#include "toolkit/personalities/KvIpBlockRequirement.h"
#include "toolkit/personalities/KvPersonalityDependencies.h"

#include <QStringList>

namespace orvia::config_toolkit::devicedb {
class KvLocationNode;
}

namespace orvia::config_toolkit::personalities {

// The device's IP blocks: block name -> instance index -> parameters.
using KvIpBlockInstances = std::map<QString, std::map<int, korpa_arch::KvHwIpParameter>>;

// Whether a template's hardware needs hold at the location: every IP-block requirement, then the resource pattern
// and the dependent resources. Throws std::out_of_range for a location without segments.
bool isSatisfiedAt(const KvPersonalityDependencies &dependencies, const devicedb::KvLocationNode &resources,
                   const KvIpBlockInstances &ipBlocks, const fitter::fitlib::KvFitChipLocation &location);
// The first of the names with an instance at the location's first index must carry every required parameter.
bool isSatisfiedAt(const KvIpBlockRequirement &requirement, const KvIpBlockInstances &ipBlocks,
                   const fitter::fitlib::KvFitChipLocation &location);
// Whether the dotted path, split into parts, leads from the node down through its children.
bool hasResourcePath(const devicedb::KvLocationNode &node, const QStringList &parts);

} // namespace orvia::config_toolkit::personalities
