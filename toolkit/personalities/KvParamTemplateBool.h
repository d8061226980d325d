#pragma once

#include "toolkit/personalities/KvParamTemplate.h"

namespace orvia::config_toolkit::personalities {

// The template of a bool parameter ("ParamBool").
class KvParamTemplateBool : public KvParamTemplate
{
public:
    KvParamTemplateBool(const QString &id, const QString &name, const QString &group, const QString &description,
                        const QString &defaultValue, const QString &visible, const QString &editable,
                        const QString &inSummary);

    std::unique_ptr<parameters::KvParam> createParam() const override;
};

} // namespace orvia::config_toolkit::personalities
