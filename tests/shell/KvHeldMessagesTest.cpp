#include "shell/KvHeldMessages.h"

#include <QStringList>
#include <QtDebug>

#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using orvia::config_toolkit::KvHeldMessages;

namespace {

std::mutex g_heldTestMutex;
QStringList g_heldTestLines;

void recordHeldTestLine(QtMsgType, const QMessageLogContext &, const QString &text)
{
    const std::lock_guard<std::mutex> lock(g_heldTestMutex);
    g_heldTestLines << text;
}

QStringList heldTestLines()
{
    const std::lock_guard<std::mutex> lock(g_heldTestMutex);
    return g_heldTestLines;
}

// Puts the recorder behind the handler the first held-messages object installs, for the life of the process.
void recordBehindHeldMessages()
{
    static const bool installed = [] {
        qInstallMessageHandler(&recordHeldTestLine);
        const KvHeldMessages first;
        return true;
    }();
    Q_UNUSED(installed);
    const std::lock_guard<std::mutex> lock(g_heldTestMutex);
    g_heldTestLines.clear();
}

} // namespace

// A worker's messages held for a thread that itself works ahead and holds its own are held there again when given,
// after what that thread held before and before what it gives later, so they come out where that thread's work is
// taken.
TEST(KvHeldMessages, MessagesGivenOnAHoldingThreadAreHeldThere)
{
    recordBehindHeldMessages();
    KvHeldMessages read;
    KvHeldMessages ahead;
    std::thread reader([&read] {
        read.hold();
        qWarning("read");
        read.release();
    });
    reader.join();
    EXPECT_EQ(heldTestLines().join(QLatin1Char('|')).toStdString(), "");

    std::thread worker([&] {
        ahead.hold();
        qWarning("before the read");
        read.give();
        qWarning("after the read");
        ahead.release();
    });
    worker.join();
    EXPECT_EQ(heldTestLines().join(QLatin1Char('|')).toStdString(), "");

    qWarning("taken");
    ahead.give();
    EXPECT_EQ(heldTestLines().join(QLatin1Char('|')).toStdString(), "taken|before the read|read|after the read");
}
