#include "app/KvStartup.h"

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

// Qt's own options, with one dash or two, leave the arguments as the application object takes them; what Qt does not
// take (the "=" form of the platform, the program's own options and values) stays.
TEST(KvStartup, QtOptionsLeaveTheArgumentsAsTheApplicationTakesThem)
{
    using orvia::config_toolkit::withoutQtOptions;
    const QStringList given {
        "prog", "-platform", "offscreen", "--generate",         "--style=fusion", "--reverse", "--qwindowtitle",
        "T",    "-c",        "a.kvplexa", "--platform=minimal", "-session",       "s"
    };
    EXPECT_EQ(withoutQtOptions(given), QStringList({ "prog", "--generate", "-c", "a.kvplexa", "--platform=minimal" }));
    EXPECT_EQ(withoutQtOptions({ "prog", "--config", "board.kvplexa" }),
              QStringList({ "prog", "--config", "board.kvplexa" }));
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
}
