#pragma once

#include "tests/common/KvTestSupport.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/personalities/KvPersonalityTemplateManager.h"

#include <QString>

#include <memory>

namespace orvia::test {

// The example designs and library.
inline QString exampleDesign(const QString &name)
{
    return QStringLiteral(KV_SOURCE_DIR "/examples/designs/") + name;
}

inline QString exampleDevicesPath()
{
    return QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices");
}

// A backend environment whose template catalogue is empty, so every stored personality becomes a placeholder
// that keeps its values.
struct DesignEnvironment
{
    DesignEnvironment() { environment.templateManager = manager.get(); }

    config_toolkit::personalities::IKvPersonalityTemplateMgr *templateManager() { return manager.get(); }

    std::unique_ptr<config_toolkit::content::KvPersonalityTemplateManager> manager
        = std::make_unique<config_toolkit::content::KvPersonalityTemplateManager>(
            config_toolkit::personalities::KvTemplateUpgradeMap());
    config_toolkit::KvBackendEnvironment environment;
};

} // namespace orvia::test
