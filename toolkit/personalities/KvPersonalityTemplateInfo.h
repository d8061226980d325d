#pragma once

#include "toolkit/personalities/KvParamTemplate.h"

#include <memory>
#include <vector>

namespace orvia::config_toolkit::personalities {

// One personality template as read from its file; so far only its parameter templates in declaration order.
struct KvPersonalityTemplateInfo
{
    std::vector<std::unique_ptr<KvParamTemplate>> paramTemplates;
};

} // namespace orvia::config_toolkit::personalities
