#pragma once

#include "toolkit/personalities/KvParamTemplate.h"

namespace orvia::config_toolkit::personalities {

// The template of a numeric range parameter ("ParamRange"): bounds and resolution as texts.
class KvParamTemplateRange : public KvParamTemplate
{
public:
    KvParamTemplateRange(const QString &id, const QString &name, const QString &group, const QString &description,
                         const QString &defaultValue, const QString &visible, const QString &editable,
                         const QString &inSummary, const QString &minimum, const QString &maximum,
                         const QString &resolution);

    std::unique_ptr<parameters::KvParam> createParam() const override;

    const QString &minimum() const { return m_minimum; }
    const QString &maximum() const { return m_maximum; }
    const QString &resolution() const { return m_resolution; }

private:
    QString m_minimum;
    QString m_maximum;
    QString m_resolution;
};

} // namespace orvia::config_toolkit::personalities
