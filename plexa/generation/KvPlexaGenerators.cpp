#include "plexa/generation/KvPlexaGenerators.h"

#include "plexa/generation/KvCodeGenData.h"
#include "plexa/generation/KvCodeGenerator.h"
#include "plexa/generation/KvPdfGenerator.h"
#include "plexa/model/KvConfigManager.h"

#include <QCoreApplication>

#include <memory>

namespace orvia::plexa {

namespace {

// A configuration without a pin, an electrode or a widget gives tables of no elements, which C does not allow.
bool hasEmptyTable(const KvCodeGenData &data)
{
    return data.pinNames.empty() || data.electrodeCount == 0 || data.widgetCount == 0;
}

// The generated source keeps its usual text, which no C compiler accepts for an empty configuration.
QString uncompilableSourceText(const QString &baseName)
{
    return QCoreApplication::translate("KvPlexaGenerators",
                                       "%1.c cannot compile: the configuration has no widgets, so its pin, electrode "
                                       "and widget tables would be C arrays without elements. Add a widget before "
                                       "building the firmware.")
        .arg(baseName);
}

} // namespace

void KvPlexaGenerators::generateSources(KvConfiguration &configuration, const QString &baseName, QString *headerText,
                                        QString *sourceText, QStringList *compileErrors)
{
    KvCodeGenerator generator(configuration);
    generator.fillValues(baseName);
    if (compileErrors) {
        *compileErrors = generator.compileErrors();
        if (sourceText && hasEmptyTable(generator.codeGenData()))
            *compileErrors << uncompilableSourceText(baseName);
    }
    generator.releaseFillingData();
    if (headerText)
        *headerText = generator.processFile(QStringLiteral(":templates/kvcfg_plexa.h"));
    if (sourceText)
        *sourceText = generator.processFile(QStringLiteral(":templates/kvcfg_plexa.c"));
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
