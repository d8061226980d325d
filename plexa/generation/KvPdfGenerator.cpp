#include "plexa/generation/KvPdfGenerator.h"

#include "plexa/model/KvConfiguration.h"

#include <QCoreApplication>

namespace orvia::plexa {

KvPdfGenerator::KvPdfGenerator(KvConfiguration &configuration)
    : m_configuration(configuration)
{
}

void KvPdfGenerator::fillValues(const QString &baseName)
{
    KvTemplateProcessor::fillValues(baseName);
    setValue("VERSION", QCoreApplication::applicationVersion());
    setValue("CONFIG_ID", QStringLiteral("0x%1").arg(m_configuration.configId(), 4, 16, QLatin1Char('0')));
    setValue("REGISTER_MAP", QString());
}

} // namespace orvia::plexa
