#pragma once

#include "plexa/generation/KvTemplateProcessor.h"

namespace orvia::plexa {

class KvConfiguration;

// Fills the values of the generated "kvcfg_plexa" header and source from one configuration; it only reads it.
class KvCodeGenerator : public common::KvTemplateProcessor
{
public:
    explicit KvCodeGenerator(KvConfiguration &configuration);

    void fillValues(const QString &baseName) override;

private:
    KvConfiguration &m_configuration;
};

} // namespace orvia::plexa
