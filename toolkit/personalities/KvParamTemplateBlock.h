#pragma once

#include "toolkit/personalities/KvConstraintTemplateList.h"
#include "toolkit/personalities/KvParamTemplateChoice.h"

namespace orvia::config_toolkit::personalities {

// The template of a block parameter ("ParamBlock"): chooses another personality of the design whose location type
// path the block type pattern matches. Always editable and single-select, no default.
class KvParamTemplateBlock : public KvParamTemplateChoice
{
public:
    KvParamTemplateBlock(const QString &id, const QString &name, const QString &group, const QString &description,
                         const QString &visible, const QString &inSummary, const QString &blockType,
                         const QString &canBeEmpty, validation::KvConstraintTemplateList constraints);
    ~KvParamTemplateBlock() override;

    std::unique_ptr<parameters::KvParam> createParam() const override;

    const QString &blockType() const { return m_blockType; }
    const QString &canBeEmpty() const { return m_canBeEmpty; }
    const validation::KvConstraintTemplateList &constraints() const { return m_constraints; }

private:
    QString m_blockType;
    QString m_canBeEmpty;
    validation::KvConstraintTemplateList m_constraints;
};

} // namespace orvia::config_toolkit::personalities
