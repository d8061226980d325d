/*
 * Supplies the values for the report template. The tuner context is built once in the constructor,
 * and fillValues turns it into table rows with a temporary writer and stores them beside the user,
 * version and configuration id.
 */
#include "plexa/generation/KvPdfGenerator.h"

#include "plexa/generation/KvDefineWriter.h"
#include "plexa/generation/KvTunerContext.h"
#include "plexa/model/KvConfiguration.h"

namespace orvia::plexa {

KvPdfGenerator::KvPdfGenerator(const KvConfiguration &configuration)
    : m_configuration(&configuration)
    , m_tunerContext(std::make_unique<KvTunerContext>(&configuration))
{
}

KvPdfGenerator::~KvPdfGenerator() = default;

void KvPdfGenerator::fillValues(const QString &baseName)
{
    KvTemplateProcessor::fillValues(baseName);
    // The report is HTML: the user name comes from the environment and may hold markup characters.
    setValue("USER", userName().toHtmlEscaped());
    setValue("VERSION",
             QStringLiteral("%1.%2").arg(QString::number(m_configuration->majorVersion()),
                                         QString::number(m_configuration->minorVersion())));
    // Padded with zeros to four hexadecimal digits: 42 becomes "0x002a".
    setValue("CONFIG_ID", QStringLiteral("0x%1").arg(m_configuration->configId(), 4, 16, QLatin1Char('0')));
    KvDefineWriter writer(1000);
    // The empty prefix makes the tuner context the root of the register names in the table.
    m_tunerContext->writeHtmlRows(writer, QString());
    setValue("TUNER_CONTEXT", writer.text());
}

} // namespace orvia::plexa
