/*
 * Builds the record of one template from parts that are already read, and makes the key by which
 * it is looked up. The constructor copies what it is given, except the parameter templates, whose
 * ownership it takes.
 */
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

namespace orvia::config_toolkit::personalities {

// The key is made from the arguments, not from m_id and m_version: m_key is declared first, so
// those members are not yet initialised at that point.
KvPersonalityTemplateInfo::KvPersonalityTemplateInfo(
    const QString &id, const QString &name, const QString &path, const KvVersion &version, const QString &documentation,
    const std::unordered_map<QString, KvVersion> &libraryRequirements, const KvPersonalityDependencies &dependencies,
    const std::unordered_map<QString, QString> &exposedMembers, ParamTemplates paramTemplates,
    const std::vector<KvPersonalityDrc> &drcs, const KvPersonalityFirmware &firmware, const QFileInfo &fileInfo)
    : m_key(makeKey(id, version))
    , m_id(id)
    , m_name(name)
    , m_path(path)
    , m_version(version)
    , m_documentation(documentation)
    , m_libraryRequirements(libraryRequirements)
    , m_dependencies(dependencies)
    , m_exposedMembers(exposedMembers)
    , m_paramTemplates(std::move(paramTemplates))
    , m_drcs(drcs)
    , m_firmware(firmware)
    , m_fileInfo(fileInfo)
{
}

KvPersonalityTemplateInfo::~KvPersonalityTemplateInfo() = default;

QString KvPersonalityTemplateInfo::makeKey(const QString &id, const KvVersion &version)
{
    return QStringLiteral("%1-%2").arg(id, version.toString(true));
}

} // namespace orvia::config_toolkit::personalities
