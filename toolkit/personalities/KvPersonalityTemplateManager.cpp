/*
 * Keeps the catalogue of personality templates, answers which of them fit a location, and makes
 * personalities from them. Templates come in through addTemplate, and the lookups then filter them
 * with isTemplateUsableAt and remember the answer for each device name and location. A remembered
 * list is not renewed, so the templates must all be added before the first lookup. Personalities
 * are made with a pointer to a template or placeholder that the manager owns, so the manager must
 * outlive them.
 */
#include "toolkit/personalities/KvPersonalityTemplateManager.h"

#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvHwIpBlocks.h"
#include "toolkit/devicedb/KvHwKorpaWexelDieView.h"
#include "toolkit/personalities/IKvLocalPathUtils.h"
#include "toolkit/personalities/KvParamTemplateString.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateLoad.h"
#include "toolkit/personalities/KvTemplateDependencyCheck.h"

#include <QCoreApplication>
#include <QtDebug>

#include <algorithm>

namespace orvia::config_toolkit::content {

namespace {

using personalities::KvPersonality;
using personalities::KvPersonalityTemplateInfo;

QString trPersonalityTemplateManager(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::content::KvPersonalityTemplateManager", text);
}

// Marks a placeholder: createPlaceholderPersonality stores this text as the path and
// hasMissingTemplate compares with it, so both must use the same one.
const QString &missingText()
{
    static const QString text = QStringLiteral("missing");
    return text;
}

// A single static object, so the pointer stays valid after the call and nobody has to free it.
const korpa_arch::KvHwIpBlocks *emptyIpBlocks()
{
    static const korpa_arch::KvHwIpBlocks empty;
    return &empty;
}

// Goes from the device's view file to the IP block file that the view names; the empty set is
// handed along as the fallback.
KvResultOrError<const korpa_arch::KvHwIpBlocks *> ipBlocksOf(const devicedb::KvDcDevice &device)
{
    return device.loadViaWexelDieView<korpa_arch::KvHwIpBlocks>(
        device.wexelViewPath, false, [](const korpa_arch::KvHwKorpaWexelDieView &view) { return view.ipBlocksFile; },
        korpa_arch::readHwKorpaWexelDieView, korpa_arch::readHwIpBlocks, emptyIpBlocks());
}

// A parameter of a placeholder: the value the design stored, shown and written back as it stands. The texts come
// from the design, not from a library, so none of them is evaluated as an expression.
class StoredValueTemplate : public personalities::KvParamTemplateString
{
public:
    // The id serves as the shown name too, since the design stores nothing else to call the
    // parameter by.
    StoredValueTemplate(const QString &id, const QString &value)
        : KvParamTemplateString(id, id, missingText(), missingText(), value, QStringLiteral("false"),
                                QStringLiteral("true"), QStringLiteral("false"))
    {
    }
    bool isVerbatim() const override { return true; }
};

std::shared_ptr<KvPersonality> personalityOf(const KvPersonalityTemplateInfo &templateInfo,
                                             const fitter::fitlib::KvFitChipLocation &location)
{
    return std::make_shared<KvPersonality>(&templateInfo, location);
}

} // namespace

// Multiplying the second hash sets the two parts apart: a plain XOR would give the same result for
// swapped texts, and 0 whenever both are equal.
std::size_t KvPersonalityTemplateManager::KeyHash::operator()(const Key &key) const
{
    return qHash(key.first) ^ (qHash(key.second) * 31u);
}

KvPersonalityTemplateManager::KvPersonalityTemplateManager(personalities::KvTemplateUpgradeMap &&upgradeMap)
    : m_upgradeMap(std::move(upgradeMap))
{
}

KvPersonalityTemplateManager::~KvPersonalityTemplateManager() = default;

// The returned reference points into the memo, so a second call with the same device name and
// location gives the same list without checking any template again. The list keeps the order in
// which the templates were added.
const std::vector<const KvPersonalityTemplateInfo *> &KvPersonalityTemplateManager::templatesForLocation(
    devicedb::KvDesignDeviceData &deviceData, devicedb::KvLocationNode &resources, const devicedb::KvDcDevice &device,
    const fitter::fitlib::KvFitChipLocation &location)
{
    Key key(device.name, location.text);
    const auto found = m_locationMemo.find(key);
    if (found != m_locationMemo.end())
        return found->second;
    std::vector<const KvPersonalityTemplateInfo *> usable;
    for (const auto &templateInfo : m_templates) {
        if (isTemplateUsableAt(deviceData, resources, device, location, *templateInfo))
            usable.push_back(templateInfo.get());
    }
    // The key is moved only here, after the search that still needed it. An empty list is
    // remembered as well, so a location that nothing fits is not checked again either.
    return m_locationMemo.emplace(std::move(key), std::move(usable)).first->second;
}

const std::vector<const KvPersonalityTemplateInfo *> &KvPersonalityTemplateManager::latestTemplatesForLocation(
    devicedb::KvDesignDeviceData &deviceData, devicedb::KvLocationNode &resources, const devicedb::KvDcDevice &device,
    const fitter::fitlib::KvFitChipLocation &location)
{
    Key key(device.name, location.text);
    const auto found = m_latestMemo.find(key);
    if (found != m_latestMemo.end())
        return found->second;
    std::vector<const KvPersonalityTemplateInfo *> latest;
    for (const KvPersonalityTemplateInfo *candidate : templatesForLocation(deviceData, resources, device, location)) {
        const auto held = std::find_if(latest.begin(), latest.end(), [candidate](const KvPersonalityTemplateInfo *t) {
            return t->id() == candidate->id();
        });
        if (held == latest.end())
            latest.push_back(candidate);
        else if (candidate->version() > (*held)->version())
            *held = candidate;
    }
    // Each id occurs once by now, so sorting by id alone fixes the order whatever the order of the
    // files was.
    std::stable_sort(
        latest.begin(), latest.end(),
        [](const KvPersonalityTemplateInfo *a, const KvPersonalityTemplateInfo *b) { return a->id() < b->id(); });
    return m_latestMemo.emplace(std::move(key), std::move(latest)).first->second;
}

// Compares full keys, so another version of the same id does not count; placeholders are not
// searched.
bool KvPersonalityTemplateManager::hasTemplate(const QString &key) const
{
    return std::any_of(m_templates.begin(), m_templates.end(), [&key](const auto &t) { return t->key() == key; });
}

std::vector<const KvPersonalityTemplateInfo *> KvPersonalityTemplateManager::allTemplates() const
{
    std::vector<const KvPersonalityTemplateInfo *> all;
    all.reserve(m_templates.size());
    for (const auto &templateInfo : m_templates)
        all.push_back(templateInfo.get());
    return all;
}

// Checks the template against the location itself instead of searching the memo, so it also
// answers for a template that no lookup has returned. The new personality gets no stored values
// and no lock reason.
KvResultOrError<std::shared_ptr<KvPersonality>> KvPersonalityTemplateManager::instantiateAt(
    devicedb::KvDesignDeviceData &deviceData, devicedb::KvLocationNode &resources, const devicedb::KvDcDevice &device,
    const fitter::fitlib::KvFitChipLocation &location, const KvPersonalityTemplateInfo &templateInfo)
{
    if (!isTemplateUsableAt(deviceData, resources, device, location, templateInfo))
        return KvError(trPersonalityTemplateManager("Unable to instantiate template %1 at the location %2")
                           .arg(templateInfo.name(), location.text));
    return personalityOf(templateInfo, location);
}

// Restores a personality from a design. Id and version must both match exactly, and no newer
// version is substituted; whether the template fits the location is not checked here, unlike in
// instantiateAt.
KvResultOrError<std::shared_ptr<KvPersonality>> KvPersonalityTemplateManager::createPersonality(
    const QString &id, const KvVersion &version, const personalities::KvStoredParamValues &values,
    const fitter::fitlib::KvFitChipLocation &location, const QString &lockReason)
{
    const auto found = std::find_if(m_templates.begin(), m_templates.end(),
                                    [&](const auto &t) { return t->id() == id && t->version() == version; });
    if (found == m_templates.end())
        return KvError(
            trPersonalityTemplateManager("Unable to find template '%1' version '%2'").arg(id, version.toString(true)));
    auto personality = personalityOf(**found, location);
    personality->setLockReason(lockReason);
    // A value that fails leaves the loop running, so one bad value does not cost the design the
    // others.
    for (const auto &[paramId, value] : values) {
        // A stored value that no longer fits is not applied, but the design's owner is told which one.
        const KvError applied = personality->setParamValue(paramId, value);
        if (applied.isFailure())
            qWarning().noquote() << trPersonalityTemplateManager(
                                        "The stored value '%1' of parameter '%2' at %3 was not applied: %4")
                                        .arg(value, paramId, location.text, applied.message());
    }
    return personality;
}

// Stands in for a personality whose template could not be used, so that the design's stored values
// are kept and the failure is shown as an error at the location. It makes a template of its own
// with one verbatim parameter for each stored value.
std::shared_ptr<KvPersonality> KvPersonalityTemplateManager::createPlaceholderPersonality(
    const QString &id, const KvVersion &version, const personalities::KvStoredParamValues &values,
    const fitter::fitlib::KvFitChipLocation &location, const QString &lockReason, const KvError &failure)
{
    KvPersonalityTemplateInfo::ParamTemplates params;
    for (const auto &[paramId, value] : values)
        params.push_back(std::make_unique<StoredValueTemplate>(paramId, value));
    // Any version of the id will do to lend its name; without one the id itself is shown.
    const auto named
        = std::find_if(m_templates.begin(), m_templates.end(), [&id](const auto &t) { return t->id() == id; });
    const QString name = named == m_templates.end() ? id : (*named)->name();

    // The condition is constant and refers to no parameter, so the error does not depend on the
    // stored values.
    personalities::KvPersonalityDrc drc;
    drc.severity = personalities::KvPersonalityDrc::ERROR;
    drc.condition = QStringLiteral("true");
    drc.text = failure.message();
    drc.location = location.text;

    // Kept apart from m_templates so that lookups never offer a placeholder. The list holds
    // pointers, so its growth does not move the records that earlier personalities point to.
    m_placeholders.push_back(std::make_unique<KvPersonalityTemplateInfo>(
        id, name, missingText(), version, QString(), std::unordered_map<QString, KvVersion>(),
        personalities::KvPersonalityDependencies(), std::unordered_map<QString, QString>(), std::move(params),
        std::vector<personalities::KvPersonalityDrc> { drc }, personalities::KvPersonalityFirmware(), QFileInfo()));
    auto personality = personalityOf(*m_placeholders.back(), location);
    personality->setLockReason(lockReason);
    return personality;
}

const personalities::KvTemplateUpgradeMap &KvPersonalityTemplateManager::upgradeMap() const
{
    return m_upgradeMap;
}

// Takes ownership. The pointer must not be null, as the searches dereference each entry, and
// duplicates are not looked for: searches by id and version find the one added first.
void KvPersonalityTemplateManager::addTemplate(std::unique_ptr<KvPersonalityTemplateInfo> templateInfo)
{
    m_templates.push_back(std::move(templateInfo));
}

// The temporary load lives until the end of the statement, so reading starts and finishes within
// this call.
void loadPersonalityTemplates(KvPersonalityTemplateManager &manager, IKvLocalPathUtils &paths,
                              KvBackendEnvironment &environment)
{
    KvPersonalityTemplateLoad(paths, environment).finish(manager);
}

// A personality without template data counts as not missing.
bool hasMissingTemplate(const KvPersonality &personality)
{
    return personality.templateData() && personality.templateData()->path() == missingText();
}

// Usable means that the dependencies are met at the location and that each parameter is supported
// there. The checks stop at the first one that fails.
bool isTemplateUsableAt(devicedb::KvDesignDeviceData &deviceData, devicedb::KvLocationNode &resources,
                        const devicedb::KvDcDevice &device, const fitter::fitlib::KvFitChipLocation &location,
                        const KvPersonalityTemplateInfo &templateInfo)
{
    // The device itself (a location without segments) holds no block instance to configure.
    if (location.indices.empty())
        return false;
    // Without the device's IP blocks the dependencies cannot be judged, so the template counts as
    // unusable and the error itself is not passed on.
    const auto ipBlocks = ipBlocksOf(device);
    if (ipBlocks.isFailure())
        return false;
    if (!personalities::isSatisfiedAt(templateInfo.dependencies(), resources, ipBlocks.value()->blocks, location))
        return false;
    // A single unsupported parameter rules out the whole template; a template without parameters
    // passes.
    for (const auto &param : templateInfo.paramTemplates()) {
        if (!param->isSupported(deviceData, location))
            return false;
    }
    return true;
}

} // namespace orvia::config_toolkit::content
