/*
 * Binds a string parameter to its template, which must outlive it because only the address is
 * kept.
 */
#include "toolkit/personalities/KvParamString.h"

namespace orvia::config_toolkit::parameters {

KvParamString::KvParamString(const personalities::KvParamTemplateString &paramTemplate, QObject *parent)
    : KvParam(paramTemplate, parent)
    , m_template(&paramTemplate)
{
}

} // namespace orvia::config_toolkit::parameters

#include "moc_KvParamString.cpp"
