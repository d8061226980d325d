#include "toolkit/personalities/KvParamTemplateRange.h"

#include "toolkit/personalities/KvParamRange.h"

namespace orvia::config_toolkit::personalities {

KvParamTemplateRange::KvParamTemplateRange(const QString &id, const QString &name, const QString &group,
                                           const QString &description, const QString &defaultValue,
                                           const QString &visible, const QString &editable, const QString &inSummary,
                                           const QString &minimum, const QString &maximum, const QString &resolution)
    : KvParamTemplate(parameters::KvParamKind::Range, id, name, group, description, defaultValue, visible, editable,
                      inSummary)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_resolution(resolution)
{
}

std::unique_ptr<parameters::KvParam> KvParamTemplateRange::createParam() const
{
    return std::make_unique<parameters::KvParamRange>(*this);
}

} // namespace orvia::config_toolkit::personalities
