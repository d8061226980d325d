#include "app/KvDesignGenerateRun.h"

#include "plexa/design/KvDesignManager.h"
#include "plexa/design/KvDesignManagerLink.h"
#include "plexa/model/KvConfigManager.h"
#include "base/KvCommandLineParser.h"
#include "base/KvGenerateRun.h"
#include "base/KvUserPrompts.h"

#include <QGuiApplication>

namespace orvia::plexa {

namespace {

// Tells why the run failed under the application's name: on the error stream in the headless run.
void tellFailure(const QString &failure)
{
    config_toolkit::KvUserPrompts::current().tell(config_toolkit::KvUserPrompts::Severity::Critical,
                                                  QGuiApplication::applicationDisplayName(), failure);
}

} // namespace

KvDesignGenerateRun::KvDesignGenerateRun(KvConfiguration &configuration, KvConfigManager &manager,
                                         tool::IKvDesignLink::Factory factory)
    : m_configuration(configuration)
    , m_manager(manager)
    , m_factory(std::move(factory))
{
}

QString KvDesignGenerateRun::designNotOpenFailure(const KvDesignManagerLink &link)
{
    if (!link.fileName().isEmpty() && link.openFailure().isEmpty())
        return QString();
    return tr("Error: the design is not open; nothing was generated.\n%1").arg(link.openFailure());
}

int KvDesignGenerateRun::run(const config_toolkit::KvCommandLineParser &parser)
{
    config_toolkit::KvGenerateRun generate(m_manager);
    // The design writes its pins into the configuration after the load: the configuration is not only generated.
    if (!generate.start(parser, false))
        return 1;
    tool::IKvDesignLink *const designLink
        = m_factory(&m_configuration, parser.pathValue(parser.libraryOption), parser.pathValue(parser.toolsOption),
                    parser.checkDeviceOptions(), &m_designOwner);
    auto *const link = dynamic_cast<KvDesignManagerLink *>(designLink);
    if (!link)
        return 1;
    // As the application quits, the design is closed and its lock released, as the window closes it.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &m_designOwner, [link] {
        QCoreApplication::instance()->setProperty("isClosing", true);
        link->requestClose(true);
    });
    // Nothing undoes a step of this run: its steps read nothing of the design to give it back.
    link->manager()->setUndoCanFollow(false);
    link->openFile(m_manager.designFilePath(parser));
    if (const QString failure = designNotOpenFailure(*link); !failure.isEmpty()) {
        tellFailure(failure);
        return 1;
    }
    // The account of the configuration's rows says where their pins are once the design's save is known: a design
    // that was not saved keeps the pins its file holds, none of them given to a shield. A run that stops before the
    // design's save (the configuration's files could not be written) leaves the file as it stands too.
    m_manager.holdBuildLog();
    bool designSaved = false;
    const int exitCode = generate.finish([this, link, &designSaved] {
        designSaved = link->saveDesign();
        m_manager.giveHeldBuildLog(!designSaved);
        return designSaved;
    });
    m_manager.giveHeldBuildLog(!designSaved);
    // The failure opens with the save's own words, that the design was saved but its code was not generated, and
    // says what failed once, with what the generation changed.
    if (const QString failure = link->generationFailure(); !failure.isEmpty()) {
        tellFailure(failure);
        return 1;
    }
    return exitCode;
}

} // namespace orvia::plexa
