/*
 * Declares the parameter for plain text, which supplies its kind and its typed template and leaves
 * storing, evaluation and validation to KvParam.
 */
#pragma once

#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamTemplateString.h"

namespace orvia::config_toolkit::parameters {

// A string parameter: the value text as it stands.
class KvParamString : public KvParam
{
    Q_OBJECT

public:
    explicit KvParamString(const personalities::KvParamTemplateString &paramTemplate, QObject *parent = nullptr);

    int kind() const override { return KvParamKind::String; }
    const personalities::KvParamTemplateString *paramTemplate() const override { return m_template; }

private:
    // Not owned; it must stay valid as long as the parameter.
    const personalities::KvParamTemplateString *m_template;
};

} // namespace orvia::config_toolkit::parameters
