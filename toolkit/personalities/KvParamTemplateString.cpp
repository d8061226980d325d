#include "toolkit/personalities/KvParamTemplateString.h"

#include "toolkit/personalities/KvParamString.h"

namespace orvia::config_toolkit::personalities {

KvParamTemplateString::KvParamTemplateString(const QString &id, const QString &name, const QString &group,
                                             const QString &description, const QString &defaultValue,
                                             const QString &visible, const QString &editable, const QString &inSummary)
    : KvParamTemplate(parameters::KvParamKind::String, id, name, group, description, defaultValue, visible, editable,
                      inSummary)
{
}

std::unique_ptr<parameters::KvParam> KvParamTemplateString::createParam() const
{
    return std::make_unique<parameters::KvParamString>(*this);
}

} // namespace orvia::config_toolkit::personalities
