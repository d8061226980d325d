#include "plexa/generation/KvPlexaGenerators.h"

#include "plexa/generation/KvCodeGenerator.h"
#include "plexa/generation/KvPdfGenerator.h"
#include "plexa/model/KvConfigManager.h"

#include <memory>

namespace orvia::plexa {

void KvPlexaGenerators::generateSources(KvConfiguration &configuration, const QString &baseName, QString *headerText,
                                        QString *sourceText, QStringList *compileErrors)
{
    KvCodeGenerator generator(configuration);
    generator.fillValues(baseName);
    generator.releaseFillingData();
    if (headerText)
        *headerText = generator.processFile(QStringLiteral(":templates/kvcfg_plexa.h"));
    if (sourceText)
        *sourceText = generator.processFile(QStringLiteral(":templates/kvcfg_plexa.c"));
    if (compileErrors)
        *compileErrors = generator.compileErrors();
}

QString KvPlexaGenerators::registerMapHtml(KvConfiguration &configuration, const QString &baseName)
{
    KvPdfGenerator generator(configuration);
    generator.fillValues(baseName);
    return generator.processFile(QStringLiteral(":/templates/kvpdf_plexa.html"));
}

void KvPlexaGenerators::install()
{
    KvConfigManager::setGenerators(std::make_shared<KvPlexaGenerators>());
}

} // namespace orvia::plexa
