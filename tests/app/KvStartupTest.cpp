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
