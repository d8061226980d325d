#pragma once

#include "toolkit/codegen/IKvCodeGenerator.h"

#include <unordered_map>

namespace orvia::config_toolkit::personalities {

class IKvPersonalityEvaluator;

// The personality code generator of one device, over the device's personality evaluator (not owned). A
// personality's preview is composed once and served from the cache until the evaluator reports the personality
// changed or the whole evaluation dropped; the cache is keyed by the personality alone, so a later call with
// other aliases or another base name gets the cached text.
class KvCodeGenerator : public IKvCodeGenerator
{
    Q_OBJECT

public:
    explicit KvCodeGenerator(IKvPersonalityEvaluator *evaluator);
    ~KvCodeGenerator() override;

    KvResultOrError<QString> preview(const QStringList &aliases, const KvPersonality *personality,
                                     const QString &baseName) override;
    // One record per personality in list order, each with the "<instance>_ENABLED" define in front of its
    // defines; nothing is evaluated here, so nothing fails.
    void appendFirmware(std::vector<config_hw::codegen::KvFirmwareRecord> &records,
                        const std::vector<const KvPersonality *> &personalities) override;
    // The evaluated tool items of the personalities in list order; on failure what was appended stays.
    KvError collectTools(std::vector<config_hw::codegen::KvToolInvocation> &invocations,
                         const std::vector<const KvPersonality *> &personalities) override;

public slots:
    void reset() override;
    void resetPersonality(const orvia::config_toolkit::personalities::KvPersonality *personality) override;

private:
    config_hw::codegen::KvFirmwareRecord firmwareRecord(const KvPersonality *personality);

    IKvPersonalityEvaluator *m_evaluator;
    std::unordered_map<const KvPersonality *, KvResultOrError<QString>> m_previews;
};

} // namespace orvia::config_toolkit::personalities
