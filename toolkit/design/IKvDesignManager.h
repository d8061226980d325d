#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/design/KvPinTake.h"
#include "toolkit/devicedb/KvHwBlockProfile.h"
#include "toolkit/personalities/KvDesignNotice.h"
#include "toolkit/projmgmt/KvConfiguratorSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <boost/noncopyable.hpp>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvia::config_toolkit {

namespace devicedb {
class KvDcDevice;
}

namespace personalities {
class KvPersonality;
class KvPersonalityTemplateInfo;
} // namespace personalities

namespace schematic {
struct KvSchematicData;
}

namespace validation {
class KvConstraintBase;
}

namespace config_hw {

class IKvLockedResourcesManager;
struct KvDesignEditRecords;
struct KvDesignRoute;
struct KvDesignRouteResult;
struct KvDesignRouteUpdate;
struct KvImportDeviceData;
struct KvLocationTreeItem;

// The model of one open design as the backend service sees it. Devices are named by their id ("MPN[index]"); every
// operation takes the device id first and the location text second. Failures come back as KvError values; a
// device id that the design does not hold is a programming fault and throws std::out_of_range.
class IKvDesignManager : private boost::noncopyable
{
public:
    // Owned by the manager and replaced by every reload: use it only for the duration of a call.
    virtual IKvLockedResourcesManager *getLockedResourcesManager() = 0;
    // Writes nothing when the design is unchanged.
    virtual KvError save() = 0;
    // Writes the design under the new name, then rebuilds the model from the new folder whatever the write gave.
    virtual KvError saveAs(const QFileInfo &file) = 0;
    virtual bool isModified() = 0;
    virtual bool isChangedOnDisk() = 0;
    // In stored order.
    virtual QStringList getDeviceIds() = 0;
    virtual QString getDeviceDisplayName(const QString &deviceId) = 0;
    virtual const devicedb::KvDcDevice *getDevice(const QString &deviceId) = 0;
    // Makes the design's devices these library devices, keeping the personalities of matching devices.
    virtual void setDevices(const std::vector<const devicedb::KvDcDevice *> &devices) = 0;
    // An absent list keeps the earlier one.
    virtual void setExpectedDevices(const std::optional<QStringList> &mpns) = 0;
    // Code -1 and "Mismatches found:" with one indented line per mismatch, when the devices differ from the
    // expected ones.
    virtual KvError verifyExpectedDevices() = 0;
    // Null when the device has no diagram of that type.
    virtual std::shared_ptr<schematic::KvSchematicData> generateSchematic(const QString &deviceId, int diagramType)
        = 0;
    virtual QStringList queryNames(const QString &deviceId, bool flag, qint8 number, const QString &text) = 0;
    virtual KvDesignRouteResult getRoutes(const QString &deviceId) = 0;
    virtual KvError updateRoutes(const QString &deviceId, const KvDesignRouteUpdate &update) = 0;
    // The top-level location items of the category; a category without locations gives an empty list.
    virtual const QList<KvLocationTreeItem> &getCategoryLocations(const QString &deviceId,
                                                                  devicedb::KvHwBlockProfile category)
        = 0;
    // Location text to alias list.
    virtual const std::map<QString, QStringList> &getAliasMap(const QString &deviceId) = 0;
    virtual const QStringList &getAliases(const QString &deviceId, const QString &location) = 0;
    virtual void setAliases(const QString &deviceId, const QString &location, const QStringList &aliases) = 0;
    // The location texts of the device that hold a personality, in location order.
    virtual QStringList getPersonalityLocations(const QString &deviceId) = 0;
    virtual std::vector<const personalities::KvPersonalityTemplateInfo *>
    getPersonalityTemplates(const QString &deviceId, const QString &location) = 0;
    // The personality at the location; an empty pointer when none is placed there. Shared so that a caller may
    // keep it while the design replaces it.
    virtual KvResultOrError<std::shared_ptr<personalities::KvPersonality>>
    getPersonality(const QString &deviceId, const QString &location, bool refresh) = 0;
    // Creates, replaces or (with an empty template id) removes the personality at the location.
    virtual KvError setPersonality(const QString &deviceId, const QString &location, const QString &lockReason,
                                   const QString &templateId,
                                   const std::vector<std::pair<QString, QString>> &parameterValues)
        = 0;
    virtual KvError setParameter(const QString &deviceId, const QString &location, const QString &paramName,
                                 const QString &value)
        = 0;
    virtual std::map<QString, projmgmt::KvConfiguratorParamEntry> getConfiguratorParams(const QString &configurator)
        = 0;
    virtual KvError setConfiguratorCustomData(const QString &configurator, const QString &text1,
                                              const QString &text2, const QString &text3)
        = 0;
    virtual std::map<QString, QString> getConfiguratorCustomData(const QString &configurator) = 0;
    virtual KvError setConfiguratorParam(const QString &configurator, const QString &name, const QString &value)
        = 0;
    // The constraints that the design's personalities place on the location.
    virtual std::vector<std::shared_ptr<validation::KvConstraintBase>> getConstraints(const QString &deviceId,
                                                                                      const QString &location)
        = 0;
    virtual std::vector<personalities::KvDesignNotice> getAllNotices() = 0;
    virtual QString getCodePreview(const QString &deviceId, const QString &location) = 0;
    virtual QList<devicedb::KvHwBlockProfile> getHwResourceCategories(const QString &deviceId) = 0;
    virtual KvError generateCode(bool waitForTools) = 0;
    // Takes the devices of another design, moving this design's personalities by their aliases.
    virtual KvError importPersonalities(const std::vector<KvImportDeviceData> &devices) = 0;
    // An absent folder returns the generated sources to "GeneratedSource" beside the design.
    virtual void setCodeGenOverride(const std::optional<QDir> &folder) = 0;
    virtual QString getDeviceLibraryHintPath() = 0;
    // False when the path names the hint already stored; a path that the design file cannot hold is the failure.
    virtual KvResultOrError<bool> setDeviceLibraryHintPath(const QString &path) = 0;

    virtual ~IKvDesignManager() = default;

    // The pins the device's arms took from arms of other muxes of their personality, while the rows stay as the
    // takes left them; a design opened holds none. Declared last, after the destructor, so that it moves none of
    // the operations above from their place in the interface.
    virtual std::vector<KvPinTake> pinTakes(const QString &deviceId)
    {
        Q_UNUSED(deviceId)
        return {};
    }
    // What the device's netlist learnt from its edits (KvDesignEditRecords), and the same put back, its notices
    // worded again from it; none, and nothing put back, by default.
    virtual std::shared_ptr<const KvDesignEditRecords> editRecords(const QString &deviceId)
    {
        Q_UNUSED(deviceId)
        return {};
    }
    virtual void restoreEditRecords(const QString &deviceId, const std::shared_ptr<const KvDesignEditRecords> &records)
    {
        Q_UNUSED(deviceId)
        Q_UNUSED(records)
    }
};

} // namespace config_hw
} // namespace orvia::config_toolkit
