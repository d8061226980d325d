#pragma once

#include "plexa/generation/KvTemplateProcessor.h"

namespace orvia::plexa {

class KvConfiguration;

// Fills the values of the register-map report of one configuration; it only reads it.
class KvPdfGenerator : public common::KvTemplateProcessor
{
public:
    explicit KvPdfGenerator(KvConfiguration &configuration);

    void fillValues(const QString &baseName) override;

private:
    KvConfiguration &m_configuration;
};

} // namespace orvia::plexa
