#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstddef>

namespace orvia::config_toolkit {

class KvCommandLineParser;

// The application-wide values: style, names, version, window icon and dialog flags.
void setupApplication(const QString &displayName, int major, int minor, int patch, int build, const QIcon &icon);

// Adds the Plexa configurator's options, in the order the program offers them.
void addPlexaOptions(KvCommandLineParser &parser);

// What the platform must offer a run with these arguments, decided before the application object exists.
enum class KvDisplayNeed {
    None, // generate, help or version: the window is never shown
    Window, // the interactive window
};
// A parse error drops every flag (the lenient road), which leaves an interactive run; its text goes to parseError.
KvDisplayNeed displayNeed(const QStringList &arguments, QString *parseError = nullptr);
// Whether the arguments name generate, help or version, even when they do not parse.
bool asksForHeadlessRun(const QStringList &arguments);

// Whether a run that shows no window keeps QT_QPA_PLATFORM: only when it names a platform without windows (offscreen
// or minimal, with their options). Any other value is the desktop session's choice for its windows, not this run's.
bool keepsWindowlessPlatform(const QString &environmentPlatform);
// Whether a window on that platform reaches a user who can answer it: not on the offscreen or minimal platform,
// nor without a display.
bool showsWindowsToUser(const QString &platform);

// Which generate run the arguments ask for, decided before the application object exists.
enum class KvGenerateRoad {
    None, // no generate run
    WithDesign, // generate with a design file: the design run, without a window
    Windowless, // generate without a design file: no window is built at all
};
KvGenerateRoad generateRoad(const QStringList &arguments);

// The address space the libraries of a run take at least as they set up (KvRunLimits::hasAddressSpaceRoom): they
// crash, rather than fail, where memory runs out then. A window's run loads the font, image and event libraries;
// reading a design makes Qt objects and connections by the thousand, whose allocations Qt never checks; a generate
// run without a design builds the configuration's model, Qt objects and connections too, by the hundred.
constexpr std::size_t windowLibrariesRoom = std::size_t(64) << 20;
constexpr std::size_t designReadingRoom = std::size_t(60) << 20;
constexpr std::size_t configurationModelRoom = std::size_t(2) << 20;

// Starts every thread of Qt's global thread pool and keeps them to the end of the run, so that the pool never starts
// another: a thread the pool fails to start loses the work handed to it, and whoever waits on that work waits for
// ever (the image conversions of a window's icons do). False when not all started within the bound; the pool cannot
// be trusted then, and the run must end without returning from main, whose exit would wait on that work too.
bool keepGlobalThreadPoolStarted(std::chrono::milliseconds bound);
// Makes the session bus's connection, which the platform's menus ask for, on a thread of its own within the bound;
// nothing on a platform that shows no window to a user.
// Its connections run on a thread Qt starts on first use, and that first use waits for ever where the thread could
// not start. False when the bus's thread, or the one asking, did not start within the bound: the run must end
// without returning from main then.
bool startSessionBusConnection(std::chrono::milliseconds bound);

// Readies the heap for a run that builds a large model once, writes its files and exits; nothing visible changes.
// Nothing is taken ahead where the address space is bounded.
void prepareHeapForBatchRun();

// For a run that never shows the window: drops Qt's warning that XDG_RUNTIME_DIR is not set (the runtime folder
// serves a display session, which such a run has not) and passes every other message on unchanged.
void quietenRuntimeFolderWarning();

// True when the desktop offers no display to open a window on and no platform was chosen explicitly.
bool lacksDisplay(const QString &platform);

} // namespace orvia::config_toolkit
