#include "base/KvWorkerObjects.h"

#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>

using namespace orvia::config_toolkit;

namespace {

// Runs the work on a thread of its own and waits for it.
template<typename Work> void runOnWorkerThread(Work work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    thread->wait();
}

} // namespace

// What a worker makes while it records belongs to the thread given at the end, children with their parents; what
// it destroyed, or what another thread destroyed meanwhile, is not touched.
TEST(KvWorkerObjects, WhatTheWorkerMadeMovesWithItsChildrenAndWhatWasDestroyedIsLeftAlone)
{
    ASSERT_TRUE(KvWorkerObjects::install());
    QThread *const taker = QThread::currentThread();
    std::unique_ptr<QObject> root;
    QObject *child = nullptr;
    QObject *destroyedElsewhere = nullptr;
    QSemaphore handedOver;
    QSemaphore deleted;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        KvWorkerObjects objects;
        root = std::make_unique<QObject>();
        child = new QObject(root.get());
        delete new QObject;
        // Qt moves some of its own helpers to the main thread, where they are destroyed while the worker runs.
        destroyedElsewhere = new QObject;
        destroyedElsewhere->moveToThread(taker);
        handedOver.release();
        deleted.acquire();
        objects.moveTo(taker);
    }));
    worker->start();
    handedOver.acquire();
    delete destroyedElsewhere;
    deleted.release();
    ASSERT_TRUE(worker->wait(30000));

    EXPECT_EQ(root->thread(), taker);
    EXPECT_EQ(child->thread(), taker);
    EXPECT_EQ(child->parent(), root.get());
}

// Objects made on other threads while a worker records stay where they are.
TEST(KvWorkerObjects, ObjectsOfOtherThreadsAreNotRecorded)
{
    ASSERT_TRUE(KvWorkerObjects::install());
    QThread *const taker = QThread::currentThread();
    std::unique_ptr<QObject> workerObject;
    std::unique_ptr<QObject> otherObject;
    QSemaphore recording;
    QSemaphore made;
    std::unique_ptr<QThread> other(QThread::create([&] {
        recording.acquire();
        otherObject = std::make_unique<QObject>();
        made.release();
    }));
    std::unique_ptr<QThread> worker(QThread::create([&] {
        KvWorkerObjects objects;
        workerObject = std::make_unique<QObject>();
        recording.release();
        made.acquire();
        objects.moveTo(taker);
    }));
    other->start();
    worker->start();
    ASSERT_TRUE(worker->wait(30000));
    ASSERT_TRUE(other->wait(30000));

    EXPECT_EQ(workerObject->thread(), taker);
    EXPECT_EQ(otherObject->thread(), other.get());
}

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
