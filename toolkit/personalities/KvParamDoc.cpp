/*
 * Ties a documentation parameter to its template and hands the link text to resolveText along with
 * m_linkText as its target.
 */
#include "toolkit/personalities/KvParamDoc.h"

namespace orvia::config_toolkit::parameters {

KvParamDoc::KvParamDoc(const personalities::KvParamTemplateDoc &paramTemplate, QObject *parent)
    : KvParam(paramTemplate, parent)
    , m_template(&paramTemplate)
{
    resolveText(paramTemplate.linkText(), m_linkText);
}

} // namespace orvia::config_toolkit::parameters

#include "moc_KvParamDoc.cpp"
