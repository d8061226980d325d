#pragma once

#include "toolkit/personalities/KvIpBlockRequirement.h"

#include <QRegularExpression>
#include <QStringList>

#include <vector>

namespace orvia::config_toolkit::personalities {

// The resources and IP blocks a personality template needs.
struct KvPersonalityDependencies
{
    std::vector<KvIpBlockRequirement> ipBlocks;
    QRegularExpression resourcePattern;
    QStringList dependentResources;
};

} // namespace orvia::config_toolkit::personalities
