#pragma once

#include "toolkit/personalities/IKvPersonalityTemplateMgr.h"

namespace orvia::config_toolkit {

// The shared toolkit objects of the backend, none owned; so far only the personality template manager.
struct KvBackendEnvironment
{
    personalities::IKvPersonalityTemplateMgr *templateManager = nullptr;
};

} // namespace orvia::config_toolkit
