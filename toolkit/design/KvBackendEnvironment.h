#pragma once

#include "toolkit/personalities/IKvPersonalityTemplateMgr.h"

#include <QDir>

namespace orvia::config_toolkit {

class KvVersionInfo;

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
};

} // namespace orvia::config_toolkit
