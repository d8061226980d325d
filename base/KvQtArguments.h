#pragma once

#include <QString>
#include <QStringList>

namespace orvia::config_toolkit {

// What a Qt application's arguments ask of Qt itself, read before the application object exists: the options it
// takes for itself and the platform it starts.

// The arguments of main, as the application object will read them.
QStringList argumentsOf(int argc, char **argv);
// The arguments without the options that the Qt application takes for itself, removed as the application object
// removes them on the platform the arguments and the environment pick (the default one when they pick none): each of
// its passes in turn (the platform's, the core's, the style's, the graphical application's, the widgets'), each
// option in the spellings that pass accepts, with the value it takes. So they can be parsed before it exists.
QStringList withoutQtOptions(const QStringList &arguments);
// The arguments without the options Qt takes as it picks and loads the platform they and the environment pick: what
// a run moved onto the offscreen platform hands the application, so that the rest of its command line means what it
// means on the platform picked.
QStringList withoutPlatformOptions(const QStringList &arguments);
// The platform the run asked for: the last -platform or --platform value, else QT_QPA_PLATFORM; empty for none.
QString requestedPlatform(const QStringList &arguments);
// The platform the arguments themselves name: the last -platform or --platform value; empty for none.
QString namedPlatform(const QStringList &arguments);
// The platform the application object starts: the one named, else QT_QPA_PLATFORM, else the system's default.
QString pickedPlatform(const QStringList &arguments);
// Whether that platform is X11, whose own connection waits without end on a display that never answers.
bool picksX11(const QStringList &arguments);
// The X11 display the run's platform connects to: the -display value the platform takes, else DISPLAY; empty when
// the platform picked is not X11.
QString x11Display(const QStringList &arguments);

} // namespace orvia::config_toolkit
