#pragma once

#include "toolkit/personalities/KvParamTemplate.h"

namespace orvia::config_toolkit::personalities {

// The template of a documentation parameter ("ParamDoc"): a link shown to the user; never editable.
class KvParamTemplateDoc : public KvParamTemplate
{
public:
    KvParamTemplateDoc(const QString &id, const QString &name, const QString &group, const QString &description,
                       const QString &defaultValue, const QString &visible, const QString &inSummary,
                       const QString &linkText);

    std::unique_ptr<parameters::KvParam> createParam() const override;

    const QString &linkText() const { return m_linkText; }

private:
    QString m_linkText;
};

} // namespace orvia::config_toolkit::personalities
