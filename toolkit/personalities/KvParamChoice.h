#pragma once

#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamCheck.h"
#include "toolkit/personalities/KvParamChoices.h"
#include "toolkit/personalities/KvParamTemplateChoice.h"

#include <QStringList>

#include <optional>

namespace orvia::config_toolkit::parameters {

// A parameter whose value is one of its choices, or several joined with ";" when multi-select; also the base of
// the signal and block parameters, which take their choices from the design. Values are stored unchecked;
// validate() reports a value that is not a visible choice.
class KvParamChoice : public KvParam
{
    Q_OBJECT

public:
    explicit KvParamChoice(const personalities::KvParamTemplateChoice &paramTemplate, QObject *parent = nullptr);

    int kind() const override { return KvParamKind::Choice; }
    const personalities::KvParamTemplateChoice *paramTemplate() const override { return m_template; }
    std::vector<KvParamIssue> validate() const override;

    virtual KvParamChoices choices() const;
    virtual bool isMultiSelect() const;
    virtual KvParamCheck checkValue(const QString &value) const;
    // The failure of a parameter that needs a value but has no choice to offer.
    virtual KvError checkHasValidValue() const;

    // The display text of the value among the choices, or the value itself.
    static QString choiceDisplayName(const QString &value, const KvParamChoices &choices);
    // The value of the one visible choice; none when there are none or several.
    static std::optional<QString> onlyVisibleChoice(const KvParamChoices &choices);
    // The value's parts between ";", empty ones dropped.
    QStringList selectedValues() const;

private:
    void addEntrySteps(const QString &value);

    bool m_multiSelect;
    const personalities::KvParamTemplateChoice *m_template;
    KvParamChoices m_choices;
};

} // namespace orvia::config_toolkit::parameters
