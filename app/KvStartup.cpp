#include "app/KvStartup.h"

#include "shell/KvCommandLineParser.h"
#include "shell/KvVersion.h"

#include <QApplication>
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
    if (parseError)
        *parseError = parser.errorText();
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

// Qt's own options that take the next argument as their value; each may be given with one dash or two.
const QStringList &qtValueOptions()
{
    static const QStringList names { QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
                                     QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
                                     QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
                                     QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
                                     QStringLiteral("style"),           QStringLiteral("stylesheet") };
    return names;
}

// The option's name without its one or two leading dashes; empty for an argument that is not an option.
QString qtStyleName(const QString &argument)
{
    if (!argument.startsWith(QLatin1Char('-')))
        return QString();
    return argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
}

} // namespace

QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList kept = arguments.mid(0, 1);
    for (int index = 1; index < arguments.size(); ++index) {
        const QString name = qtStyleName(arguments.at(index));
        if (qtValueOptions().contains(name)) {
            ++index; // its value
            continue;
        }
        if (name == QLatin1String("reverse") || name == QLatin1String("widgetcount")
            || name.startsWith(QLatin1String("style=")) || name.startsWith(QLatin1String("stylesheet=")))
            continue;
        kept << arguments.at(index);
    }
    return kept;
}

QString requestedPlatform(const QStringList &arguments)
{
    QString platform;
    for (int index = 1; index + 1 < arguments.size(); ++index) {
        if (qtStyleName(arguments.at(index)) == QLatin1String("platform"))
            platform = arguments.at(++index);
    }
    return platform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : platform;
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

bool hasRoomForWindowLibraries()
{
#if defined(__linux__) && defined(__GLIBC__)
    // The font, image and event libraries a window's run loads crash, rather than fail, when memory runs out while
    // they set up. Within a bounded address space that cannot hold what they take at least, the run ends at once.
    constexpr std::size_t room = std::size_t(64) << 20;
    rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return true;
    void *const block = mmap(nullptr, room, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        return false;
    munmap(block, room);
#endif
    return true;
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
