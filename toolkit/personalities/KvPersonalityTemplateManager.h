#pragma once

#include "toolkit/personalities/IKvPersonalityTemplateMgr.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

#include <QHash>
#include <QString>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvia::config_toolkit {
struct KvBackendEnvironment;
}

namespace orvia::config_toolkit::personalities {
class KvPersonality;
}

namespace orvia::config_toolkit::content {

class IKvLocalPathUtils;

// The template catalogue read from the libraries' "personalities" folders. Answers per location are memoised by
// (device folder, location text) and never cleared, so the catalogue is filled before the first query.
class KvPersonalityTemplateManager : public personalities::IKvPersonalityTemplateMgr
{
public:
    explicit KvPersonalityTemplateManager(personalities::KvTemplateUpgradeMap &&upgradeMap);
    ~KvPersonalityTemplateManager() override;

    const std::vector<const personalities::KvPersonalityTemplateInfo *> &
    templatesForLocation(devicedb::KvDesignDeviceData &deviceData, devicedb::KvLocationNode &resources,
                         const devicedb::KvDcDevice &device,
                         const fitter::fitlib::KvFitChipLocation &location) override;
    const std::vector<const personalities::KvPersonalityTemplateInfo *> &
    latestTemplatesForLocation(devicedb::KvDesignDeviceData &deviceData, devicedb::KvLocationNode &resources,
                               const devicedb::KvDcDevice &device,
                               const fitter::fitlib::KvFitChipLocation &location) override;
    bool hasTemplate(const QString &key) const override;
    std::vector<const personalities::KvPersonalityTemplateInfo *> allTemplates() const override;
    KvResultOrError<std::shared_ptr<personalities::KvPersonality>>
    instantiateAt(devicedb::KvDesignDeviceData &deviceData, devicedb::KvLocationNode &resources,
                  const devicedb::KvDcDevice &device, const fitter::fitlib::KvFitChipLocation &location,
                  const personalities::KvPersonalityTemplateInfo &templateInfo) override;
    KvResultOrError<std::shared_ptr<personalities::KvPersonality>>
    createPersonality(const QString &id, const KvVersion &version, const personalities::KvStoredParamValues &values,
                      const fitter::fitlib::KvFitChipLocation &location, const QString &lockReason) override;
    std::shared_ptr<personalities::KvPersonality> createPlaceholderPersonality(
        const QString &id, const KvVersion &version, const personalities::KvStoredParamValues &values,
        const fitter::fitlib::KvFitChipLocation &location, const QString &lockReason, const KvError &failure) override;
    const personalities::KvTemplateUpgradeMap &upgradeMap() const override;

    // Appends a template read from the libraries to the catalogue.
    void addTemplate(std::unique_ptr<personalities::KvPersonalityTemplateInfo> templateInfo);

private:
    using Key = std::pair<QString, QString>;
    struct KeyHash
    {
        std::size_t operator()(const Key &key) const;
    };
    using Memo = std::unordered_map<Key, std::vector<const personalities::KvPersonalityTemplateInfo *>, KeyHash>;

    std::vector<std::unique_ptr<personalities::KvPersonalityTemplateInfo>> m_templates;
    std::vector<std::unique_ptr<personalities::KvPersonalityTemplateInfo>> m_placeholders;
    Memo m_locationMemo;
    Memo m_latestMemo;
    personalities::KvTemplateUpgradeMap m_upgradeMap;
};

// Fills the catalogue from every ".kvpersonality" file of the libraries' "personalities" folders; a file that
// cannot be read gives a warning and is skipped. Several threads may read the files, but the catalogue, the warnings
// and the messages given while reading come in the files' order, as if read one after another on the calling
// thread, and the objects made while reading belong to that thread.
void loadPersonalityTemplates(KvPersonalityTemplateManager &manager, IKvLocalPathUtils &paths,
                              KvBackendEnvironment &environment);
// Whether the personality stands in for a template that was missing.
bool hasMissingTemplate(const personalities::KvPersonality &personality);
// Whether the template's hardware needs and every parameter template hold at the location of the device.
bool isTemplateUsableAt(devicedb::KvDesignDeviceData &deviceData, devicedb::KvLocationNode &resources,
                        const devicedb::KvDcDevice &device, const fitter::fitlib::KvFitChipLocation &location,
                        const personalities::KvPersonalityTemplateInfo &templateInfo);

} // namespace orvia::config_toolkit::content
