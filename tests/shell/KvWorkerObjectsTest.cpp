#include "shell/KvWorkerObjects.h"

#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>

using namespace orvia::config_toolkit;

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
