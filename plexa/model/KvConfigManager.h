#pragma once

#include "base/KvConfigFileManager.h"

#include <memory>

namespace orvia::plexa {

class IKvPlexaGenerators;
class KvConfiguration;

// The Plexa tool's configuration-file manager: the ".kvplexa" names and markers, the file body, the generated
// "kvcfg_plexa" sources and the register-map report.
class KvConfigManager : public config_toolkit::KvConfigFileManager
{
    Q_OBJECT

public:
    KvConfigManager(KvConfiguration *configuration, QObject *parent = nullptr);

    KvConfiguration *plexaConfiguration() const { return m_configuration; }

    // Installs the code and report generators for the whole process; the program does so at start-up.
    static void setGenerators(std::shared_ptr<IKvPlexaGenerators> generators);
    static std::shared_ptr<IKvPlexaGenerators> generators();

    // Throws a runtime error when header or source texts are asked for and no generators are installed.
    void generate(QString *xmlText, QString *headerText, QString *sourceText) override;
    QString appName() const override;
    QString alternateRootElementName() const override;
    QString fileExtension() const override;
    QString generatedFileBaseName() const override;
    QString headerStartMarker() const override;
    QString headerEndMarker() const override;
    void writeXmlBody(QXmlStreamWriter &writer) const override;
    bool writeXmlBodyText(config_toolkit::KvXmlTextWriter &writer) const override;
    // Fails only for a body the model cannot hold (an electrode kind that its widget's sensing mode refuses).
    config_toolkit::KvError readXmlBody(QXmlStreamReader &reader, int major, int minor) override;

    // Prints the register-map report to a landscape A4 PDF; a failure (no generator, a path that cannot be
    // written) is returned, never passed off as success.
    config_toolkit::KvError exportRegisterMapPdf(const QString &path);

private:
    void reportToBuildLog(const QStringList &compileErrors) const;

    KvConfiguration *m_configuration;
};

} // namespace orvia::plexa
