#include "app/KvApplication.h"
#include "app/KvDesignGenerateRun.h"
#include "app/KvStartup.h"
#include "plexa/design/KvDesignManagerLink.h"
#include "plexa/generation/KvPlexaGenerators.h"
#include "plexa/model/KvConfigManager.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/ui/KvMainWindow.h"
#include "resources/KvResources.h"
#include "base/KvCommandLineParser.h"
#include "base/KvConfigFileManager.h"
#include "base/KvDisplayProbe.h"
#include "base/KvGenerateRun.h"
#include "base/KvOutOfMemory.h"
#include "base/KvPlatformStartGuard.h"
#include "base/KvQtArguments.h"
#include "base/KvRunLimits.h"
#include "base/KvUserPrompts.h"
#include "shell/KvUserMessages.h"
#include "toolkit/codegen/KvGeneratedFileUtils.h"
#include "toolkit/designfile/KvDesignOpenAhead.h"
#include "toolkit/devicedb/KvXmlSchema.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QSettings>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <vector>

using namespace orvia;
using namespace orvia::config_toolkit;

namespace {

const char programName[] = "plexa-configurator";

// The platforms tried, in turn, by a run that names none while the desktop names a display: the desktop's own, then
// the offscreen one, so that a display that refuses (a DISPLAY left from an ended session) does not stop the
// application as it starts.
const char displayOrOffscreen[] = "xcb;offscreen";

// The address space the libraries a run sets up take at least; none for a run that loads neither the window's
// libraries nor a design nor a configuration.
std::size_t librariesRoom(const QStringList &arguments, KvGenerateRoad road)
{
    if (road == KvGenerateRoad::WithDesign)
        return designReadingRoom;
    if (road == KvGenerateRoad::Windowless)
        return configurationModelRoom;
    if (displayNeed(arguments) == KvDisplayNeed::Window)
        return windowLibrariesRoom;
    return 0;
}

// How long the threads of Qt's global thread pool may take to start before a window run gives up on them.
constexpr std::chrono::seconds threadPoolStartBound { 5 };

// A run that needs the window and cannot have one ends with the reason, and the parse error that made it need one.
int endWithoutDisplay(const QStringList &arguments, const QString &reason)
{
    QString parseError;
    displayNeed(arguments, &parseError);
    if (!parseError.isEmpty())
        std::fprintf(stderr, "%s\n", qUtf8Printable(parseError));
    std::fprintf(stderr,
                 "plexa-configurator: %s Set DISPLAY to a display that answers, or use --generate --config <file> "
                 "for a headless run.\n",
                 qUtf8Printable(reason));
    return 1;
}

// A window run whose platform started without a screen ends naming the platform, as one that cannot start at all.
int endWithoutScreen(const QString &platform)
{
    std::fprintf(stderr, "plexa-configurator: the platform '%s' could not start: it has no screen.\n",
                 qUtf8Printable(platform));
    return 1;
}

// A window run whose threads could not start ends at once: a thread that Qt waits for would keep it waiting for ever,
// and taking the application apart would wait on it too.
[[noreturn]] void endWindowRunWithoutThreads(const QString &reason)
{
    std::fprintf(stderr, "plexa-configurator: the window cannot be shown: %s\n", qUtf8Printable(reason));
    std::fflush(stderr);
    std::_Exit(1);
}

QString displayFailure(const QString &display, KvDisplayProbe::Answer answer)
{
    if (display.isEmpty())
        return QStringLiteral("no display is available to open the window.");
    return KvDisplayProbe::failure(display, answer);
}

// Where the run starts: as the arguments and the environment ask, on the offscreen platform instead, or nowhere.
enum class KvPlatformChoice { AsAsked, Offscreen, End };

// A run that never shows the window starts off screen without asking any display, unless its arguments name a
// platform. A run that needs the window, or names an X11 platform, first asks the display whether it answers: one
// that does not makes it fail at once, naming the display, instead of hanging or aborting inside Qt. A generate, help
// or version run whose arguments do not parse fails at once too where no user could answer the window that the
// lenient parsing would open instead.
KvPlatformChoice choosePlatform(const QStringList &givenArguments, const QStringList &arguments)
{
    const QString platform = requestedPlatform(givenArguments);
    QString parseError;
    const KvDisplayNeed need = displayNeed(arguments, &parseError);
    if (!parseError.isEmpty() && !showsWindowsToUser(platform) && asksForHeadlessRun(arguments)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(parseError));
        return KvPlatformChoice::End;
    }
    const QString named = namedPlatform(givenArguments);
    if (need == KvDisplayNeed::None && named.isEmpty()) {
        return keepsWindowlessPlatform(qEnvironmentVariable("QT_QPA_PLATFORM")) ? KvPlatformChoice::AsAsked
                                                                                : KvPlatformChoice::Offscreen;
    }
    if (lacksDisplay(platform)) {
        endWithoutDisplay(arguments, displayFailure(QString(), KvDisplayProbe::Answer::Refused));
        return KvPlatformChoice::End;
    }
    // Only an X11 platform's own connection can wait without end; any other platform is left to itself.
    if (!picksX11(givenArguments))
        return KvPlatformChoice::AsAsked;
    const QString display = x11Display(givenArguments);
    const KvDisplayProbe::Answer answer
        = display.isEmpty() ? KvDisplayProbe::Answer::Refused : KvDisplayProbe::ask(display);
    if (answer == KvDisplayProbe::Answer::Answers || answer == KvDisplayProbe::Answer::Unknown) {
        if (platform.isEmpty())
            qputenv("QT_QPA_PLATFORM", displayOrOffscreen);
        return KvPlatformChoice::AsAsked;
    }
    if (need == KvDisplayNeed::None) {
        const QString reason = display.isEmpty() ? QStringLiteral("no display is named (DISPLAY is not set).")
                                                 : displayFailure(display, answer);
        std::fprintf(stderr, "plexa-configurator: the platform '%s' cannot start: %s\n", qUtf8Printable(named),
                     qUtf8Printable(reason));
        return KvPlatformChoice::End;
    }
    endWithoutDisplay(arguments, displayFailure(display, answer));
    return KvPlatformChoice::End;
}

// The arguments the application object is made with, kept to the end of the process as it requires.
char **keptArguments(const QStringList &arguments, int &count)
{
    static std::vector<QByteArray> texts;
    static std::vector<char *> pointers;
    for (const QString &argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    for (QByteArray &text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    count = int(texts.size());
    return pointers.data();
}

// Whether the application fell back to the offscreen platform because the display named did not answer. The list is
// taken out of the environment again, so that the programs the run starts see it as it was.
bool displayDidNotAnswer()
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String(displayOrOffscreen))
        return false;
    qunsetenv("QT_QPA_PLATFORM");
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

// The configuration-file manager writes its sentinel file through the hardware code generation.
void installTimestampWriter()
{
    KvConfigFileManager::setTimestampWriter(
        [](const QString &directory, const QString &toolName, const QString &toolVersion, const QString &prefix) {
            config_hw::codegen::KvFileHeaderInfo header;
            header.applicationName = toolName;
            header.applicationVersion = toolVersion;
            return config_hw::codegen::writeTimestampFile(directory, header, prefix);
        });
}

// A generate run without a design file builds no window: the model, its manager and the run alone. They are
// kept to the end of the process on purpose: taking a large model apart just before the exit is wasted work.
int generateWithoutWindow(const KvCommandLineParser &parser)
{
    static plexa::KvConfiguration *const configuration = new plexa::KvConfiguration(2, 0, nullptr);
    static plexa::KvConfigManager *const manager = new plexa::KvConfigManager(configuration);
    return KvGenerateRun(*manager).run(parser);
}

// The end of a generate run: what outlives the process is written (the output streams and the user's settings) and
// nothing else is taken apart. Taking the application apart would even read the font configuration, only for the
// platform's font database to let it go again.
[[noreturn]] void endBatchRun(int exitCode)
{
    plexa::tool::KvMainWindow::iniSettings()->sync();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

// A generate run with a design builds no window either, and ends without taking apart what it made: the design is
// closed, and its lock released, when the run quits; the design's service and the rest would only be freed just
// before the exit. A design opened ahead that the run never took is closed first, so that its lock goes.
[[noreturn]] void generateWithDesign(KvApplication &application, const KvCommandLineParser &parser,
                                     KvDesignOpenAhead *openAhead)
{
    auto *const configuration = new plexa::KvConfiguration(2, 0, nullptr);
    auto *const manager = new plexa::KvConfigManager(configuration);
    auto *const run = new plexa::KvDesignGenerateRun(
        *configuration, *manager, plexa::KvDesignManagerLink::factory(application.startDirectory(), {}, openAhead));
    // The design is opened and saved inside the event loop, as the window's generate road does it.
    QTimer::singleShot(0, &application, [run, &parser] { QCoreApplication::exit(run->run(parser)); });
    const int exitCode = application.exec();
    if (openAhead && openAhead->isPending())
        openAhead->discard();
    endBatchRun(exitCode);
}

} // namespace

int main(int argc, char **argv)
{
    KvRunLimits::prepare(programName);
    if (!KvRunLimits::fitOpenFiles(programName))
        return 1;
    const QStringList givenArguments = argumentsOf(argc, argv);
    // The application takes Qt's own options out of the arguments; the decisions made before it exists skip them too.
    const QStringList arguments = withoutQtOptions(givenArguments);
    const KvGenerateRoad road = generateRoad(arguments);
    if (!KvRunLimits::hasAddressSpaceRoom(librariesRoom(arguments, road)))
        KvOutOfMemory::exit();
    if (road != KvGenerateRoad::None)
        prepareHeapForBatchRun();
    const KvPlatformChoice platform = choosePlatform(givenArguments, arguments);
    if (platform == KvPlatformChoice::End)
        return 1;
    if (platform == KvPlatformChoice::Offscreen) {
        // The options the platform asked for would have taken are taken out here: the offscreen one does not know
        // them, and the rest of the command line means what it would with the display.
        argv = keptArguments(withoutPlatformOptions(givenArguments), argc);
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (displayNeed(arguments) == KvDisplayNeed::None) {
        quietenRuntimeFolderWarning();
        // Without a window no desktop library needs the GLib event loop; Qt's own serves every thread instead. GLib
        // aborts the process where it finds no memory (a thread's event loop made near the address-space limit),
        // where Qt's lets the run end with the message.
        qputenv("QT_NO_GLIB", "1");
    }

    initToolkitResources();
    initPlexaResources();
    installTimestampWriter();
    plexa::KvPlexaGenerators::install();
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    std::optional<KvPlatformStartGuard> platformStart(std::in_place, QLatin1String(programName),
                                                      pickedPlatform(argumentsOf(argc, argv)));
    KvApplication application(argc, argv);
    platformStart.reset();
    // What code without windows tells and asks goes through the message boxes, which a headless run answers on the
    // error stream.
    KvUserPrompts::install(&KvUserMessages::messageBoxPrompts());
    const bool showsWindow = road == KvGenerateRoad::None && displayNeed(arguments) == KvDisplayNeed::Window;
    if (displayDidNotAnswer() && showsWindow)
        return endWithoutDisplay(arguments,
                                 displayFailure(x11Display(givenArguments), KvDisplayProbe::Answer::Refused));
    // A platform may start without any screen (a framebuffer that cannot be opened); Qt would abort the run as soon as
    // the window is made.
    if (showsWindow && QGuiApplication::screens().isEmpty())
        return endWithoutScreen(pickedPlatform(givenArguments));
    // The window's menus ask the session bus, and converting its images hands work to the global thread pool; both
    // wait for threads of their own, for ever where those could not start under a limit on threads. The bus's thread
    // goes first: the pool keeps all its threads, and none would be left for it.
    if (showsWindow && !startSessionBusConnection(threadPoolStartBound))
        endWindowRunWithoutThreads(QStringLiteral("the thread of the session bus's connection could not start."));
    if (showsWindow && !keepGlobalThreadPoolStarted(threadPoolStartBound)) {
        endWindowRunWithoutThreads(
            QStringLiteral("the threads that prepare its images could not start (%1 threads needed).")
                .arg(QThreadPool::globalInstance()->maxThreadCount()));
    }
    // The icon is read only for the window that shows it: reading its images is a good part of the start-up, and
    // converting them takes threads of their own, which a run under a thread limit may not get.
    const QIcon icon = showsWindow ? QIcon(QStringLiteral(":/images/plexa.ico")) : QIcon();
    setupApplication(QStringLiteral("Plexa Configurator"), 2, 0, 0, 1483, icon);

    KvCommandLineParser parser(
        QCoreApplication::translate("main", "Provides graphical configuration of Plexa peripheral"), false,
        QDir::current());
    addPlexaOptions(parser);
    parser.process(application, true);
    if (parser.isSet(parser.generateOption) && !parser.isSet(parser.designOption))
        endBatchRun(generateWithoutWindow(parser));
    // Designs and their libraries are checked against schemas, on other threads too: loading schemas is readied here,
    // before those threads start.
    xml_utils::KvXmlSchema::prepareLoading();
    // A generate run with a design opens it on a second thread while it loads the configuration; the run takes it.
    if (road == KvGenerateRoad::WithDesign) {
        const std::unique_ptr<KvDesignOpenAhead> openAhead
            = plexa::KvDesignManagerLink::openAhead(application.startDirectory(), parser);
        generateWithDesign(application, parser, openAhead.get());
    }
    plexa::tool::KvMainWindow::setDesignLinkFactory(
        plexa::KvDesignManagerLink::factory(application.startDirectory(), {}, nullptr));
    plexa::KvConfiguration configuration(2, 0, nullptr);
    plexa::tool::KvMainWindow window(&configuration, nullptr);
    window.init(&application, parser, false);
    return application.exec();
}
