// Entry point of every test executable: an offscreen QApplication and a private settings store and home; each test
// is held to what its CTest entry declares of the programs it starts.
#include "tests/common/KvDeclaredRunsCheck.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A test executable may run on the program's own application class.
#ifdef KV_TEST_APPLICATION_HEADER
#include KV_TEST_APPLICATION_HEADER
#endif
#ifndef KV_TEST_APPLICATION_CLASS
#define KV_TEST_APPLICATION_CLASS QApplication
#endif
// A test executable that links the shell installs its message boxes as the program does (kv_test_message_boxes).
#ifdef KV_TEST_MESSAGE_BOXES
#include "base/KvUserPrompts.h"
#include "shell/KvUserMessages.h"
#endif

int main(int argc, char **argv)
{
    // Offscreen, unless a run on a real X display (scripts/run-on-xvfb.sh) names the display's platform.
    const QByteArray platform = qgetenv("KV_TEST_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);

    ::testing::InitGoogleTest(&argc, argv);
    KV_TEST_APPLICATION_CLASS application(argc, argv);
#ifdef KV_TEST_MESSAGE_BOXES
    // What code without windows tells and asks goes through the message boxes, which the tests answer.
    orvia::config_toolkit::KvUserPrompts::install(&orvia::config_toolkit::KvUserMessages::messageBoxPrompts());
#endif
    // GoogleTest owns its listeners.
    ::testing::UnitTest::GetInstance()->listeners().Append(
        new orvia::test::KvDeclaredRunsCheck(orvia::test::KvTestDeclaration::ofThisProcess()));
    QApplication::setOrganizationName(QStringLiteral("Varnel Semiconductor Corporation"));
    QApplication::setApplicationDisplayName(QStringLiteral("Plexa Configurator"));
    QApplication::setApplicationVersion(QStringLiteral("2.0.0.1483"));
    return RUN_ALL_TESTS();
}
