#pragma once

#include "plexa/model/IKvPlexaGenerators.h"

namespace orvia::plexa {

// The code and report generators behind the configuration-file manager.
class KvPlexaGenerators : public IKvPlexaGenerators
{
public:
    void generateSources(KvConfiguration &configuration, const QString &baseName, QString *headerText,
                         QString *sourceText, QStringList *compileErrors) override;
    QString registerMapHtml(KvConfiguration &configuration, const QString &baseName) override;

    // Installs the generators for the whole process (KvConfigManager::setGenerators).
    static void install();
};

} // namespace orvia::plexa
