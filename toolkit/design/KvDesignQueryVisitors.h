#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/personalities/KvPersonalityRecord.h"
#include "toolkit/devicedb/KvHwBlockProfile.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::devicedb {
class KvDcDevice;
}

namespace orvia::config_toolkit::personalities {
class KvPersonality;
}

// The walks over a device's stored personalities (in location order) behind the design manager's queries. Each
// visitor keeps references to the caller's locals, so it must not outlive them; it returns false to end the walk.
namespace orvia::config_toolkit::config_hw {

using KvPersonalityVisitor = std::function<bool(personalities::KvPersonality *)>;
// Builds the design's record of a personality of the walked device.
using KvPersonalityRecordBuilder = std::function<KvPersonalityRecord(const personalities::KvPersonality &)>;
using KvLocatedProfile = std::pair<devicedb::KvHwBlockProfile, personalities::KvPersonality *>;

// Finds the personality at the location and its block profile; a personality there whose profile cannot be
// looked up is passed over.
KvPersonalityVisitor locatedProfileVisitor(const QString &location, const devicedb::KvDcDevice &device,
                                           std::optional<KvLocatedProfile> &found);
// Stops at the first personality with the identifier name; `found` keeps its error when none has it.
KvPersonalityVisitor namedPersonalityVisitor(const KvPersonalityRecordBuilder &recordOf,
                                             KvResultOrError<KvPersonalityRecord> &found, const QString &name);
// Every personality whose location's kind path ("ioss.port.pin") the pattern matches anywhere.
KvPersonalityVisitor kindPatternVisitor(const KvPersonalityRecordBuilder &recordOf,
                                        std::vector<KvPersonalityRecord> &found, const QRegularExpression &pattern);
// The lower-cased location texts.
KvPersonalityVisitor lowerCaseLocationVisitor(std::unordered_set<QString> &locations);
// The location ids, in walk order.
KvPersonalityVisitor locationIdVisitor(std::vector<QString> &ids);

} // namespace orvia::config_toolkit::config_hw
