#include "plexa/design/KvDesignManagerLink.h"

#include "plexa/design/KvDesignManager.h"
#include "shell/KvApplicationLocation.h"
#include "shell/KvNoticeType.h"
#include "toolkit/designfile/KvDesignFileUserPrompts.h"

#include <QFileInfo>
#include <QTextDocumentFragment>

namespace orvia::plexa {

KvDesignManagerLink::KvDesignManagerLink(KvDesignManager *manager, const QDir &baseDirectory)
    : QObject(manager)
    , m_manager(manager)
    , m_baseDirectory(baseDirectory)
{
    connect(manager, &config_toolkit::KvDesignFileManager::codeGenerationFailed, this,
            &KvDesignManagerLink::onCodeGenerationFailed);
}

KvDesignManagerLink::~KvDesignManagerLink() = default;

tool::IKvDesignLink::Factory KvDesignManagerLink::factory(const QDir &baseDirectory)
{
    return [baseDirectory](KvConfiguration *configuration, const QString &library, const QString &tools,
                           const std::optional<config_toolkit::KvExpectedDeviceMpns> &expectedDevices,
                           QObject *parent) -> tool::IKvDesignLink * {
        auto *manager = new KvDesignManager(configuration, library, tools, expectedDevices, parent,
                                            new config_toolkit::KvDesignFileUserPrompts());
        return new KvDesignManagerLink(manager, baseDirectory);
    };
}

bool KvDesignManagerLink::openFile(const QString &path)
{
    m_openFailure.clear();
    const QFileInfo file(m_baseDirectory.absoluteFilePath(path));
    const bool existed = file.isFile();
    const bool opened = m_manager->openFile(file.absoluteFilePath()) && m_manager->isFileOpen();
    if (opened && m_manager->loadFailure().isEmpty())
        return true;
    const QString shownPath = file.absoluteFilePath();
    if (!existed && file.exists())
        m_openFailure = tr("The design file '%1' is not a file.").arg(shownPath);
    else if (!existed)
        m_openFailure = tr("The design file '%1' does not exist.").arg(shownPath);
    else if (!m_manager->loadFailure().isEmpty())
        m_openFailure = tr("The design file '%1' cannot be used: %2").arg(shownPath, m_manager->loadFailure());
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

bool KvDesignManagerLink::requestClose(bool withCancel)
{
    return m_manager->requestClose(withCancel);
}

bool KvDesignManagerLink::saveDesign()
{
    m_generationFailure.clear();
    return m_manager->saveDesign();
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

void KvDesignManagerLink::onCodeGenerationFailed(const QString &message, const QString &info, const QString &details)
{
    QStringList parts;
    for (const QString &part : { message, info, details }) {
        const QString plain = QTextDocumentFragment::fromHtml(part).toPlainText().trimmed();
        if (!plain.isEmpty())
            parts << plain;
    }
    m_generationFailure = parts.join(QLatin1Char('\n'));
}

} // namespace orvia::plexa
