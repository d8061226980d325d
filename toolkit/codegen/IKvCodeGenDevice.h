#pragma once

#include "toolkit/codegen/IKvConnectivityGenContributor.h"
#include "toolkit/codegen/KvFirmwareRecord.h"
#include "toolkit/codegen/KvPersonalityFiles.h"
#include "toolkit/devicedb/KvHwBlockProfile.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvia::config_toolkit::config_hw::codegen {

// One placed personality as the code generator sees it: where it sits, the block profile of that location
// (none when the lookup failed), its firmware ready for the section writers and the library versions its
// template requires.
struct KvCodeGenPersonality
{
    QString locationId;
    std::optional<devicedb::KvHwBlockProfile> profile;
    KvFirmwareRecord firmware;
    KvRequiredVersions requirements;
};

// What the code generator needs of a device of the design; the design's device context implements it, so that
// this library does not depend on the design manager.
class IKvCodeGenDevice
{
public:
    virtual ~IKvCodeGenDevice() = default;

    virtual std::string deviceId() const = 0;
    // The profiles of the device's architecture view, in view order.
    virtual std::vector<devicedb::KvHwBlockProfile> archViewProfiles() const = 0;
    // Every placed personality of the device, each with the ENABLED define in front of its defines.
    virtual std::vector<KvCodeGenPersonality> personalities() = 0;
    // Drops what the device's personality code generator cached.
    virtual void resetCodeGenerator() = 0;
    // The device's connectivity contributors, in the order their text appears.
    virtual std::vector<std::unique_ptr<IKvConnectivityGenContributor>> createContributors() = 0;
};

// The define every personality's firmware starts with: "<instance>_ENABLED" as 1U, replicated for its aliases.
personalities::KvConditionalFirmware<personalities::KvPersonalityFwDefine> enabledDefine();

} // namespace orvia::config_toolkit::config_hw::codegen
