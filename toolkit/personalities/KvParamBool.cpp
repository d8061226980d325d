/*
 * Passes the template to the base, which does the evaluating, and keeps a typed pointer to it.
 */
#include "toolkit/personalities/KvParamBool.h"

namespace orvia::config_toolkit::parameters {

KvParamBool::KvParamBool(const personalities::KvParamTemplateBool &paramTemplate, QObject *parent)
    : KvParam(paramTemplate, parent)
    , m_template(&paramTemplate)
{
}

} // namespace orvia::config_toolkit::parameters

#include "moc_KvParamBool.cpp"
