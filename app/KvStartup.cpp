#include "app/KvStartup.h"

#include "base/KvCommandLineParser.h"
#include "base/KvRunLimits.h"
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
#include <malloc.h>
#include <sys/mman.h>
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
    if (KvRunLimits::addressSpaceIsBounded())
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
