#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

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

// Which generate run the arguments ask for, decided before the application object exists.
enum class KvGenerateRoad {
    None, // no generate run
    WithDesign, // generate with a design file: the window's road, never shown
    Windowless, // generate without a design file: no window is built at all
};
KvGenerateRoad generateRoad(const QStringList &arguments);

// Readies the heap for a run that builds a large model once, writes its files and exits; nothing visible changes.
void prepareHeapForBatchRun();

// For a run that never shows the window: drops Qt's warning that XDG_RUNTIME_DIR is not set (the runtime folder
// serves a display session, which such a run has not) and passes every other message on unchanged.
void quietenRuntimeFolderWarning();

// True when the desktop offers no display to open a window on and no platform was chosen explicitly.
bool lacksDisplay();

} // namespace orvia::config_toolkit
