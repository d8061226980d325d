#pragma once

#include "toolkit/personalities/IKvPersonalityTemplateMgr.h"

#include <QDir>

namespace orvia::config_toolkit {

class KvVersionInfo;

namespace config_hw {
class KvDeviceChipPrefetch;
}

namespace content {
class IKvLocalPathUtils;
struct KvDeviceRegistry;
} // namespace content

namespace xml_utils {
class KvXmlSchemaRegistry;
}

// The toolkit services of one open design, built by the backend; none of the pointers owns.
struct KvBackendEnvironment
{
    content::IKvLocalPathUtils *pathUtils = nullptr;
    personalities::IKvPersonalityTemplateMgr *templateManager = nullptr;
    KvVersionInfo *versionInfo = nullptr;
    content::KvDeviceRegistry *supportedKits = nullptr;
    // The generated-code output folder, set when the design's devices are loaded.
    QDir outputDir { QString() };
    xml_utils::KvXmlSchemaRegistry *schemaRegistry = nullptr;
    // Whether programs of the library's tools may be started: given only for a library the user chose or
    // confirmed, so a library that only a received design names runs nothing.
    bool toolProgramsAllowed = false;
    // The chips of the devices of the design being opened, when they are built ahead; the device contexts take them.
    config_hw::KvDeviceChipPrefetch *chipPrefetch = nullptr;
};

} // namespace orvia::config_toolkit
