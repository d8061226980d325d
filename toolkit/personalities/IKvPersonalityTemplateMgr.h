#pragma once

#include "base/KvResultOrError.h"
#include "base/KvVersion.h"
#include "toolkit/devicedb/KvFitChipLocation.h"

#include <QHash>
#include <QString>

#include <boost/noncopyable.hpp>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::devicedb {
class KvDcDevice;
class KvDesignDeviceData;
class KvLocationNode;
} // namespace orvia::config_toolkit::devicedb

namespace orvia::config_toolkit::personalities {

class KvPersonality;
class KvPersonalityTemplateInfo;

// Template key -> key of the newest template of the same name that the migration descriptions offer.
using KvTemplateUpgradeMap = std::unordered_map<QString, QString>;
// Stored parameter values of a personality, in their order: (parameter id, value).
using KvStoredParamValues = std::vector<std::pair<QString, QString>>;

// The catalogue of the personality templates of the device support libraries: which fit a location, and the
// personalities made from them. It owns the templates, so it outlives every personality it made.
class IKvPersonalityTemplateMgr : private boost::noncopyable
{
public:
    virtual ~IKvPersonalityTemplateMgr() = default;

    // The templates usable at the location, in catalogue order; the answer is kept per device and location.
    virtual const std::vector<const KvPersonalityTemplateInfo *> &
    templatesForLocation(devicedb::KvDesignDeviceData &deviceData, devicedb::KvLocationNode &resources,
                         const devicedb::KvDcDevice &device, const fitter::fitlib::KvFitChipLocation &location)
        = 0;
    // Of those, the newest version of each template id, ordered by id.
    virtual const std::vector<const KvPersonalityTemplateInfo *> &
    latestTemplatesForLocation(devicedb::KvDesignDeviceData &deviceData, devicedb::KvLocationNode &resources,
                               const devicedb::KvDcDevice &device, const fitter::fitlib::KvFitChipLocation &location)
        = 0;
    virtual bool hasTemplate(const QString &key) const = 0;
    virtual std::vector<const KvPersonalityTemplateInfo *> allTemplates() const = 0;
    virtual KvResultOrError<std::shared_ptr<KvPersonality>>
    instantiateAt(devicedb::KvDesignDeviceData &deviceData, devicedb::KvLocationNode &resources,
                  const devicedb::KvDcDevice &device, const fitter::fitlib::KvFitChipLocation &location,
                  const KvPersonalityTemplateInfo &templateInfo)
        = 0;
    // A personality stored in a design, from the catalogue's template of exactly that id and version.
    virtual KvResultOrError<std::shared_ptr<KvPersonality>>
    createPersonality(const QString &id, const KvVersion &version, const KvStoredParamValues &values,
                      const fitter::fitlib::KvFitChipLocation &location, const QString &lockReason)
        = 0;
    // A stand-in for a personality whose template is missing: hidden string parameters holding the stored values
    // as they stand (none is evaluated, so a save writes back what the design held) and one ERROR check carrying
    // the failure.
    virtual std::shared_ptr<KvPersonality>
    createPlaceholderPersonality(const QString &id, const KvVersion &version, const KvStoredParamValues &values,
                                 const fitter::fitlib::KvFitChipLocation &location, const QString &lockReason,
                                 const KvError &failure)
        = 0;
    virtual const KvTemplateUpgradeMap &upgradeMap() const = 0;
};

} // namespace orvia::config_toolkit::personalities
