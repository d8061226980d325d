/*
 * Keeps a list of choices built from the template's entries and checks the value against it.
 * Expressions in an entry's name or visibility become evaluation steps that write their results
 * back into m_choices. validate() goes through checkValue(), which asks the virtual choices() and
 * isMultiSelect(), so a derived class that overrides these changes what is accepted without
 * repeating the check.
 */
#include "toolkit/personalities/KvParamChoice.h"

#include "base/KvStringUtils.h"

namespace orvia::config_toolkit::parameters {

KvParamChoice::KvParamChoice(const personalities::KvParamTemplateChoice &paramTemplate, QObject *parent)
    : KvParam(paramTemplate, parent)
    , m_multiSelect(paramTemplate.multiSelect())
    , m_template(&paramTemplate)
{
    for (const personalities::KvParamTemplateChoiceEntry &templateEntry : paramTemplate.entries()) {
        KvParamChoiceEntry entry;
        entry.value = templateEntry.value;
        entry.name = templateEntry.name;
        entry.visibleText = templateEntry.visible;
        if (!isExpression(entry.name))
            entry.displayText = entry.name;
        // A choice whose visibility is an expression stays hidden until its step has run.
        entry.visible = !isExpression(entry.visibleText) && stringToBool(entry.visibleText);
        m_choices.insert(entry);
    }
    // Steps go to the front: the choices' steps run before every other one, the last choice's first.
    for (const QString &value : m_choices.values())
        addEntrySteps(value);
}

// For choices A and B that both have two expressions, the steps end up in the order B's
// visibility, B's name, A's visibility, A's name, all ahead of those of KvParam.
void KvParamChoice::addEntrySteps(const QString &value)
{
    const KvParamChoiceEntry &entry = *m_choices.find(value);
    if (isExpression(entry.name)) {
        prependStep(stringStep(entry.name, [this, value](const QString &text) {
            // The entry is fetched afresh on each run and written back whole, so that what the
            // other step has stored in it is kept.
            KvParamChoiceEntry changed = *m_choices.find(value);
            changed.displayText = text;
            m_choices.replace(changed);
        }));
    }
    if (isExpression(entry.visibleText)) {
        prependStep(boolStep(entry.visibleText, [this, value](bool visible) {
            KvParamChoiceEntry changed = *m_choices.find(value);
            changed.visible = visible;
            m_choices.replace(changed);
        }));
    }
}

std::vector<KvParamIssue> KvParamChoice::validate() const
{
    const KvParamCheck check = checkValue(value());
    if (check.error.code == 0)
        return {};
    KvParamIssue issue = makeIssue(check.error);
    issue.choices = check.choices;
    return { issue };
}

KvParamChoices KvParamChoice::choices() const
{
    return m_choices;
}

bool KvParamChoice::isMultiSelect() const
{
    return m_multiSelect;
}

KvParamCheck KvParamChoice::checkValue(const QString &value) const
{
    const KvParamChoices offered = choices();
    // With multi-select, "A;B" is checked as A and B; otherwise the whole text is one value. Empty
    // parts are kept, so an empty value yields one empty part and is rejected unless an empty
    // choice is offered.
    const QStringList values = isMultiSelect() ? value.split(QLatin1Char(';')) : QStringList { value };
    QStringList rejected;
    for (const QString &part : values) {
        const KvParamChoiceEntry *entry = offered.find(part);
        if (!entry || !entry->visible)
            rejected.append(choiceDisplayName(part, offered));
    }
    KvParamCheck check;
    if (rejected.isEmpty())
        return check;
    const QString joined = rejected.join(QLatin1Char(';'));
    // An empty text here means a missing value; which message it gets depends on whether any
    // choice exists, hidden ones included.
    if (!joined.trimmed().isEmpty())
        check.error = KvError(-1, tr("'%1' is not a valid choice for the '%2' parameter.").arg(joined, name()));
    else if (!offered.isEmpty())
        check.error = KvError(-1, tr("The '%1' parameter must not be empty.").arg(name()));
    else
        check.error = checkHasValidValue();
    return check;
}

KvError KvParamChoice::checkHasValidValue() const
{
    return KvError(-1, tr("The '%1' parameter requires a value, but no valid value is available.").arg(name()));
}

QString KvParamChoice::choiceDisplayName(const QString &value, const KvParamChoices &choices)
{
    const KvParamChoiceEntry *entry = choices.find(value);
    return entry ? entry->displayText : value;
}

std::optional<QString> KvParamChoice::onlyVisibleChoice(const KvParamChoices &choices)
{
    std::optional<QString> single;
    for (const QString &value : choices.values()) {
        if (!choices.find(value)->visible)
            continue;
        // A second visible choice makes the pick ambiguous, so the search can end here.
        if (single)
            return std::nullopt;
        single = value;
    }
    return single;
}

QStringList KvParamChoice::selectedValues() const
{
    // "A;;B;" gives A and B.
    return value().split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace orvia::config_toolkit::parameters

#include "moc_KvParamChoice.cpp"
