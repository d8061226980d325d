#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/personalities/KvPersonalityRecord.h"
#include "toolkit/projmgmt/KvConfiguratorSettings.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace orvia::config_toolkit::devicedb {
class KvLocationNode;
}

namespace orvia::config_toolkit::personalities {
class IKvPersonalityEvaluator;
class KvPersonality;
class KvPersonalityTemplateInfo;
} // namespace orvia::config_toolkit::personalities

namespace orvia::config_toolkit::projmgmt {
class KvDesignFile;
class KvDesignFileElementPersonalities;
} // namespace orvia::config_toolkit::projmgmt

namespace orvia::config_toolkit::config_hw {

class IKvDesignManager;
class IKvGlobalDesignContext;
class KvDesignDeviceContext;

// The personalities, aliases and parameter values of the design's devices and the data that configurator tools
// keep in the design, read and changed in the design file; the cross-device lookups of personalities by location
// kind and by name.
class KvDesignPersonalities
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::config_hw::KvDesignPersonalities)

public:
    // What the lookups across devices see of one device, in the design's device order.
    struct Device
    {
        QString id;
        projmgmt::KvDesignFileElementPersonalities *personalities = nullptr;
        // The chip's location tree, for display names; null shows location texts.
        devicedb::KvLocationNode *chip = nullptr;
    };

    KvDesignPersonalities(IKvDesignManager &design, projmgmt::KvDesignFile &file);

    // The devices of the contexts, in their order, with their personalities in the design file and their chips.
    static std::vector<Device> devices(projmgmt::KvDesignFile &file, const std::vector<KvDesignDeviceContext *> &contexts);

    // Throw std::out_of_range for a device the design file does not hold.
    const std::map<QString, QStringList> &aliasMap(const QString &deviceId);
    const QStringList &aliases(const QString &deviceId, const QString &location);
    // Stores the aliases; when the personality's identifier name changes, every parameter of the design that
    // named the old one names the new one.
    void setAliases(const QString &deviceId, const QString &location, const QStringList &aliases,
                    personalities::IKvPersonalityEvaluator &evaluator, IKvGlobalDesignContext &global);
    // Empty for a device the design file does not hold.
    QStringList personalityLocations(const QString &deviceId);
    // The personality held at the location, null when none; evaluates the device first when asked. Throws
    // KvFitChipLocationParseException for a text that is not a location.
    KvResultOrError<std::shared_ptr<personalities::KvPersonality>>
    personality(const QString &deviceId, const QString &location, bool refresh,
                personalities::IKvPersonalityEvaluator &evaluator);
    KvError setParameter(const QString &deviceId, const QString &location, const QString &paramName,
                         const QString &value);

    std::map<QString, projmgmt::KvConfiguratorParamEntry> configuratorParams(const QString &configurator) const;
    std::map<QString, QString> configuratorCustomData(const QString &configurator) const;
    // Keeps the type the parameter had.
    KvError setConfiguratorParam(const QString &configurator, const QString &name, const QString &value);
    // The first text names the block, the second is its content; a non-empty third text is refused, nothing stored.
    KvError setConfiguratorCustomData(const QString &configurator, const QString &blockName, const QString &text,
                                      const QString &extra);

    // The offered templates, with the template of the placed personality last when it is not among them.
    static std::vector<const personalities::KvPersonalityTemplateInfo *>
    withPlacedTemplate(std::vector<const personalities::KvPersonalityTemplateInfo *> offered,
                       const personalities::KvPersonality *placed);
    // Every personality whose location kind path the pattern matches anywhere; an invalid pattern matches none.
    static std::vector<KvPersonalityRecord> findPersonalities(const std::vector<Device> &devices,
                                                              const QString &pattern);
    // The first personality, devices in order, whose identifier name is the name.
    static KvResultOrError<KvPersonalityRecord> personalityByName(const std::vector<Device> &devices,
                                                                  const QString &name);
    static KvPersonalityRecord record(const Device &device, const personalities::KvPersonality &personality);

private:
    projmgmt::KvDesignFileElementPersonalities &element(const QString &deviceId) const;

    IKvDesignManager &m_design;
    projmgmt::KvDesignFile &m_file;
};

} // namespace orvia::config_toolkit::config_hw
