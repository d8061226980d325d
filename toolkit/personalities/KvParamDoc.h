/*
 * Adds only a template pointer and a text to the common parameter, both reachable through
 * read-only accessors.
 */
#pragma once

#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamTemplateDoc.h"

namespace orvia::config_toolkit::parameters {

// A documentation parameter: a link text shown with the personality.
class KvParamDoc : public KvParam
{
    Q_OBJECT

public:
    explicit KvParamDoc(const personalities::KvParamTemplateDoc &paramTemplate, QObject *parent = nullptr);

    int kind() const override { return KvParamKind::Doc; }
    const personalities::KvParamTemplateDoc *paramTemplate() const override { return m_template; }

    const QString &linkText() const { return m_linkText; }

private:
    // Points at the object passed to the constructor without owning it, so the template must
    // outlive this parameter.
    const personalities::KvParamTemplateDoc *m_template;
    QString m_linkText;
};

} // namespace orvia::config_toolkit::parameters
