#include "base/KvGenerateRun.h"

#include "base/KvCommandLineParser.h"
#include "base/KvConfigFileManager.h"
#include "base/KvConfigurationBase.h"
#include "base/KvUserPrompts.h"

#include <QDebug>
#include <QFile>
#include <QGuiApplication>

namespace orvia::config_toolkit {

namespace {

void tellCritical(const QString &title, const QString &text)
{
    KvUserPrompts::current().tell(KvUserPrompts::Severity::Critical, title, text);
}

} // namespace

KvGenerateRun::KvGenerateRun(KvConfigFileManager &manager)
    : m_manager(manager)
{
}

int KvGenerateRun::run(const KvCommandLineParser &parser)
{
    // No window, and nothing here touches the configuration between its load and its save.
    if (!start(parser, true))
        return 1;
    return finish();
}

bool KvGenerateRun::start(const KvCommandLineParser &parser, bool generationOnly)
{
    m_manager.setGenerateMode(true);
    m_manager.setGenerationOnly(generationOnly);
    // Nobody answers a dialog on the headless road: messages go to the error stream, questions are answered No.
    KvUserPrompts::setHeadless(true);
    return load(parser);
}

bool KvGenerateRun::load(const KvCommandLineParser &parser)
{
    if (parser.isSet(parser.outputDirOption))
        m_manager.setOutputDirectory(parser.value(parser.outputDirOption));

    if (parser.isSet(parser.configOption)) {
        m_manager.setCommandLineConfig(true);
        const QString path = parser.pathValue(parser.configOption);
        if (KvConfigFileManager::isObsoleteHeader(path)) {
            tellCritical(QGuiApplication::applicationDisplayName(), m_manager.obsoleteHeaderRefusal());
            return false;
        }
        if (openFile(path).isFailure())
            m_manager.resetConfiguration();
        return true;
    }

    // A file that cannot be read leaves an untitled configuration, never one bound to that file.
    if (openFile(parser.existingPositionalFile()).isFailure())
        m_manager.newDefaultConfiguration();
    return true;
}

KvError KvGenerateRun::openFile(const QString &path)
{
    if (path.isEmpty())
        return KvError(QString());
    return m_manager.openFile(KvConfigFileManager::canonicalPath(path));
}

// The configuration is marked saved only once the files are written, and what is saved beside it, as the window's
// Save does.
KvError KvGenerateRun::save(const std::function<bool()> &saveBeside)
{
    const KvError saved = m_manager.save();
    if (saved.isFailure())
        return saved;
    if (saveBeside && !saveBeside())
        return KvError(QString());
    m_manager.configuration()->setModified(false);
    return saved;
}

int KvGenerateRun::finish(const std::function<bool()> &saveBeside)
{
    const QString title = QGuiApplication::applicationDisplayName();
    if (!m_manager.hasFilePath()) {
        tellCritical(title, tr("Error: configuration file path is not set. Use the --config argument to set the "
                               "configuration file."));
        return 1;
    }
    if (!QFile::exists(m_manager.openedFilePath()) && !m_manager.isMigrated()) {
        qInfo().noquote() << tr("The configuration file '%1' does not exist. Skipped code generation.")
                                 .arg(m_manager.filePath());
        return 0;
    }
    // Sources generated from defaults would silently replace the ones of the configuration that failed to load.
    const KvError loaded = m_manager.loadError();
    if (loaded.isFailure()) {
        tellCritical(title, tr("Failed to open the configuration.\n") + loaded.message());
        return 1;
    }
    const KvError saved = save(saveBeside);
    if (saved.isFailure()) {
        // A failure without a message has been told already (a design that could not be saved says why itself).
        if (!saved.message().isEmpty())
            tellCritical(title, tr("Failed to save the configuration.\n") + saved.message());
        return 1;
    }
    return 0;
}

} // namespace orvia::config_toolkit
