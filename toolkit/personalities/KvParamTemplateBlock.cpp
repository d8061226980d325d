/*
 * Builds the template of a parameter that picks another block, and the live parameter from it. The
 * constructor fixes several arguments of the choice base itself, so callers cannot set them.
 */
#include "toolkit/personalities/KvParamTemplateBlock.h"

#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamBlock.h"

namespace orvia::config_toolkit::personalities {

// Editable is a text attribute like visible, hence the literal "true" and not a bool.
KvParamTemplateBlock::KvParamTemplateBlock(const QString &id, const QString &name, const QString &group,
                                           const QString &description, const QString &visible, const QString &inSummary,
                                           const QString &blockType, const QString &canBeEmpty,
                                           validation::KvConstraintTemplateList constraints)
    : KvParamTemplateChoice(parameters::KvParamKind::Block, id, name, group, description, QString(), visible,
                            QStringLiteral("true"), inSummary, false, {})
    , m_blockType(blockType)
    , m_canBeEmpty(canBeEmpty)
    , m_constraints(std::move(constraints))
{
}

KvParamTemplateBlock::~KvParamTemplateBlock() = default;

std::unique_ptr<parameters::KvParam> KvParamTemplateBlock::createParam() const
{
    // The caller owns the result, which is built from a reference to this template.
    return std::make_unique<parameters::KvParamBlock>(*this);
}

} // namespace orvia::config_toolkit::personalities
