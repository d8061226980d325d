#include "base/KvWorkerObjects.h"

#include <QObject>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

// QtCore's hook table, stable across Qt 5: its first entries give its version and size; the entries for objects
// made and destroyed hold callbacks, or zero.
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace orvia::config_toolkit {

namespace {

enum HookIndex { HookDataSize = 1, AddQObject = 3, RemoveQObject = 4 };
using ObjectHook = void (*)(QObject *);

thread_local KvWorkerObjects *t_objectRecord = nullptr;
// An object the worker made can be destroyed on another thread: Qt itself moves some of its own helpers to the main
// thread. Every record hears of every destruction while it lasts.
std::mutex g_objectRecordsMutex;
std::vector<KvWorkerObjects *> g_objectRecords;
std::atomic<int> g_objectRecordCount { 0 };
ObjectHook g_previousAdded = nullptr;
ObjectHook g_previousRemoved = nullptr;

} // namespace

bool KvWorkerObjects::install()
{
    static const bool installed = [] {
        if (qtHookData[HookDataSize] <= RemoveQObject)
            return false;
        g_previousAdded = reinterpret_cast<ObjectHook>(qtHookData[AddQObject]);
        g_previousRemoved = reinterpret_cast<ObjectHook>(qtHookData[RemoveQObject]);
        qtHookData[AddQObject] = reinterpret_cast<quintptr>(&KvWorkerObjects::added);
        qtHookData[RemoveQObject] = reinterpret_cast<quintptr>(&KvWorkerObjects::removed);
        return true;
    }();
    return installed;
}

KvWorkerObjects::KvWorkerObjects()
{
    Q_ASSERT(!t_objectRecord);
    const std::lock_guard<std::mutex> lock(g_objectRecordsMutex);
    g_objectRecords.push_back(this);
    ++g_objectRecordCount;
    t_objectRecord = this;
}

KvWorkerObjects::~KvWorkerObjects()
{
    t_objectRecord = nullptr;
    const std::lock_guard<std::mutex> lock(g_objectRecordsMutex);
    g_objectRecords.erase(std::find(g_objectRecords.begin(), g_objectRecords.end(), this));
    --g_objectRecordCount;
}

KvWorkerObjects *KvWorkerObjects::current()
{
    return t_objectRecord;
}

void KvWorkerObjects::moveTo(QThread *thread, KvWorkerObjects *threadRecord)
{
    // Objects of this thread are destroyed only on it, so those found here stay while they move; those Qt has
    // moved elsewhere are not ours to move.
    std::vector<QObject *> roots;
    {
        const std::lock_guard<std::mutex> lock(g_objectRecordsMutex);
        for (QObject *object : m_objects) {
            if (object->thread() == QThread::currentThread() && !object->parent())
                roots.push_back(object);
        }
        m_objects.clear();
        // Handed over before they move: one destroyed once it has moved leaves that record as it leaves this one.
        if (threadRecord)
            threadRecord->m_objects.insert(roots.begin(), roots.end());
    }
    for (QObject *object : roots)
        object->moveToThread(thread);
}

void KvWorkerObjects::added(QObject *object)
{
    if (KvWorkerObjects *record = t_objectRecord) {
        const std::lock_guard<std::mutex> lock(g_objectRecordsMutex);
        record->m_objects.insert(object);
    }
    if (g_previousAdded)
        g_previousAdded(object);
}

void KvWorkerObjects::removed(QObject *object)
{
    if (g_objectRecordCount.load() > 0) {
        const std::lock_guard<std::mutex> lock(g_objectRecordsMutex);
        for (KvWorkerObjects *record : g_objectRecords)
            record->m_objects.erase(object);
    }
    if (g_previousRemoved)
        g_previousRemoved(object);
}

} // namespace orvia::config_toolkit
