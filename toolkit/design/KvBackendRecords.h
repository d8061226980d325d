#pragma once

#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <QString>

#include <string>
#include <vector>

namespace orvia::config_toolkit {

namespace devicedb {
struct KvHwBlockProfile;
}

namespace parameters {
class KvParam;
struct KvParamChoiceEntry;
} // namespace parameters

namespace personalities {
class KvPersonality;
class KvPersonalityTemplateInfo;
struct KvDesignNotice;
struct KvFixupRecord;
} // namespace personalities

namespace validation {
class KvConstraintBase;
}

namespace config_hw {
struct KvDesignRoute;
}

namespace ipc::impl {

// The conversions of the design model's values into the records of the backend interface.
std::string toUtf8(const QString &text);
::orvia::config::ipc::KvHwResourceCategory toIpcCategory(const devicedb::KvHwBlockProfile &profile);
::orvia::config::ipc::KvPersonalityTemplate toIpcPersonalityTemplate(
    const personalities::KvPersonalityTemplateInfo &templateInfo);
// Without parameters the record's parameter list stays empty.
::orvia::config::ipc::KvPersonality toIpcPersonality(const personalities::KvPersonality &personality,
                                                     bool withParameters);
// One record, or for a multiplexer one SIGNAL record per arm ("<id>#MUX#<index>") and none for the multiplexer.
std::vector<::orvia::config::ipc::KvParam> toIpcParams(const parameters::KvParam &param);
::orvia::config::ipc::KvParamChoice toIpcParamChoice(const parameters::KvParamChoiceEntry &entry);
::orvia::config::ipc::KvConstraint toIpcConstraint(const validation::KvConstraintBase &constraint);
::orvia::config::ipc::KvNotice toIpcNotice(const personalities::KvDesignNotice &notice);
// Data keys in ascending order: of two keys that map to the same service key, the lower one stays.
::orvia::config::ipc::KvFixup toIpcFixup(const personalities::KvFixupRecord &fixup);
::orvia::config::ipc::KvRoute toIpcRoute(const config_hw::KvDesignRoute &route);

} // namespace ipc::impl
} // namespace orvia::config_toolkit
