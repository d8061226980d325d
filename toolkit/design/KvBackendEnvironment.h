#pragma once

#include "toolkit/personalities/IKvLocalPathUtils.h"
#include "toolkit/personalities/IKvPersonalityTemplateMgr.h"

#include <QDir>

#include <memory>

namespace orvia::config_toolkit {

// The shared toolkit objects of the backend; the path utilities are owned, the template manager is not.
struct KvBackendEnvironment
{
    std::unique_ptr<content::IKvLocalPathUtils> pathUtils;
    personalities::IKvPersonalityTemplateMgr *templateManager = nullptr;
    // Where code generation writes its files.
    QDir outputDir;
    // Whether programs of the library's tools may be started: given only for a library the user chose or
    // confirmed, so a library that only a received design names runs nothing.
    bool toolProgramsAllowed = false;
};

} // namespace orvia::config_toolkit
