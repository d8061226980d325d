#pragma once

#include <QString>
#include <QStringList>

namespace orvia::plexa {

class KvConfiguration;

// What the configuration-file manager needs of the code and report generators, which sit above the model:
// the program installs the implementation at start-up (KvConfigManager::setGenerators).
class IKvPlexaGenerators
{
public:
    virtual ~IKvPlexaGenerators() = default;

    // Expands the header and the source template over the configuration with one generator, so that both
    // carry the same values; a null output is not generated. `compileErrors`, when given, receives why every compile
    // of the texts stops: the messages of their "#error" lines, and a source text that no C compiler accepts.
    virtual void generateSources(KvConfiguration &configuration, const QString &baseName, QString *headerText,
                                 QString *sourceText, QStringList *compileErrors)
        = 0;
    // The register-map report of the configuration as HTML.
    virtual QString registerMapHtml(KvConfiguration &configuration, const QString &baseName) = 0;
};

} // namespace orvia::plexa
