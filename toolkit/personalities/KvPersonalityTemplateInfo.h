/*
 * Holds everything known about one template as a value that offers no way to change it once
 * constructed. The catalogue owns such records and hands out plain pointers to them, and
 * personalities are made with such a pointer, so a record must stay at its address while they are
 * in use. The same type serves for placeholders, which stand for a template the design names but
 * which could not be used.
 */
#pragma once

#include "base/KvVersion.h"
#include "toolkit/personalities/KvParamTemplate.h"
#include "toolkit/personalities/KvPersonalityDependencies.h"
#include "toolkit/personalities/KvPersonalityDrc.h"
#include "toolkit/personalities/KvPersonalityFirmware.h"

#include <QFileInfo>
#include <QHash>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::personalities {

// One personality template as read from its file; owns its parameter templates, which every personality made
// from it follows in order. Complete when constructed; never copied.
class KvPersonalityTemplateInfo
{
public:
    using ParamTemplates = std::vector<std::unique_ptr<KvParamTemplate>>;

    KvPersonalityTemplateInfo(const QString &id, const QString &name, const QString &path, const KvVersion &version,
                              const QString &documentation,
                              const std::unordered_map<QString, KvVersion> &libraryRequirements,
                              const KvPersonalityDependencies &dependencies,
                              const std::unordered_map<QString, QString> &exposedMembers, ParamTemplates paramTemplates,
                              const std::vector<KvPersonalityDrc> &drcs, const KvPersonalityFirmware &firmware,
                              const QFileInfo &fileInfo);
    // Declaring these also keeps the compiler from adding move operations, so a record cannot
    // leave the address that others point to.
    KvPersonalityTemplateInfo(const KvPersonalityTemplateInfo &) = delete;
    KvPersonalityTemplateInfo &operator=(const KvPersonalityTemplateInfo &) = delete;
    ~KvPersonalityTemplateInfo();

    // The id, "-" and the full version, as designs name the template.
    static QString makeKey(const QString &id, const KvVersion &version);

    // The accessors return references into the record, which are valid only as long as the record
    // lives.
    const QString &key() const { return m_key; }
    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    // A placeholder holds the fixed text "missing" here, and hasMissingTemplate() recognises it by
    // that text.
    const QString &path() const { return m_path; }
    const KvVersion &version() const { return m_version; }
    const QString &documentation() const { return m_documentation; }
    const std::unordered_map<QString, KvVersion> &libraryRequirements() const { return m_libraryRequirements; }
    const KvPersonalityDependencies &dependencies() const { return m_dependencies; }
    const std::unordered_map<QString, QString> &exposedMembers() const { return m_exposedMembers; }
    const ParamTemplates &paramTemplates() const { return m_paramTemplates; }
    const std::vector<KvPersonalityDrc> &drcs() const { return m_drcs; }
    const KvPersonalityFirmware &firmware() const { return m_firmware; }
    // Default-made, naming no file, for a placeholder.
    const QFileInfo &fileInfo() const { return m_fileInfo; }

private:
    // Derived from the id and the version at construction; it must stay declared before neither is
    // needed, since makeKey gets the constructor's arguments.
    QString m_key;
    QString m_id;
    QString m_name;
    QString m_path;
    KvVersion m_version;
    QString m_documentation;
    std::unordered_map<QString, KvVersion> m_libraryRequirements;
    KvPersonalityDependencies m_dependencies;
    std::unordered_map<QString, QString> m_exposedMembers;
    ParamTemplates m_paramTemplates;
    std::vector<KvPersonalityDrc> m_drcs;
    KvPersonalityFirmware m_firmware;
    QFileInfo m_fileInfo;
};

} // namespace orvia::config_toolkit::personalities
