/*
 * Builds the template of a boolean parameter and, on request, the live parameter from it. The
 * constructor fixes just the kind; the default value and the flags go to the base as texts,
 * without being read as booleans here.
 */
#include "toolkit/personalities/KvParamTemplateBool.h"

#include "toolkit/personalities/KvParamBool.h"

namespace orvia::config_toolkit::personalities {

KvParamTemplateBool::KvParamTemplateBool(const QString &id, const QString &name, const QString &group,
                                         const QString &description, const QString &defaultValue,
                                         const QString &visible, const QString &editable, const QString &inSummary)
    : KvParamTemplate(parameters::KvParamKind::Bool, id, name, group, description, defaultValue, visible, editable,
                      inSummary)
{
}

std::unique_ptr<parameters::KvParam> KvParamTemplateBool::createParam() const
{
    return std::make_unique<parameters::KvParamBool>(*this);
}

} // namespace orvia::config_toolkit::personalities
