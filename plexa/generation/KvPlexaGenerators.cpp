/*
 * Runs the code and report generators for a configuration and returns the finished texts. Both
 * paths first fill the template values and then process a template resource. Source generation
 * also gathers compile errors on the way, including the case where a table in the C source would
 * be empty. A new generator is made for each call, so nothing is carried over from one
 * configuration to the next.
 */
#include "plexa/generation/KvPlexaGenerators.h"

#include "plexa/generation/KvCodeGenData.h"
#include "plexa/generation/KvCodeGenerator.h"
#include "plexa/generation/KvPdfGenerator.h"
#include "plexa/model/KvConfigManager.h"

#include <QCoreApplication>

#include <memory>

namespace orvia::plexa {

namespace {

// Why the generated source, which keeps its usual text, cannot compile when one of its tables would have no
// elements (C does not allow that), naming what the configuration lacks; empty when every table has elements.
QString uncompilableSourceText(const QString &baseName, const KvCodeGenData &data)
{
    // The tests go from the broadest cause to the narrowest and stop at the first match, so the
    // user is told one thing to add, not several consequences of the same gap.
    if (data.widgetCount == 0)
        return QCoreApplication::translate("KvPlexaGenerators",
                                           "%1.c cannot compile: the configuration has no widgets, so its pin, "
                                           "electrode and widget tables would be C arrays without elements. Add a "
                                           "widget before building the firmware.")
            .arg(baseName);
    // Either count being zero is enough, since electrodes and pins fill separate tables.
    if (data.electrodeCount == 0 || data.pinNames.empty())
        return QCoreApplication::translate("KvPlexaGenerators",
                                           "%1.c cannot compile: its widgets have no electrodes with a pin of their "
                                           "own, so its pin and electrode tables would be C arrays without elements. "
                                           "Give a widget its electrodes before building the firmware.")
            .arg(baseName);
    if (data.sensorCount == 0)
        return QCoreApplication::translate("KvPlexaGenerators",
                                           "%1.c cannot compile: its widgets have no sensors (a Mibo widget senses "
                                           "where its columns cross its rows), so its sensor table would be a C array "
                                           "without elements. Give the Mibo widgets rows before building the "
                                           "firmware.")
            .arg(baseName);
    return QString();
}

} // namespace

// Each of the three output pointers may be null, and the matching result is then skipped. The
// errors replace the previous content of the list.
void KvPlexaGenerators::generateSources(KvConfiguration &configuration, const QString &baseName, QString *headerText,
                                        QString *sourceText, QStringList *compileErrors)
{
    KvCodeGenerator generator(configuration);
    generator.fillValues(baseName);
    // The errors need the generator's data, so they are collected after fillValues and before
    // releaseFillingData.
    if (compileErrors) {
        *compileErrors = generator.compileErrors();
        const QString uncompilable = uncompilableSourceText(baseName, generator.codeGenData());
        // An empty table affects only the .c file, so it is reported only when the source text is
        // asked for. The text is generated all the same.
        if (sourceText && !uncompilable.isEmpty())
            *compileErrors << uncompilable;
    }
    // The templates are processed after this point, so they must rely only on the values already
    // set, not on the data used to fill them.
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
    // The generators keep no state of their own between calls, so one shared object can serve
    // every request.
    KvConfigManager::setGenerators(std::make_shared<KvPlexaGenerators>());
}

} // namespace orvia::plexa
