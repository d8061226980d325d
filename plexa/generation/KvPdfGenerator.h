#pragma once

#include "plexa/generation/KvTemplateProcessor.h"

#include <memory>

namespace orvia::plexa {

class KvConfiguration;
class KvTunerContext;

// Fills the values of the register-map report of one configuration: version, configuration id and one table
// row per register of the tuner structure. It only reads the configuration.
class KvPdfGenerator : public common::KvTemplateProcessor
{
public:
    explicit KvPdfGenerator(const KvConfiguration &configuration);
    ~KvPdfGenerator();

    void fillValues(const QString &baseName) override;

    const KvTunerContext &tunerContext() const { return *m_tunerContext; }

private:
    const KvConfiguration *m_configuration;
    std::unique_ptr<KvTunerContext> m_tunerContext;
};

} // namespace orvia::plexa
