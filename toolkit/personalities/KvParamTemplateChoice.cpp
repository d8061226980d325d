#include "toolkit/personalities/KvParamTemplateChoice.h"

#include "toolkit/personalities/KvParamChoice.h"

namespace orvia::config_toolkit::personalities {

KvParamTemplateChoice::KvParamTemplateChoice(const QString &id, const QString &name, const QString &group,
                                             const QString &description, const QString &defaultValue,
                                             const QString &visible, const QString &editable, const QString &inSummary,
                                             bool multiSelect, std::vector<KvParamTemplateChoiceEntry> entries)
    : KvParamTemplateChoice(parameters::KvParamKind::Choice, id, name, group, description, defaultValue, visible,
                            editable, inSummary, multiSelect, std::move(entries))
{
}

KvParamTemplateChoice::KvParamTemplateChoice(int kind, const QString &id, const QString &name, const QString &group,
                                             const QString &description, const QString &defaultValue,
                                             const QString &visible, const QString &editable, const QString &inSummary,
                                             bool multiSelect, std::vector<KvParamTemplateChoiceEntry> entries)
    : KvParamTemplate(kind, id, name, group, description, defaultValue, visible, editable, inSummary)
    , m_multiSelect(multiSelect)
    , m_entries(std::move(entries))
{
}

std::unique_ptr<parameters::KvParam> KvParamTemplateChoice::createParam() const
{
    return std::make_unique<parameters::KvParamChoice>(*this);
}

} // namespace orvia::config_toolkit::personalities
