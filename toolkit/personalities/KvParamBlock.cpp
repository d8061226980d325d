/*
 * Offers the design's personalities of a matching type as choices and turns the chosen one into
 * constraints. Each evaluation pass first drops the cached choices; if the template has
 * constraints, update() then rebuilds m_constraints and m_rules from the current value, and only
 * after that do the inherited steps run. The next choices() call queries the design context, hides
 * the personalities that m_rules exclude and caches the sorted result until the following pass.
 */
#include "toolkit/personalities/KvParamBlock.h"

#include "base/KvStringUtils.h"
#include "toolkit/devicedb/KvNaturalOrder.h"
#include "toolkit/personalities/IKvPersonalityDesignContext.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamConnectionResolver.h"

#include <QDebug>

#include <algorithm>

namespace orvia::config_toolkit::parameters {

using fitter::fitlib::KvFitChipLocation;

KvParamBlock::KvParamBlock(const personalities::KvParamTemplateBlock &paramTemplate, QObject *parent)
    : KvParamChoice(paramTemplate, parent)
    , m_template(&paramTemplate)
    , m_constraintTemplates(&paramTemplate.constraints())
{
    resolveFlag(paramTemplate.canBeEmpty(), m_canBeEmpty);
    // This step runs ahead of the default's, so the constraints follow the value as it stood when
    // the pass began.
    if (!m_constraintTemplates->empty())
        prependStep([this](const KvParamEvaluator &evaluator) { return update(value(), evaluator); });
    // Prepended last, so it runs first: even when a later step fails and ends the pass, the
    // choices are rebuilt on the next call.
    prependStep([this](const KvParamEvaluator &) {
        m_blockChoices.clear();
        m_choicesStale = true;
        return KvError::success();
    });
}

KvError KvParamBlock::update(const QString &value, const KvParamEvaluator &evaluator)
{
    m_constraints.clear();
    m_rules.clear();
    for (const auto &constraintTemplate : *m_constraintTemplates) {
        // The rule is taken before the personality is looked up, so choices are filtered even
        // while the value is empty or names nothing.
        if (std::optional<KvConnectionRule> rule = constraintTemplate->locationRule(evaluator))
            m_rules.push_back(std::move(*rule));
        const KvResultOrError<config_hw::KvPersonalityRecord> record = designContext()->getPersonalityByName(value);
        if (record.code != 0)
            continue;
        const QString &location = record.value().location.text;
        const KvResultOrError<KvFitChipLocation> parsed = validation::KvConstraintTemplate::parseLocation(location);
        if (parsed.code != 0) {
            qDebug().noquote() << QStringLiteral("Unable to parse constraint location: ") + parsed.message();
            continue;
        }
        for (auto &constraint : constraintTemplate->instantiate(record.value().deviceId, location, evaluator))
            m_constraints.push_back(std::move(constraint));
    }
    // An unknown name or an unreadable location only leaves out constraints; it does not fail the
    // pass.
    return KvError::success();
}

KvParamChoices KvParamBlock::choices() const
{
    if (m_choicesStale) {
        std::vector<KvParamChoiceEntry> entries;
        for (const config_hw::KvPersonalityRecord &record :
             designContext()->findPersonalities(m_template->blockType())) {
            if (record.identifierName.isEmpty())
                continue;
            KvParamChoiceEntry entry;
            entry.value = record.identifierName;
            entry.name = record.displayText;
            entry.visibleText = KvParamConnectionResolver::isRuledOut(record.location.text, m_rules)
                ? QStringLiteral("false")
                : QStringLiteral("true");
            if (!isExpression(entry.name))
                entry.displayText = entry.name;
            entry.visible = stringToBool(entry.visibleText);
            entries.push_back(entry);
        }
        const QCollator &collator = devicedb::naturalCollator();
        // KvParamChoices keeps insertion order, so sorting has to come first. If two records share
        // an identifier name, only the one sorted first is kept.
        std::sort(entries.begin(), entries.end(),
                  [&collator](const KvParamChoiceEntry &a, const KvParamChoiceEntry &b) {
                      return collator.compare(a.displayText, b.displayText) < 0;
                  });
        m_blockChoices.clear();
        for (const KvParamChoiceEntry &entry : entries)
            m_blockChoices.insert(entry);
        m_choicesStale = false;
    }
    return m_blockChoices;
}

KvParamCheck KvParamBlock::checkValue(const QString &value) const
{
    // Records without an identifier name are not offered, so the base check would reject an empty
    // value.
    if (m_canBeEmpty && value.isEmpty())
        return KvParamCheck();
    return KvParamChoice::checkValue(value);
}

bool KvParamBlock::autoConnectSingleChoice()
{
    if (m_canBeEmpty || !value().isEmpty())
        return false;
    const std::optional<QString> single = onlyVisibleChoice(choices());
    // setValue() fails on a read-only parameter, so a single choice alone is not enough for true.
    return single && setValue(*single).code == 0;
}

} // namespace orvia::config_toolkit::parameters

#include "moc_KvParamBlock.cpp"
