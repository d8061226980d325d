#include "base/KvHeldMessages.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>
#include <mutex>

using namespace orvia::config_toolkit;

namespace {

Q_LOGGING_CATEGORY(heldTestCategory, "kv.test.held")

// Every message that reaches the handler installed before any holder, as "type:category:text".
std::mutex g_heldTestMutex;
QStringList g_heldTestSeen;
QtMessageHandler g_heldTestPrevious = nullptr;

void recordHeldTestMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!text.startsWith(QLatin1String("held-test "))) {
        if (g_heldTestPrevious)
            g_heldTestPrevious(type, context, text);
        return;
    }
    const std::lock_guard<std::mutex> lock(g_heldTestMutex);
    g_heldTestSeen << QStringLiteral("%1:%2:%3")
                          .arg(int(type))
                          .arg(QString::fromUtf8(context.category ? context.category : ""))
                          .arg(text.mid(10));
}

// Installed before main, so that the holders' handler comes in front of it.
const bool heldTestRecorderInstalled = [] {
    g_heldTestPrevious = qInstallMessageHandler(recordHeldTestMessage);
    return true;
}();

QStringList takeSeen()
{
    const std::lock_guard<std::mutex> lock(g_heldTestMutex);
    return std::exchange(g_heldTestSeen, {});
}

QString seen(QtMsgType type, const char *category, const char *text)
{
    return QStringLiteral("%1:%2:%3").arg(int(type)).arg(QString::fromUtf8(category)).arg(QString::fromUtf8(text));
}

} // namespace

// The holding thread's messages wait for give() and then come in their order, type and category; messages of
// other threads, and of the holding thread once released, pass at once.
TEST(KvHeldMessages, TheHoldingThreadsMessagesComeWhenGivenInTheirOrder)
{
    ASSERT_TRUE(heldTestRecorderInstalled);
    takeSeen();
    KvHeldMessages held;
    std::unique_ptr<QThread> worker(QThread::create([&held] {
        held.hold();
        qInfo("held-test first");
        qCWarning(heldTestCategory, "held-test second");
        held.release();
        qInfo("held-test after the release");
    }));
    qInfo("held-test main before");
    worker->start();
    ASSERT_TRUE(worker->wait(30000));
    qInfo("held-test main after");

    EXPECT_EQ(takeSeen(),
              (QStringList { seen(QtInfoMsg, "default", "main before"), seen(QtInfoMsg, "default", "after the release"),
                             seen(QtInfoMsg, "default", "main after") }));
    held.give();
    EXPECT_EQ(takeSeen(),
              (QStringList { seen(QtInfoMsg, "default", "first"), seen(QtWarningMsg, "kv.test.held", "second") }));
    held.give();
    EXPECT_TRUE(takeSeen().isEmpty());
}

// Messages never given are dropped with their holder.
TEST(KvHeldMessages, MessagesNeverGivenAreDropped)
{
    takeSeen();
    {
        KvHeldMessages held;
        std::unique_ptr<QThread> worker(QThread::create([&held] {
            held.hold();
            qWarning("held-test dropped");
            held.release();
        }));
        worker->start();
        ASSERT_TRUE(worker->wait(30000));
    }
    EXPECT_TRUE(takeSeen().isEmpty());
}

// A worker's messages held for a thread that itself works ahead and holds its own are held there again when given,
// after what that thread held before and before what it gives later, so they come out where that thread's work is
// taken.
TEST(KvHeldMessages, MessagesGivenOnAHoldingThreadAreHeldThere)
{
    takeSeen();
    KvHeldMessages read;
    KvHeldMessages ahead;
    std::unique_ptr<QThread> reader(QThread::create([&read] {
        read.hold();
        qWarning("held-test read");
        read.release();
    }));
    reader->start();
    ASSERT_TRUE(reader->wait(30000));
    EXPECT_TRUE(takeSeen().isEmpty());

    std::unique_ptr<QThread> worker(QThread::create([&] {
        ahead.hold();
        qWarning("held-test before the read");
        read.give();
        qWarning("held-test after the read");
        ahead.release();
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(30000));
    EXPECT_TRUE(takeSeen().isEmpty());

    qWarning("held-test taken");
    ahead.give();
    EXPECT_EQ(takeSeen(),
              (QStringList { seen(QtWarningMsg, "default", "taken"), seen(QtWarningMsg, "default", "before the read"),
                             seen(QtWarningMsg, "default", "read"), seen(QtWarningMsg, "default", "after the read") }));
}
