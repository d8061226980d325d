/*
 * Gives KvParam a bool kind and a typed template, and leaves storing and evaluating the value to
 * the base.
 */
#pragma once

#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamTemplateBool.h"

namespace orvia::config_toolkit::parameters {

// A bool parameter: the value text as it stands.
class KvParamBool : public KvParam
{
    Q_OBJECT

public:
    explicit KvParamBool(const personalities::KvParamTemplateBool &paramTemplate, QObject *parent = nullptr);

    int kind() const override { return KvParamKind::Bool; }
    const personalities::KvParamTemplateBool *paramTemplate() const override { return m_template; }

private:
    // Not owned; the template must outlive the parameter, since id() reads it on each call.
    const personalities::KvParamTemplateBool *m_template;
};

} // namespace orvia::config_toolkit::parameters
