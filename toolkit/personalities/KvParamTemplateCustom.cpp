#include "toolkit/personalities/KvParamTemplateCustom.h"

#include "toolkit/personalities/KvParamCustom.h"

namespace orvia::config_toolkit::personalities {

KvParamTemplateCustom::KvParamTemplateCustom(const QString &id, const QString &name, const QString &group,
                                             const QString &description, const QString &defaultValue,
                                             const QString &visible, const QString &editable, const QString &inSummary,
                                             const QString &path, const QString &modal, QStringList arguments)
    : KvParamTemplate(parameters::KvParamKind::Custom, id, name, group, description, defaultValue, visible, editable,
                      inSummary)
    , m_path(path)
    , m_modal(modal)
    , m_arguments(std::move(arguments))
{
}

std::unique_ptr<parameters::KvParam> KvParamTemplateCustom::createParam() const
{
    return std::make_unique<parameters::KvParamCustom>(*this);
}

} // namespace orvia::config_toolkit::personalities
