#include "plexa/generation/KvCodeGenerator.h"

#include "plexa/model/KvConfiguration.h"

namespace orvia::plexa {

KvCodeGenerator::KvCodeGenerator(KvConfiguration &configuration)
    : m_configuration(configuration)
{
}

void KvCodeGenerator::fillValues(const QString &baseName)
{
    KvTemplateProcessor::fillValues(baseName);
    setValue("VERSION",
             QStringLiteral("%1.%2").arg(m_configuration.majorVersion()).arg(m_configuration.minorVersion()));
    setValue("CONFIG_ID", QString::number(m_configuration.configId()));
}

} // namespace orvia::plexa
