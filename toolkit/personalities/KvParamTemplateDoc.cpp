#include "toolkit/personalities/KvParamTemplateDoc.h"

#include "toolkit/personalities/KvParamDoc.h"

namespace orvia::config_toolkit::personalities {

KvParamTemplateDoc::KvParamTemplateDoc(const QString &id, const QString &name, const QString &group,
                                       const QString &description, const QString &defaultValue, const QString &visible,
                                       const QString &inSummary, const QString &linkText)
    : KvParamTemplate(parameters::KvParamKind::Doc, id, name, group, description, defaultValue, visible,
                      QStringLiteral("false"), inSummary)
    , m_linkText(linkText)
{
}

std::unique_ptr<parameters::KvParam> KvParamTemplateDoc::createParam() const
{
    return std::make_unique<parameters::KvParamDoc>(*this);
}

} // namespace orvia::config_toolkit::personalities
