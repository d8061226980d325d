/*
 * Works out which signal connections can be offered and what the current ones impose. update()
 * turns the connected values into constraints and collects the location rules; the choice methods
 * build entries from signal targets, hide those that the rules or the preferred-only setting
 * exclude and can add current values that are not among the targets. The built lists are cached,
 * and an entry once hidden is not shown again by later calls, so clearChoiceCache() has to be
 * called when the targets, the rules, the design or the setting change.
 */
#include "toolkit/personalities/KvParamConnectionResolver.h"

#include "toolkit/personalities/IKvPersonalityDesignContext.h"
#include "toolkit/personalities/KvConstraintBase.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamChoice.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>

namespace orvia::config_toolkit::parameters {

using fitter::fitlib::KvFitChipLocation;
using validation::KvConstraintTemplate;

namespace {

QString translated(const char *text)
{
    // A free function has no tr(), so the context is spelled out; translations are found under
    // this exact name.
    return QCoreApplication::translate("orvia::config_toolkit::parameters::KvParamConnectionResolver", text);
}

// The use a target is put to: enabled (a personality at its block but no connection), used or shared.
QString usageSuffix(personalities::IKvPersonalityDesignContext &context, const QString &value,
                    const KvFitChipLocation &block)
{
    // Connections are counted for the signal, while the personality is looked up at its block; any
    // connection takes precedence, so [ENABLED] shows only at a count of 0.
    const int connections = context.signalConnections(value).size();
    if (connections == 0)
        return context.hasPersonalityAt(block.text) ? QStringLiteral(" [ENABLED]") : QString();
    return connections == 1 ? QStringLiteral(" [USED]") : QStringLiteral(" [SHARED]");
}

} // namespace

// The declarations stay with the caller; the list must be non-null and outlive this object, as
// update() reads it each time.
KvParamConnectionResolver::KvParamConnectionResolver(std::function<bool()> preferredOnly,
                                                     const validation::KvConstraintTemplateList *declarations)
    : m_preferredOnly(std::move(preferredOnly))
    , m_declarations(declarations)
{
}

KvError KvParamConnectionResolver::update(const QString &deviceId, const QString &value,
                                          const KvParamEvaluator &evaluator)
{
    m_constraints.clear();
    m_rules.clear();
    const QStringList connected = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Two declarations and the value "A;B" make four instantiate() calls but ask for only two
    // rules. Rules are collected even when nothing is connected.
    for (const auto &declaration : *m_declarations) {
        for (const QString &text : connected) {
            const KvResultOrError<KvFitChipLocation> location = KvConstraintTemplate::parseLocation(text);
            if (location.code != 0) {
                qDebug().noquote() << QStringLiteral("Unable to parse constraint location: ") + location.message();
                continue;
            }
            // The value names a signal, and the constraint is made for the block that holds it,
            // hence parent().
            for (auto &constraint : declaration->instantiate(deviceId, location.value().parent().text, evaluator))
                m_constraints.push_back(std::move(constraint));
        }
        if (std::optional<KvConnectionRule> rule = declaration->locationRule(evaluator))
            m_rules.push_back(std::move(*rule));
    }
    return KvError::success();
}

void KvParamConnectionResolver::clearChoiceCache()
{
    m_choiceCache.clear();
}

KvParamChoices KvParamConnectionResolver::buildChoices(personalities::IKvPersonalityDesignContext &context,
                                                       const Targets &targets, bool annotate) const
{
    KvParamChoices choices;
    for (const devicedb::KvSignalTarget &target : targets) {
        KvParamChoiceEntry entry;
        entry.value = target.resource;
        entry.name = target.display;
        const KvResultOrError<KvFitChipLocation> location = KvFitChipLocation::parse(entry.value);
        // A resource that does not parse is still offered, just without aliases and usage. One
        // shown as X with aliases A and B and one connection becomes "X (A, B) [USED]" when
        // annotated and untranslated.
        if (location.code == 0) {
            const KvFitChipLocation block = location.value().parent();
            const QStringList aliases = context.locationAliases(block);
            if (!aliases.isEmpty())
                entry.name += translated(" (%1)").arg(aliases.join(translated(", ")));
            if (annotate)
                entry.name += usageSuffix(context, entry.value, block);
        }
        entry.visibleText = QStringLiteral("true");
        entry.displayText = entry.name;
        entry.visible = true;
        entry.guidance = target.category;
        choices.insert(entry);
    }
    return choices;
}

const KvParamChoices &KvParamConnectionResolver::targetChoices(personalities::IKvPersonalityDesignContext &context,
                                                               const Targets &targets, bool annotate)
{
    // The annotate flag is the whole key: on a hit, the targets and the context are not looked at.
    auto cached = m_choiceCache.find(annotate);
    if (cached == m_choiceCache.end())
        cached = m_choiceCache.emplace(annotate, buildChoices(context, targets, annotate)).first;
    KvParamChoices &choices = cached->second;
    // The rules are applied on each call, as update() may have replaced them since the list was
    // cached. The loop walks a separate list of values, so entries can be replaced meanwhile.
    for (const QString &value : unsupportedValues(choices)) {
        KvParamChoiceEntry entry = *choices.find(value);
        entry.name = entry.displayText;
        entry.visibleText = QStringLiteral("false");
        entry.visible = false;
        choices.replace(entry);
    }
    return choices;
}

KvParamChoices KvParamConnectionResolver::choicesWithValues(personalities::IKvPersonalityDesignContext &context,
                                                            const Targets &targets, bool annotate,
                                                            const QStringList &currentValues)
{
    // A copy, so that the values added below do not enter the cached list.
    KvParamChoices choices = targetChoices(context, targets, annotate);
    for (const QString &value : currentValues) {
        if (choices.contains(value))
            continue;
        KvParamChoiceEntry entry;
        entry.value = value;
        entry.name = context.locationDisplayPath(value);
        entry.displayText = entry.name;
        // Hidden, so the entry gives the current value a readable name without making it a valid
        // choice.
        entry.visibleText = QStringLiteral("false");
        choices.insert(entry);
    }
    return choices;
}

QStringList KvParamConnectionResolver::unsupportedValues(const KvParamChoices &choices) const
{
    QStringList values;
    if (m_preferredOnly()) {
        for (const QString &value : choices.values()) {
            if (choices.find(value)->guidance != KvParamChoiceEntry::PREFERRED)
                values.append(value);
        }
    }
    if (!m_rules.empty()) {
        for (const QString &value : choices.values()) {
            if (isRuledOut(value, m_rules))
                values.append(value);
        }
    }
    return values;
}

KvError KvParamConnectionResolver::checkSupported(const KvParamChoices &choices, const QStringList &currentValues) const
{
    // Only values found among the choices are judged; one that is absent passes here.
    KvParamChoices current;
    for (const QString &value : currentValues) {
        if (const KvParamChoiceEntry *entry = choices.find(value))
            current.insert(*entry);
    }
    const QStringList unsupported = unsupportedValues(current);
    if (unsupported.isEmpty())
        return KvError::success();
    QStringList names;
    for (const QString &value : unsupported)
        names.append(KvParamChoice::choiceDisplayName(value, choices));
    return KvError(-1,
                   translated("The current personality does not support the following connection(s) : %1")
                       .arg(names.join(translated(", "))));
}

bool KvParamConnectionResolver::isRuledOut(const QString &location, const std::vector<KvConnectionRule> &rules)
{
    if (rules.empty())
        return false;
    const auto matches = [&location](const KvConnectionRule &rule) { return rule.pattern.match(location).hasMatch(); };
    // The first rule's action decides for the whole list. With REQUIRE or DENY only the first
    // pattern counts; with ACCEPT one matching pattern is enough, so two ACCEPT rules matching A
    // and B rule out C but not B.
    switch (rules.front().action) {
    case KvConnectionRule::REQUIRE:
        return !matches(rules.front());
    case KvConnectionRule::DENY:
        return matches(rules.front());
    case KvConnectionRule::ACCEPT:
        return std::none_of(rules.begin(), rules.end(), matches);
    default:
        return false;
    }
}

} // namespace orvia::config_toolkit::parameters
