/*
 * Turns a device's personalities into firmware records, tool invocations and preview text, taking
 * contexts and aliases from the personality evaluator. Records and tool items are built afresh on
 * each call through one shared helper, while a preview is composed once and kept in a map. Two
 * evaluator signals keep that map honest: one drops a single entry, the other drops them all.
 */
#include "toolkit/codegen/KvCodeGenerator.h"

#include "toolkit/codegen/IKvCodeGenDevice.h"
#include "toolkit/codegen/KvFirmwareRuns.h"
#include "toolkit/personalities/IKvPersonalityEvaluator.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

namespace orvia::config_toolkit::personalities {

using config_hw::codegen::KvFirmwareRecord;
using config_hw::codegen::KvToolInvocation;

KvCodeGenerator::KvCodeGenerator(IKvPersonalityEvaluator *evaluator)
    : m_evaluator(evaluator)
{
    connect(m_evaluator, &IKvPersonalityEvaluator::personalityChanged, this, &IKvCodeGenerator::resetPersonality);
    connect(m_evaluator, &IKvPersonalityEvaluator::markedDirty, this, &IKvCodeGenerator::reset);
}

KvCodeGenerator::~KvCodeGenerator() = default;

KvFirmwareRecord KvCodeGenerator::firmwareRecord(const KvPersonality *personality)
{
    KvFirmwareRecord record;
    record.context = m_evaluator->contextChain(personality, false);
    record.aliases = m_evaluator->aliases(personality->location().text);
    // A personality without template data keeps default items, so it still yields a record with
    // its context and aliases.
    if (const KvPersonalityTemplateInfo *info = personality->templateData())
        record.items = info->firmware();
    return record;
}

void KvCodeGenerator::appendFirmware(std::vector<KvFirmwareRecord> &records,
                                     const std::vector<const KvPersonality *> &personalities)
{
    for (const KvPersonality *personality : personalities) {
        KvFirmwareRecord record = firmwareRecord(personality);
        // The define goes in front of this record's own list: A, B becomes the enabled define, A,
        // B. The tool path builds its records without it.
        record.items.defines.insert(record.items.defines.begin(), config_hw::codegen::enabledDefine());
        records.push_back(std::move(record));
    }
}

KvError KvCodeGenerator::collectTools(std::vector<KvToolInvocation> &invocations,
                                      const std::vector<const KvPersonality *> &personalities)
{
    std::vector<KvFirmwareRecord> records;
    for (const KvPersonality *personality : personalities)
        records.push_back(firmwareRecord(personality));
    return config_hw::codegen::collectFirmwareTools(records, invocations);
}

KvResultOrError<QString> KvCodeGenerator::preview(const QStringList &aliases, const KvPersonality *personality,
                                                  const QString &baseName)
{
    // The design's evaluation must be current before a cached text is trusted; its notices are not wanted here.
    m_evaluator->evaluateAll();
    // The lookup has to follow the evaluation: a reset signalled during it erases entries, which
    // would leave an iterator found earlier dangling.
    const auto cached = m_previews.find(personality);
    if (cached != m_previews.end())
        return cached->second;

    expressions::IKvExprContext *context = m_evaluator->contextChain(personality, false);
    const KvPersonalityFirmware none;
    const KvPersonalityTemplateInfo *info = personality->templateData();
    KvResultOrError<QString> result
        = config_hw::codegen::personalityPreview(info ? info->firmware() : none, aliases, *context, baseName);
    // A failed result is cached like a good one, so the same error comes back until a reset drops
    // the entry.
    return m_previews.emplace(personality, std::move(result)).first->second;
}

void KvCodeGenerator::reset()
{
    m_previews.clear();
}

void KvCodeGenerator::resetPersonality(const KvPersonality *personality)
{
    m_previews.erase(personality);
}

} // namespace orvia::config_toolkit::personalities

#include "moc_KvCodeGenerator.cpp"
