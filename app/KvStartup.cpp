#include "app/KvStartup.h"

#include "shell/KvCommandLineParser.h"
#include "base/KvVersion.h"

#include <QApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QLatin1String>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>
#include <QStyleFactory>

#if defined(__linux__) && defined(__GLIBC__)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace orvia::config_toolkit {

void setupApplication(const QString &displayName, int major, int minor, int patch, int build, const QIcon &icon)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    QApplication::setApplicationDisplayName(displayName);
    QApplication::setOrganizationDomain(QStringLiteral("varnelsemiconductor.example"));
    QApplication::setOrganizationName(QStringLiteral("Varnel Semiconductor Corporation"));
    QApplication::setApplicationVersion(KvVersion(major, minor, patch, build).toString(true));
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
    QApplication::setAttribute(Qt::AA_DisableWindowContextHelpButton);
}

void addPlexaOptions(KvCommandLineParser &parser)
{
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addConfigOption();
    parser.addOutputDirOption();
    parser.addDesignOption(false);
    parser.addLibraryOption();
    parser.addToolsOption();
    parser.addGenerateOption();
    parser.addCheckMcuOption();
    parser.addCheckCoprocessorsOption();
}

namespace {

// Parses the arguments against the program's options; false with the error text when they do not parse.
bool parseArguments(KvCommandLineParser &parser, const QStringList &arguments, QString *parseError)
{
    addPlexaOptions(parser);
    if (parser.parse(arguments))
        return true;
    if (parseError) {
        *parseError = parser.errorReport();
        parseError->chop(1); // the last line's end: the callers end what they print themselves
    }
    return false;
}

QtMessageHandler &handlerBeforeQuietening()
{
    static QtMessageHandler previous = nullptr;
    return previous;
}

void dropRuntimeFolderWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (QtMessageHandler previous = handlerBeforeQuietening())
        previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
}

} // namespace

void quietenRuntimeFolderWarning()
{
    const QtMessageHandler previous = qInstallMessageHandler(dropRuntimeFolderWarning);
    if (previous != dropRuntimeFolderWarning)
        handlerBeforeQuietening() = previous;
}

KvDisplayNeed displayNeed(const QStringList &arguments, QString *parseError)
{
    KvCommandLineParser parser(QString(), false, QDir::current());
    if (!parseArguments(parser, arguments, parseError))
        return KvDisplayNeed::Window;
    const bool headless = parser.isSet(parser.generateOption) || parser.isSet(QStringLiteral("help"))
        || parser.isSet(QStringLiteral("help-all")) || parser.isSet(QStringLiteral("version"));
    return headless ? KvDisplayNeed::None : KvDisplayNeed::Window;
}

bool asksForHeadlessRun(const QStringList &arguments)
{
    KvCommandLineParser parser(QString(), false, QDir::current());
    parseArguments(parser, arguments, nullptr);
    // A failed parse still lists the options it recognised.
    return parser.isSet(parser.generateOption) || parser.isSet(QStringLiteral("help"))
        || parser.isSet(QStringLiteral("help-all")) || parser.isSet(QStringLiteral("version"));
}

namespace {

// How Qt takes one of its options, given with one dash or two.
enum class QtTakes {
    Flag, // the option alone
    NextArgument, // the option and the argument after it, if any: the option alone when it comes last
    FollowingValue, // the option and the argument after it; an option that comes last stays an argument
    Joined, // the option and its value in one argument, "name=value"
};

struct QtOption
{
    QLatin1String name;
    QtTakes takes;
};

// The option's name as Qt reads it, without its one or two leading dashes ("---x" stays "-x"); empty for an argument
// that is not an option.
QString qtStyleName(const QString &argument)
{
    if (!argument.startsWith(QLatin1Char('-')))
        return QString();
    return argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
}

bool isTaken(const QString &name, const QtOption &option)
{
    if (option.takes == QtTakes::Joined)
        return name.startsWith(option.name) && name.midRef(option.name.size()).startsWith(QLatin1Char('='));
    return name == option.name;
}

// The arguments after one of Qt's passes over them: each pass looks at the arguments the earlier ones left, from the
// first after the program on, and takes the options it knows with their values. Each option is called on, with the
// argument it found and its value, before the pass goes on; the value is empty for an option without one.
template<typename Option>
QStringList afterQtPass(const QStringList &arguments, const std::vector<QtOption> &options, Option &&taken)
{
    QStringList kept = arguments.mid(0, 1);
    for (int index = 1; index < arguments.size(); ++index) {
        const QString name = qtStyleName(arguments.at(index));
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&name](const QtOption &candidate) { return isTaken(name, candidate); });
        const bool last = index + 1 == arguments.size();
        if (option == options.end() || (option->takes == QtTakes::FollowingValue && last)) {
            kept << arguments.at(index);
            continue;
        }
        const bool withValue = option->takes == QtTakes::NextArgument || option->takes == QtTakes::FollowingValue;
        taken(*option, withValue ? arguments.value(index + 1) : QString());
        if (withValue)
            ++index;
    }
    return kept;
}

QStringList afterQtPass(const QStringList &arguments, const std::vector<QtOption> &options)
{
    return afterQtPass(arguments, options, [](const QtOption &, const QString &) {});
}

// The platform a run starts on when neither the arguments nor the environment name one.
QString defaultPlatform()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return QStringLiteral("xcb");
#else
    return QString();
#endif
}

bool isX11(const QString &platform)
{
    return platform.startsWith(QLatin1String("xcb"));
}

// What is left of the arguments after the options Qt takes as it picks its platform, and the platform picked.
struct PlatformPass
{
    QStringList kept;
    QString named; // the last -platform value; empty when the arguments name none
    QString picked; // that, else the environment's, else the default
};

// While the platform so far is X11, the first window's geometry, title and icon are taken in X11's spellings too.
PlatformPass platformPass(const QStringList &arguments)
{
    static const QStringList always { QStringLiteral("platformpluginpath"), QStringLiteral("platform"),
                                      QStringLiteral("platformtheme"),      QStringLiteral("qwindowgeometry"),
                                      QStringLiteral("qwindowtitle"),       QStringLiteral("qwindowicon") };
    static const QStringList onX11 { QStringLiteral("geometry"), QStringLiteral("title"), QStringLiteral("icon") };
    const QString environment = qEnvironmentVariable("QT_QPA_PLATFORM");
    PlatformPass pass { arguments.mid(0, 1), QString(), environment.isEmpty() ? defaultPlatform() : environment };
    for (int index = 1; index < arguments.size(); ++index) {
        const QString name = qtStyleName(arguments.at(index));
        if (!always.contains(name) && !(isX11(pass.picked) && onX11.contains(name))) {
            pass.kept << arguments.at(index);
            continue;
        }
        // Each takes the argument after it, if there is one.
        if (++index < arguments.size() && name == QLatin1String("platform"))
            pass.named = pass.picked = arguments.at(index);
    }
    return pass;
}

// The options X11's platform takes for itself as it loads.
const std::vector<QtOption> &x11Options()
{
    static const std::vector<QtOption> options { { QLatin1String("display"), QtTakes::FollowingValue },
                                                 { QLatin1String("name"), QtTakes::FollowingValue },
                                                 { QLatin1String("visual"), QtTakes::FollowingValue },
                                                 { QLatin1String("nograb"), QtTakes::Flag },
                                                 { QLatin1String("dograb"), QtTakes::Flag } };
    return options;
}

} // namespace

QStringList withoutPlatformOptions(const QStringList &arguments)
{
    const PlatformPass pass = platformPass(arguments);
    return isX11(pass.picked) ? afterQtPass(pass.kept, x11Options()) : pass.kept;
}

QStringList withoutQtOptions(const QStringList &arguments)
{
    // The passes in the order the application object makes them: the platform's, the core's, the style's, the
    // graphical application's and the widgets'.
    QStringList kept = withoutPlatformOptions(arguments);
    kept = afterQtPass(kept,
                       { { QLatin1String("qmljsdebugger"), QtTakes::Joined },
                         { QLatin1String("qmljsdebugger"), QtTakes::FollowingValue } });
    kept = afterQtPass(kept,
                       { { QLatin1String("style"), QtTakes::Joined }, { QLatin1String("style"), QtTakes::FollowingValue } });
    kept = afterQtPass(kept,
                       { { QLatin1String("plugin"), QtTakes::NextArgument },
                         { QLatin1String("reverse"), QtTakes::Flag },
                         { QLatin1String("session"), QtTakes::FollowingValue },
                         { QLatin1String("testability"), QtTakes::Flag } });
    return afterQtPass(kept,
                       { { QLatin1String("qdevel"), QtTakes::Flag },
                         { QLatin1String("qdebug"), QtTakes::Flag },
                         { QLatin1String("stylesheet"), QtTakes::FollowingValue },
                         { QLatin1String("stylesheet"), QtTakes::Joined },
                         { QLatin1String("widgetcount"), QtTakes::Flag } });
}

QString x11Display(const QStringList &arguments)
{
    const PlatformPass pass = platformPass(arguments);
    if (!isX11(pass.picked))
        return QString();
    QString display = qEnvironmentVariable("DISPLAY");
    afterQtPass(pass.kept, x11Options(), [&display](const QtOption &option, const QString &value) {
        if (option.name == QLatin1String("display"))
            display = value;
    });
    return display;
}

QString requestedPlatform(const QStringList &arguments)
{
    const QString named = platformPass(arguments).named;
    return named.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : named;
}

QString namedPlatform(const QStringList &arguments)
{
    return platformPass(arguments).named;
}

QString pickedPlatform(const QStringList &arguments)
{
    return platformPass(arguments).picked;
}

bool keepsWindowlessPlatform(const QString &environmentPlatform)
{
    return !environmentPlatform.isEmpty() && !showsWindowsToUser(environmentPlatform);
}

bool showsWindowsToUser(const QString &platform)
{
    const QString name = platform.section(QLatin1Char(':'), 0, 0);
    if (name == QLatin1String("offscreen") || name == QLatin1String("minimal"))
        return false;
    return !lacksDisplay(platform);
}

KvGenerateRoad generateRoad(const QStringList &arguments)
{
    KvCommandLineParser parser(QString(), false, QDir::current());
    if (!parseArguments(parser, arguments, nullptr) || !parser.isSet(parser.generateOption))
        return KvGenerateRoad::None;
    return parser.isSet(parser.designOption) ? KvGenerateRoad::WithDesign : KvGenerateRoad::Windowless;
}

namespace {

#if defined(__linux__) && defined(__GLIBC__)
// Whether the system bounds the address space the process may take, or counts every writable mapping against the
// memory it has (strict overcommit): then address space taken ahead can make a run fail that would fit without it.
bool addressSpaceIsBounded()
{
    for (const int resource : { RLIMIT_AS, RLIMIT_DATA }) {
        rlimit limit {};
        if (getrlimit(resource, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY)
            return true;
    }
    std::FILE *accounting = std::fopen("/proc/sys/vm/overcommit_memory", "r");
    if (!accounting)
        return false;
    const int mode = std::fgetc(accounting);
    std::fclose(accounting);
    return mode == '2';
}
#endif

} // namespace

void fitHeapToLimits()
{
#if defined(__linux__) && defined(__GLIBC__)
    // Every thread that allocates may otherwise get an arena of its own, each taking 64 MiB of address space ahead:
    // a few threads would take more than the whole run uses.
    if (addressSpaceIsBounded())
        mallopt(M_ARENA_MAX, 1);
#endif
}

long fitOpenFilesToLimits()
{
#if defined(__linux__)
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return minimumOpenFiles;
    if (limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<long>::max();
    if (limit.rlim_cur < rlim_t(minimumOpenFiles)) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 1024);
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0 || getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 0;
    }
    return static_cast<long>(std::min<rlim_t>(limit.rlim_cur, rlim_t(std::numeric_limits<long>::max())));
#else
    return minimumOpenFiles;
#endif
}

bool hasAddressSpaceRoom(std::size_t room)
{
#if defined(__linux__) && defined(__GLIBC__)
    // A mapping that reserves nothing still counts against the limit: refused, the room is not there.
    rlimit limit {};
    if (room == 0 || getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return true;
    void *const block = mmap(nullptr, room, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        return false;
    munmap(block, room);
#else
    Q_UNUSED(room)
#endif
    return true;
}

bool keepGlobalThreadPoolStarted(std::chrono::milliseconds bound)
{
    QThreadPool *const pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int threads = pool->maxThreadCount();
    // Each task holds its thread until every task has one, so that no two share a thread. A task whose thread could
    // not start never runs: it keeps what they share alive, hence shared.
    struct Gate
    {
        QSemaphore started;
        QSemaphore opened;
    };
    const auto gate = std::make_shared<Gate>();
    const int boundMs = int(bound.count());
    for (int i = 0; i < threads; ++i) {
        pool->start([gate, boundMs] {
            gate->started.release();
            gate->opened.tryAcquire(1, boundMs);
        });
    }
    const bool allStarted = gate->started.tryAcquire(threads, boundMs);
    gate->opened.release(threads);
    return allStarted;
}

bool startSessionBusConnection(std::chrono::milliseconds bound)
{
    // Only a platform that shows windows to a user has services that ask the bus (its menus, tray icons and
    // accessibility); off screen nothing asks it, and no connection is made.
    if (!showsWindowsToUser(QGuiApplication::platformName()))
        return true;
    const auto connected = std::make_shared<QSemaphore>();
    try {
        // The manager of the bus's connections keeps the session bus's to the end of the run.
        std::thread([connected] {
            QDBusConnection::sessionBus();
            connected->release();
        }).detach();
    } catch (const std::system_error &) {
        return false;
    }
    return connected->tryAcquire(1, int(bound.count()));
}

void prepareHeapForBatchRun()
{
#if defined(__linux__) && defined(__GLIBC__)
    if (addressSpaceIsBounded())
        return;
    // A large configuration is hundreds of thousands of small objects. Where page faults are dear, touching that
    // much fresh memory page by page costs more than the work itself. The heap is grown once, up front, and
    // offered to the kernel for large pages; large texts come from it too, and nothing is handed back before the
    // exit.
    constexpr int reserve = 256 << 20;
    constexpr int mmapThreshold = 32 << 20; // the largest the allocator accepts
    constexpr std::uintptr_t largePage = std::uintptr_t(2) << 20;
    if (!mallopt(M_MMAP_THRESHOLD, mmapThreshold) || !mallopt(M_TRIM_THRESHOLD, 2 * reserve)
        || !mallopt(M_TOP_PAD, reserve))
        return;
    void *block = std::malloc(4 << 20);
    if (!block)
        return;
    const auto first = (reinterpret_cast<std::uintptr_t>(block) + largePage - 1) & ~(largePage - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    std::free(block);
    // A block the allocator had to map on its own lies beyond the heap's end: then there is nothing to offer.
    if (first < end)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
#endif
}

bool lacksDisplay(const QString &platform)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!platform.isEmpty())
        return false;
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    Q_UNUSED(platform)
    return false;
#endif
}

} // namespace orvia::config_toolkit
