#include "base/KvQtArguments.h"

#include <QLatin1String>

#include <algorithm>
#include <vector>

namespace orvia::config_toolkit {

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

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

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

bool picksX11(const QStringList &arguments)
{
    return isX11(pickedPlatform(arguments));
}

} // namespace orvia::config_toolkit
