#pragma once

#include "toolkit/personalities/KvParamTemplate.h"
#include "toolkit/personalities/KvParamTemplateChoiceEntry.h"

#include <vector>

namespace orvia::config_toolkit::personalities {

// The template of a choice parameter ("ParamChoice"), and the base of the signal and block templates, whose
// choices come from the design instead of entries.
class KvParamTemplateChoice : public KvParamTemplate
{
public:
    KvParamTemplateChoice(const QString &id, const QString &name, const QString &group, const QString &description,
                          const QString &defaultValue, const QString &visible, const QString &editable,
                          const QString &inSummary, bool multiSelect, std::vector<KvParamTemplateChoiceEntry> entries);

    std::unique_ptr<parameters::KvParam> createParam() const override;

    bool multiSelect() const { return m_multiSelect; }
    const std::vector<KvParamTemplateChoiceEntry> &entries() const { return m_entries; }

protected:
    KvParamTemplateChoice(int kind, const QString &id, const QString &name, const QString &group,
                          const QString &description, const QString &defaultValue, const QString &visible,
                          const QString &editable, const QString &inSummary, bool multiSelect,
                          std::vector<KvParamTemplateChoiceEntry> entries);

private:
    bool m_multiSelect;
    std::vector<KvParamTemplateChoiceEntry> m_entries;
};

} // namespace orvia::config_toolkit::personalities
