/*
 * Gathers the firmware items of one template in six separate lists, one for each kind, so order is
 * kept within a list but not between items of different kinds. A default-made value has all six
 * lists empty, which is what a placeholder template is given.
 */
#pragma once

#include "toolkit/personalities/KvConditionalFirmware.h"
#include "toolkit/personalities/KvPersonalityFwDefine.h"
#include "toolkit/personalities/KvPersonalityFwFunction.h"
#include "toolkit/personalities/KvPersonalityFwInclude.h"
#include "toolkit/personalities/KvPersonalityFwInstruction.h"
#include "toolkit/personalities/KvPersonalityFwTool.h"
#include "toolkit/personalities/KvPersonalityFwVariable.h"

#include <vector>

namespace orvia::config_toolkit::personalities {

// The firmware items of a personality template, each list in file order.
struct KvPersonalityFirmware
{
    std::vector<KvConditionalFirmware<KvPersonalityFwInclude>> includes;
    std::vector<KvConditionalFirmware<KvPersonalityFwDefine>> defines;
    std::vector<KvConditionalFirmware<KvPersonalityFwVariable>> variables;
    std::vector<KvConditionalFirmware<KvPersonalityFwFunction>> functions;
    std::vector<KvConditionalFirmware<KvPersonalityFwInstruction>> instructions;
    // A tool carries no guard or replicateForAliases of its own, unlike the defines, variables,
    // functions and instructions above.
    std::vector<KvConditionalFirmware<KvPersonalityFwTool>> tools;
};

} // namespace orvia::config_toolkit::personalities
