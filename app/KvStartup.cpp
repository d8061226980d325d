#include "app/KvStartup.h"

#include "shell/KvCommandLineParser.h"
#include "shell/KvVersion.h"

#include <QApplication>
#include <QStyleFactory>

#if defined(__linux__) && defined(__GLIBC__)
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

KvGenerateRoad generateRoad(const QStringList &arguments)
{
    KvCommandLineParser parser(QString(), false, QDir::current());
    if (!parseArguments(parser, arguments, nullptr) || !parser.isSet(parser.generateOption))
        return KvGenerateRoad::None;
    return parser.isSet(parser.designOption) ? KvGenerateRoad::WithDesign : KvGenerateRoad::Windowless;
}

void prepareHeapForBatchRun()
{
#if defined(__linux__) && defined(__GLIBC__)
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

bool lacksDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return false;
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return false;
#endif
}

} // namespace orvia::config_toolkit
