#include "plexa/design/KvDesignManagerLink.h"

#include "plexa/design/KvDesignManager.h"
#include "base/KvApplicationLocation.h"
#include "base/KvCommandLineParser.h"
#include "base/KvNoticeType.h"
#include "base/KvUserPrompts.h"
#include "toolkit/designfile/KvDesignFileUserPrompts.h"
#include "toolkit/designfile/KvDesignOpenAhead.h"

#include <QDebug>
#include <QFileInfo>
#include <QSet>
#include <QTextDocumentFragment>

namespace orvia::plexa {

namespace {

QFileInfo designFile(const QDir &baseDirectory, const QString &path)
{
    return QFileInfo(baseDirectory.absoluteFilePath(path));
}

} // namespace

KvDesignManagerLink::KvDesignManagerLink(KvDesignManager *manager, const QDir &baseDirectory)
    : QObject(manager)
    , m_manager(manager)
    , m_baseDirectory(baseDirectory)
{
    connect(manager, &config_toolkit::KvDesignFileManager::codeGenerationFailed, this,
            &KvDesignManagerLink::onCodeGenerationFailed);
}

KvDesignManagerLink::~KvDesignManagerLink() = default;

tool::IKvDesignLink::Factory KvDesignManagerLink::factory(const QDir &baseDirectory, PromptsMaker makePrompts,
                                                          config_toolkit::KvDesignOpenAhead *openAhead)
{
    return [baseDirectory, makePrompts,
            openAhead](KvConfiguration *configuration, const QString &library, const QString &tools,
                       const std::optional<config_toolkit::KvExpectedDeviceMpns> &expectedDevices,
                       QObject *parent) -> tool::IKvDesignLink * {
        auto *prompts = makePrompts ? makePrompts() : new config_toolkit::KvDesignFileUserPrompts();
        auto *manager = new KvDesignManager(configuration, library, tools, expectedDevices, parent, prompts);
        manager->setOpenAhead(openAhead);
        return new KvDesignManagerLink(manager, baseDirectory);
    };
}

std::unique_ptr<config_toolkit::KvDesignOpenAhead>
KvDesignManagerLink::openAhead(const QDir &baseDirectory, const config_toolkit::KvCommandLineParser &parser)
{
    if (!parser.isSet(parser.designOption))
        return nullptr;
    const QFileInfo file = designFile(baseDirectory, parser.value(parser.designOption));
    if (!file.isFile())
        return nullptr;
    return config_toolkit::KvDesignFileManager::openAhead(parser.pathValue(parser.libraryOption),
                                                          parser.pathValue(parser.toolsOption), file.absoluteFilePath(),
                                                          parser.checkDeviceOptions().has_value());
}

bool KvDesignManagerLink::openFile(const QString &path)
{
    m_openFailure.clear();
    const QFileInfo file = designFile(m_baseDirectory, path);
    const QString shownPath = file.absoluteFilePath();
    // The tool works on the touch block of an existing board design, which a new design does not have: a path
    // that names no file is reported, and no design is created in its place.
    if (!file.isFile()) {
        // As with any open, the design open before is closed first.
        m_manager->requestClose(true);
        m_openFailure = file.exists() ? tr("The design file '%1' is not a file.").arg(shownPath)
                                      : tr("The design file '%1' does not exist.").arg(shownPath);
        // A run without the window says it in its own summary.
        if (!config_toolkit::KvUserPrompts::isHeadless())
            m_manager->designPrompts()->showError(m_openFailure, tr("No design is open."), QString());
        return false;
    }
    const bool opened = m_manager->openFile(file.absoluteFilePath()) && m_manager->isFileOpen();
    if (opened && m_manager->loadFailure().isEmpty())
        return true;
    if (!m_manager->loadFailure().isEmpty())
        m_openFailure = unusableDesign(shownPath, m_manager->loadFailure());
    else
        m_openFailure = tr("The design file '%1' could not be opened.").arg(shownPath);
    return opened;
}

QString KvDesignManagerLink::fileName() const
{
    return m_manager->fileName();
}

bool KvDesignManagerLink::isFileModified()
{
    return m_manager->isFileModified() || m_manager->hasUnsavedPins();
}

bool KvDesignManagerLink::hasUnsavedPins() const
{
    return m_manager->hasUnsavedPins();
}

bool KvDesignManagerLink::requestClose(bool withCancel)
{
    return m_manager->requestClose(withCancel);
}

bool KvDesignManagerLink::saveDesign()
{
    m_generationFailure.clear();
    const QString designPath = m_manager->fileName();
    const bool saved = m_manager->saveDesign();
    // A design whose touch block could not be read back after the save is one the tool cannot use any more.
    if (!saved && !designPath.isEmpty() && !m_manager->loadFailure().isEmpty())
        m_openFailure = unusableDesign(designPath, m_manager->loadFailure());
    // A failed generation lists its errors in its own account.
    if (saved && m_generationFailure.isEmpty() && config_toolkit::KvUserPrompts::isHeadless())
        reportGenerationNoticesToBuildLog();
    return saved;
}

// The design's root-cause errors and warnings are "#error" and "#warning" lines of the generated notices header,
// which stop a firmware compile that treats warnings as errors: a run without the window has no notice list, so the
// build log gets each one, in the header's words, before the compile does.
void KvDesignManagerLink::reportGenerationNoticesToBuildLog() const
{
    for (const config::ipc::KvNotice &notice : m_manager->generationNotices()) {
        if (!notice.isRootCause)
            continue;
        const QString text = tr("%1 (%2)").arg(QString::fromStdString(notice.message),
                                               QString::fromStdString(notice.ownerPathDisplay));
        if (notice.severity == config::ipc::KvNoticeSeverity::ERROR)
            qWarning().noquote() << tr("Error: %1").arg(text);
        else if (notice.severity == config::ipc::KvNoticeSeverity::WARNING)
            qWarning().noquote() << tr("Warning: %1").arg(text);
    }
}

QString KvDesignManagerLink::unusableDesign(const QString &path, const QString &reason)
{
    return tr("The design file '%1' cannot be used: %2").arg(path, reason);
}

std::vector<config_toolkit::KvNotice> KvDesignManagerLink::designNotices() const
{
    std::vector<config_toolkit::KvNotice> notices = m_manager->designNotices();
    // A design that was given but could not be used (a cancelled device choice, a design without the touch block)
    // leaves the Pins tab without pins: the Notice List says why and what to do.
    if (!m_openFailure.isEmpty())
        notices.emplace_back(config_toolkit::errorNoticeType(),
                             std::make_shared<config_toolkit::KvApplicationLocation>(), m_openFailure);
    return notices;
}

// The generation's errors are told in full: the manager's message, every root-cause error notice itself (a run
// without the window has no notice list to point at, and in the window the box lists what the list shows), then
// the service's account of what failed.
void KvDesignManagerLink::onCodeGenerationFailed(const QString &message, const QString &, const QString &details)
{
    QStringList parts { QTextDocumentFragment::fromHtml(message).toPlainText().trimmed() };
    // The service's account often lists the design's errors itself, one to a line: a notice found as a line is in
    // the account without a search through the whole text, which would cost a search per notice on a large design.
    QSet<QString> accountLines;
    for (const QString &line : details.split(QLatin1Char('\n')))
        accountLines.insert(line.trimmed());
    for (const config::ipc::KvNotice &notice : m_manager->generationNotices()) {
        if (notice.severity != config::ipc::KvNoticeSeverity::ERROR || !notice.isRootCause)
            continue;
        const QString text = QString::fromStdString(notice.message);
        if (!accountLines.contains(text) && !details.contains(text))
            parts << text;
    }
    parts << details.trimmed();
    parts.removeAll(QString());
    m_generationFailure = parts.join(QLatin1Char('\n'));
}

} // namespace orvia::plexa

#include "moc_KvDesignManagerLink.cpp"
