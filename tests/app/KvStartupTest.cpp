#include "app/KvStartup.h"
#include "base/KvCommandLineParser.h"
#include "base/KvQtArguments.h"
#include "tests/app/KvProgramRun.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

QStringList &recordedWarnings()
{
    static QStringList recorded;
    return recorded;
}

void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        recordedWarnings() << message;
}

} // namespace

// A headless run drops the one warning about the runtime folder and keeps every other warning.
TEST(KvStartup, QuietensOnlyTheRuntimeFolderWarning)
{
    recordedWarnings().clear();
    const QtMessageHandler original = qInstallMessageHandler(recordWarning);
    orvia::config_toolkit::quietenRuntimeFolderWarning();
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'");
    qWarning("QStandardPaths: wrong permissions on runtime directory /tmp/x, 0755 instead of 0700");
    qWarning("Some other warning mentions XDG_RUNTIME_DIR not set");
    qInstallMessageHandler(original);

    EXPECT_EQ(recordedWarnings(),
              QStringList({ QStringLiteral("QStandardPaths: wrong permissions on runtime directory /tmp/x, 0755 "
                                           "instead of 0700"),
                            QStringLiteral("Some other warning mentions XDG_RUNTIME_DIR not set") }));
}

// Sets an environment variable for the life of the object, or removes it for an empty value.
class KvScopedEnvironment
{
public:
    KvScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_saved(qgetenv(name))
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~KvScopedEnvironment()
    {
        if (m_wasSet)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_saved;
};

// Qt's own options leave the arguments as the application object takes them: its passes one after the other (the
// platform's, the core's, the style's, the graphical application's, the widgets'), each with the spellings and values
// it takes, X11's own only where the platform is X11. Each row was checked against the application object itself.
TEST(KvStartup, QtOptionsLeaveTheArgumentsAsTheApplicationTakesThem)
{
    using orvia::config_toolkit::withoutQtOptions;
    const KvScopedEnvironment defaultPlatform("QT_QPA_PLATFORM", QByteArray());
    const KvScopedEnvironment display("DISPLAY", ":0");
    const struct
    {
        QStringList given;
        QStringList kept;
    } cases[] = {
        { { "-platform", "offscreen", "--generate", "--style=fusion", "--reverse", "--qwindowtitle", "T", "-c",
            "a.kvplexa", "--platform=minimal", "-session", "s" },
          { "--generate", "-c", "a.kvplexa", "--platform=minimal" } },
        { { "--config", "board.kvplexa" }, { "--config", "board.kvplexa" } },
        { { "--qmljsdebugger=port:1234", "--style=Fusion", "--platform=xcb", "--generate" },
          { "--platform=xcb", "--generate" } },
        { { "--qmljsdebugger", "port:1234", "-stylesheet=a.qss", "--widgetcount", "-testability", "-qdebug" }, {} },
        // Which pass comes first decides which option takes the other as its value.
        { { "-style", "-session", "x" }, { "x" } },
        { { "-stylesheet", "-reverse", "x" }, {} },
        { { "-qmljsdebugger", "-style", "x" }, { "x" } },
        { { "-style", "-qmljsdebugger", "x" }, { "-style" } },
        { { "-platformtheme", "-qmljsdebugger", "x" }, { "x" } },
        { { "-name", "-display", "x" }, { "x" } },
        // An option that comes last takes its value only where Qt takes it without one.
        { { "-style" }, { "-style" } },
        { { "-session" }, { "-session" } },
        { { "-plugin" }, {} },
        { { "-qwindowtitle" }, {} },
        // Only these spellings: three dashes, another case, a longer name or a name inside another are no options.
        { { "---style", "x", "-STYLE=x", "--foo-style=bar", "-reversed", "--", "-" },
          { "---style", "x", "-STYLE=x", "--foo-style=bar", "-reversed", "--", "-" } },
        // X11's own options on the default platform, and not once the platform named is another.
        { { "-geometry", "1x1", "-display", ":1", "-name", "n", "--nograb", "-visual", "33" }, {} },
        { { "-platform", "offscreen", "-geometry", "1x1", "-display", ":1" }, { "-geometry", "1x1", "-display", ":1" } },
        { { "-geometry", "1x1", "-platform", "offscreen", "-nograb" }, { "-nograb" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(withoutQtOptions(QStringList { "prog" } + c.given), QStringList { "prog" } + c.kept);
    }
    const KvScopedEnvironment offscreen("QT_QPA_PLATFORM", "offscreen");
    EXPECT_EQ(withoutQtOptions({ "prog", "-geometry", "1x1", "-nograb" }),
              QStringList({ "prog", "-geometry", "1x1", "-nograb" }));
}

// The display an X11 platform connects to: the one the arguments name for it, else the environment's; none on
// another platform. A run moved off screen drops exactly what the platform asked for would have taken.
TEST(KvStartup, DisplayOfTheX11PlatformAndItsOptions)
{
    using namespace orvia::config_toolkit;
    const KvScopedEnvironment defaultPlatform("QT_QPA_PLATFORM", QByteArray());
    const KvScopedEnvironment display("DISPLAY", "host:3");
    EXPECT_EQ(x11Display({ "prog", "--generate" }), QStringLiteral("host:3"));
    EXPECT_EQ(x11Display({ "prog", "-display", ":7", "--display", ":8" }), QStringLiteral(":8"));
    EXPECT_EQ(x11Display({ "prog", "-platform", "offscreen", "-display", ":7" }), QString());
    EXPECT_EQ(withoutPlatformOptions({ "prog", "-display", ":7", "--style", "Fusion", "-platform", "xcb", "-g" }),
              QStringList({ "prog", "--style", "Fusion", "-g" }));
    const KvScopedEnvironment minimal("QT_QPA_PLATFORM", "minimal");
    EXPECT_EQ(x11Display({ "prog", "--generate" }), QString());
}

// Every option of Qt's that the program's full help lists is taken out as the application takes it, in the
// spellings it takes: with one dash or two, with its value, and joined to it by "=" only for the options that
// accept that.
TEST(KvStartup, QtOptionsTheFullHelpListsAreTakenOut)
{
    using namespace orvia::config_toolkit;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const orvia::test::KvRun help = orvia::test::runProgram({ QStringLiteral("--help-all") }, home.path(), home.path(),
                                                            home.path());
    ASSERT_TRUE(help.finished);
    ASSERT_EQ(help.exitCode, 0) << help.err.toStdString();
    const QRegularExpression optionLine(QStringLiteral("^\\s+(?:-\\w, )?--([\\w-]+)( <[^>]*>)?"));
    const QStringList joinedSpelling { "qmljsdebugger", "style", "stylesheet" };
    QStringList qtOptions;
    for (const QString &line : help.out.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = optionLine.match(line);
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(1);
        KvCommandLineParser ours(QString(), false, QDir::current());
        addPlexaOptions(ours);
        ours.parse({ "prog", QStringLiteral("--") + name });
        if (!ours.errorText().startsWith(QStringLiteral("Unknown option")))
            continue;
        qtOptions << name;
        SCOPED_TRACE(name.toStdString());
        const QStringList value = match.captured(2).isEmpty() ? QStringList() : QStringList { "v" };
        for (const char *dashes : { "-", "--" }) {
            EXPECT_EQ(withoutQtOptions(QStringList { "prog", QLatin1String(dashes) + name } + value + QStringList { "--generate" }),
                      QStringList({ "prog", "--generate" }));
        }
        const QStringList joined { "prog", QStringLiteral("--%1=v").arg(name), "--generate" };
        EXPECT_EQ(withoutQtOptions(joined),
                  joinedSpelling.contains(name) ? QStringList({ "prog", "--generate" }) : joined);
    }
    EXPECT_TRUE(qtOptions.contains(QStringLiteral("qmljsdebugger"))) << help.out.toStdString();
    EXPECT_TRUE(qtOptions.contains(QStringLiteral("platform"))) << help.out.toStdString();
}

// The last platform option wins over the environment, as in Qt; only a window on a real platform reaches a user.
TEST(KvStartup, RequestedPlatformAndWhetherAUserSeesTheWindow)
{
    using namespace orvia::config_toolkit;
    const bool wasSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    EXPECT_EQ(requestedPlatform({ "prog", "--generate" }), QStringLiteral("offscreen"));
    EXPECT_EQ(requestedPlatform({ "prog", "-platform", "xcb", "--platform", "minimal:x=1" }),
              QStringLiteral("minimal:x=1"));
    if (wasSet)
        qputenv("QT_QPA_PLATFORM", saved);
    else
        qunsetenv("QT_QPA_PLATFORM");

    EXPECT_FALSE(showsWindowsToUser(QStringLiteral("offscreen")));
    EXPECT_FALSE(showsWindowsToUser(QStringLiteral("minimal:enable_fonts")));
    EXPECT_TRUE(showsWindowsToUser(QStringLiteral("xcb")));

    // A run without a window keeps the environment's platform only where that shows no window either.
    EXPECT_TRUE(keepsWindowlessPlatform(QStringLiteral("offscreen:fontengine=freetype")));
    EXPECT_TRUE(keepsWindowlessPlatform(QStringLiteral("minimal")));
    for (const char *sessionPlatform : { "", "xcb", "wayland", "xcb;offscreen", "eglfs" })
        EXPECT_FALSE(keepsWindowlessPlatform(QString::fromLatin1(sessionPlatform))) << sessionPlatform;
}
