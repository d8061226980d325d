#include "plexa/model/KvConfigManager.h"

#include "plexa/model/IKvPlexaGenerators.h"
#include "plexa/model/KvConfiguration.h"
#include "base/KvSafeFileWriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <stdexcept>

namespace orvia::plexa {

using config_toolkit::KvError;

namespace {

std::shared_ptr<IKvPlexaGenerators> &installedGenerators()
{
    static std::shared_ptr<IKvPlexaGenerators> generators;
    return generators;
}

IKvPlexaGenerators &requiredGenerators()
{
    IKvPlexaGenerators *generators = installedGenerators().get();
    if (!generators)
        throw std::runtime_error(
            QCoreApplication::translate("orvia::plexa::KvConfigManager", "No code generator is installed.")
                .toStdString());
    return *generators;
}

} // namespace

KvConfigManager::KvConfigManager(KvConfiguration *configuration, QObject *parent)
    : KvConfigFileManager(configuration, parent)
    , m_configuration(configuration)
{
}

void KvConfigManager::setGenerators(std::shared_ptr<IKvPlexaGenerators> generators)
{
    installedGenerators() = std::move(generators);
}

std::shared_ptr<IKvPlexaGenerators> KvConfigManager::generators()
{
    return installedGenerators();
}

void KvConfigManager::generate(QString *xmlText, QString *headerText, QString *sourceText)
{
    if (xmlText)
        *xmlText = toXml();
    if (!headerText && !sourceText)
        return;
    QStringList compileErrors;
    requiredGenerators().generateSources(*m_configuration, generatedFileBaseName(), headerText, sourceText,
                                         &compileErrors);
    if (isGenerateMode() && m_buildLogHeld)
        m_heldCompileErrors = compileErrors;
    else if (isGenerateMode())
        reportToBuildLog(compileErrors);
}

void KvConfigManager::giveHeldBuildLog(bool asTheDesignFileStands)
{
    m_buildLogHeld = false;
    std::optional<QStringList> compileErrors = std::exchange(m_heldCompileErrors, std::nullopt);
    if (!compileErrors)
        return;
    if (asTheDesignFileStands && m_configuration->shieldTakesPins()) {
        // The sources were generated for the design as its save would have left it; the account is taken again
        // with every pin where the file holds it.
        m_configuration->setShieldTakesPins(false);
        QString header;
        QString source;
        requiredGenerators().generateSources(*m_configuration, generatedFileBaseName(), &header, &source,
                                             &*compileErrors);
        m_configuration->setShieldTakesPins(true);
    }
    reportToBuildLog(*compileErrors);
}

// A run without a window has no notice list: the warnings and every error that the generated files will stop the
// compiler with go to the error stream, one line each, so that a build log shows them before the compile does.
void KvConfigManager::reportToBuildLog(const QStringList &compileErrors) const
{
    std::vector<config_toolkit::KvNotice> notices;
    m_configuration->collectNotices(notices);
    for (const config_toolkit::KvNotice &notice : notices) {
        if (notice.type == config_toolkit::warningNoticeStyle())
            qWarning().noquote() << tr("Warning: %1").arg(notice.message);
    }
    for (const QString &error : compileErrors)
        qWarning().noquote() << tr("Error: %1").arg(error);
}

QString KvConfigManager::appName() const
{
    return QStringLiteral("Plexa");
}

QString KvConfigManager::alternateRootElementName() const
{
    return QStringLiteral("KvPlexaConfiguration");
}

QString KvConfigManager::fileExtension() const
{
    return QStringLiteral(".kvplexa");
}

QString KvConfigManager::generatedFileBaseName() const
{
    return QStringLiteral("kvcfg_plexa");
}

QString KvConfigManager::headerStartMarker() const
{
    return QStringLiteral("PLEXA_CONFIG_START");
}

QString KvConfigManager::headerEndMarker() const
{
    return QStringLiteral("PLEXA_CONFIG_END");
}

void KvConfigManager::writeXmlBody(QXmlStreamWriter &writer) const
{
    m_configuration->writeXml(writer);
}

bool KvConfigManager::writeXmlBodyText(config_toolkit::KvXmlTextWriter &writer) const
{
    m_configuration->writeXml(writer);
    return true;
}

KvError KvConfigManager::readXmlBody(QXmlStreamReader &reader, int, int)
{
    return m_configuration->readXml(reader);
}

config_toolkit::KvError KvConfigManager::exportRegisterMapPdf(const QString &path)
{
    IKvPlexaGenerators *generators = installedGenerators().get();
    if (!generators)
        return config_toolkit::KvError(1, tr("No report generator is installed; the register map is not exported."));
    const QString html = generators->registerMapHtml(*m_configuration, generatedFileBaseName());
    QTextDocument document;
    // Names are copied from the report into code: no shaping, so that "fi" and the like are never drawn as one
    // ligature glyph, which a copy would bring along as a ligature character.
    QFont font = document.defaultFont();
    font.setStyleStrategy(QFont::PreferNoShaping);
    document.setDefaultFont(font);
    document.setHtml(html);

    // The PDF writer cannot tell whether its file was written: the report is printed into memory and saved
    // with a checked write, so that a path that cannot be written is reported.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15));
        writer.setPageOrientation(QPageLayout::Landscape);
        document.print(&writer);
    }
    const auto written = config_toolkit::KvSafeFileWriter::write(path, pdf.data());
    if (!written.isSuccess())
        return config_toolkit::KvError(
            1, tr("Cannot write the register map to %1: %2").arg(QDir::toNativeSeparators(path), written.reason));
    return config_toolkit::KvError::success();
}

} // namespace orvia::plexa

#include "moc_KvConfigManager.cpp"
