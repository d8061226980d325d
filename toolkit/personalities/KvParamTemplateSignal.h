#pragma once

#include "toolkit/personalities/KvParamTemplate.h"

namespace orvia::config_toolkit::personalities {

// The template of a signal parameter: its identifier is the port of the block that the signal leaves from.
class KvParamTemplateSignal : public KvParamTemplate
{
public:
    using KvParamTemplate::KvParamTemplate;
};

} // namespace orvia::config_toolkit::personalities
