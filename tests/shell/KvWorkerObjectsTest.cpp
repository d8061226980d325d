#include "shell/KvWorkerObjects.h"

#include <QObject>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>

using orvia::config_toolkit::KvWorkerObjects;

namespace {

// Runs the work on a thread of its own and waits for it.
template<typename Work> void runOnWorkerThread(Work work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    thread->wait();
}

} // namespace

// A worker that works ahead for another worker hands its objects to that worker's record: they move on to the
// thread that takes the work in the end, with the objects that worker made itself; one destroyed in between is left
// out.
TEST(KvWorkerObjects, ObjectsOfAWorkersHelperMoveOnWithTheWorkersOwn)
{
    ASSERT_TRUE(KvWorkerObjects::install());
    QThread *const taker = QThread::currentThread();
    QObject *own = nullptr;
    QObject *helpers = nullptr;
    QThread *helpersThreadBeforeTaking = nullptr;
    runOnWorkerThread([&] {
        KvWorkerObjects objects;
        own = new QObject;
        QThread *const worker = QThread::currentThread();
        KvWorkerObjects *const workerObjects = KvWorkerObjects::current();
        QObject *gone = nullptr;
        runOnWorkerThread([&] {
            KvWorkerObjects helperObjects;
            helpers = new QObject;
            gone = new QObject;
            helperObjects.moveTo(worker, workerObjects);
        });
        delete gone;
        helpersThreadBeforeTaking = helpers->thread();
        objects.moveTo(taker);
    });
    const std::unique_ptr<QObject> ownOwner(own);
    const std::unique_ptr<QObject> helpersOwner(helpers);
    EXPECT_NE(helpersThreadBeforeTaking, taker);
    EXPECT_EQ(own->thread(), taker);
    EXPECT_EQ(helpers->thread(), taker);
    EXPECT_EQ(KvWorkerObjects::current(), nullptr);
}
