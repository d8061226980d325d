#pragma once

#include <unordered_set>

class QObject;
class QThread;

namespace orvia::config_toolkit {

// The QObjects one thread makes while it works ahead for another. Before the worker ends, every object it made that
// has no parent moves, with its children, to the thread that takes the work, so that their signals, timers and
// deferred deletions run there as if that thread had made them.
//
// Qt tells of every object made and destroyed through the hook table its debugging tools use; install() chains onto
// it once, on the main thread, before any worker starts.
class KvWorkerObjects
{
public:
    // False when this Qt offers no hook table: then nothing can be recorded and no work should be done ahead.
    static bool install();

    // Records the objects the calling thread makes from now on, until destroyed; one record per thread at a time.
    KvWorkerObjects();
    ~KvWorkerObjects();
    KvWorkerObjects(const KvWorkerObjects &) = delete;
    KvWorkerObjects &operator=(const KvWorkerObjects &) = delete;

    // The record of the calling thread, or null.
    static KvWorkerObjects *current();

    // Moves every recorded object without a parent to the thread. Call it on the recording thread. A worker that
    // works ahead for another worker hands its objects to that worker's record too, so that they move on with it.
    void moveTo(QThread *thread, KvWorkerObjects *threadRecord = nullptr);

private:
    static void added(QObject *object);
    static void removed(QObject *object);

    std::unordered_set<QObject *> m_objects;
};

} // namespace orvia::config_toolkit
