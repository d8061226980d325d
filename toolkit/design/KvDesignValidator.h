#pragma once

#include "toolkit/design/IKvDesignValidator.h"
#include "toolkit/design/KvDesignValidatorDevice.h"
#include "toolkit/personalities/KvConstraintList.h"
#include "toolkit/personalities/KvFixupRecord.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::devicedb {
class KvLocationNode;
}

namespace orvia::config_toolkit::config_hw {
class IKvLockedResourcesManager;
struct KvLockedResourcesDevice;
} // namespace orvia::config_toolkit::config_hw

namespace orvia::config_toolkit::content {
class IKvLocalPathUtils;
}

namespace orvia::config_toolkit::parameters {
class KvParam;
}

namespace orvia::config_toolkit::personalities {
class KvPersonality;
}

namespace orvia::config_toolkit::validation {

class KvConstraintBase;

// Validation of the whole design: the notices of every device validator, then the checks that look across
// devices (names, constraints between personalities, the library's version, the expected device set, mixed
// library versions) and the notices of the reserved resources, each finding once.
class KvDesignValidator : public IKvDesignValidator
{
    Q_OBJECT

public:
    // Appends the reserved-resource notices of the design's devices.
    using LockedResourceNotices = std::function<void(std::vector<KvDesignNotice> &)>;

    // The devices in the design's order; nothing is owned. Path utilities and the locked-resource notices may be
    // absent. The markedDirty signal of a device's evaluator resets the design-wide findings and that device's
    // validator: another device's findings follow from its own evaluation, which the design makes stale in turn
    // when one device's results may depend on another's.
    KvDesignValidator(std::vector<KvDesignValidatorDevice> devices, content::IKvLocalPathUtils *pathUtils,
                      LockedResourceNotices lockedResourceNotices);
    // The reserved-resource notices come from the manager (may be null) over the devices as it knows them.
    KvDesignValidator(std::vector<KvDesignValidatorDevice> devices, content::IKvLocalPathUtils *pathUtils,
                      config_hw::IKvLockedResourcesManager *lockedResources,
                      std::vector<config_hw::KvLockedResourcesDevice> lockedDevices);
    ~KvDesignValidator() override;

    const std::vector<KvDesignNotice> &getNotices() override;
    // Also resets every device validator.
    void reset() override;

    // The constraints that the design's personalities place on the location of the device; empty when none.
    validation::KvConstraintList getConstraints(const QString &deviceId, const QString &location);
    // From now on the device set is compared with the list; the current notices stay until the next reset.
    void setExpectedDevices(const QStringList &devices);
    // Appends a warning for every expected device the design lacks and every design device not expected.
    void checkDeviceSet(std::vector<KvDesignNotice> &notices);

private:
    struct NameEntry
    {
        QString location;
        QString locationDisplay;
        QString deviceId;
        QString mpn;
        QString personalityDisplay;
    };

    void checkUniqueNames(std::vector<KvDesignNotice> &notices);
    void checkConstraints(std::vector<KvDesignNotice> &notices);
    void checkConstraint(const personalities::KvPersonality &source, const parameters::KvParam &sourceParam,
                         const KvConstraintBase &constraint, const QList<personalities::KvFixupRecord> &extraFixups,
                         std::vector<KvDesignNotice> &notices);
    void checkDeviceSupportLibrary(std::vector<KvDesignNotice> &notices);
    void checkLibraryVersions(std::vector<KvDesignNotice> &notices);

    // The design-wide findings and the validator of the device at the index (and of every device without an
    // evaluator, which has no signal of its own) start again.
    void resetDevice(std::size_t index);
    const KvDesignValidatorDevice *deviceById(const QString &id) const;
    static void forEachPersonality(const KvDesignValidatorDevice &device,
                                   const std::function<void(personalities::KvPersonality &)> &visit);

    std::vector<KvDesignValidatorDevice> m_devices;
    content::IKvLocalPathUtils *m_pathUtils;
    LockedResourceNotices m_lockedResourceNotices;
    std::optional<QStringList> m_expectedDevices;
    std::vector<KvDesignNotice> m_results;
    bool m_dirty = true;
    QHash<QString, QHash<QString, validation::KvConstraintList>> m_constraintIndex;
};

} // namespace orvia::config_toolkit::validation
