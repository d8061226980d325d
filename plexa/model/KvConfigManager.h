#pragma once

#include "base/KvConfigFileManager.h"

#include <QStringList>

#include <memory>
#include <optional>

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

    // A run that saves a design after the configuration gives its build-log account (see generate) once it knows
    // whether the design was saved: held, the account of a generation waits for giveHeldBuildLog.
    void holdBuildLog() { m_buildLogHeld = true; }
    // Gives the held account, if any, and holds no more: the one of the last generation, or, where the design was
    // not saved, the one of the design as its file stands, which no shield's pin was taken for yet: a sensor row on
    // a shield's pin has that pin there.
    void giveHeldBuildLog(bool asTheDesignFileStands);

    // Prints the register-map report to a landscape A4 PDF; a failure (no generator, a path that cannot be
    // written) is returned, never passed off as success.
    config_toolkit::KvError exportRegisterMapPdf(const QString &path);

private:
    void reportToBuildLog(const QStringList &compileErrors) const;

    KvConfiguration *m_configuration;
    bool m_buildLogHeld = false;
    std::optional<QStringList> m_heldCompileErrors;
};

} // namespace orvia::plexa
