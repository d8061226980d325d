#include "toolkit/personalities/KvPersonalityTemplateLoad.h"

#include "base/KvHeldMessages.h"
#include "base/KvWorkerObjects.h"
#include "toolkit/personalities/IKvLocalPathUtils.h"
#include "toolkit/personalities/KvPersonalityFileReader.h"
#include "toolkit/personalities/KvPersonalityTemplateManager.h"

#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace orvia::config_toolkit::content {

namespace {

using personalities::KvTemplateRead;

// The template files are read by at most this many threads at once.
constexpr int maxTemplateReaders = 4;

// Adds the template read, or warns why the file could not be read.
void addTemplateRead(KvPersonalityTemplateManager &manager, KvTemplateRead read)
{
    if (read.error.isFailure()) {
        qWarning().noquote() << read.error.message();
        return;
    }
    manager.addTemplate(std::move(read.record));
}

} // namespace

// Template files read on worker threads, each file's result and messages taken in the files' order on the thread
// that made the reads, so that the catalogue and the output are those of reading the files one after another there.
// The objects the readers make belong to that thread once the reads are done.
//
// The reads share the byte bound while they run, so that together they never hold more than it allows; but which of
// them a shared bound stops depends on how the threads interleave. Which templates the bound refuses depends on the
// files alone: each file counts against what the files before it, in their order, kept. A read whose outcome the
// other reads may have changed is read again, alone, as it would be read in that order.
class KvPersonalityTemplateLoad::Reads
{
public:
    // Starts the workers; make it on the thread that takes the reads.
    Reads(const std::vector<QFileInfo> &files, const KvBackendEnvironment &environment,
          const personalities::KvTemplateLimits &limits, int workers)
        : m_environment(environment)
        , m_limits(limits)
        , m_owner(QThread::currentThread())
        , m_ownerObjects(KvWorkerObjects::current())
    {
        for (const QFileInfo &file : files) {
            m_reads.push_back(std::make_unique<FileRead>());
            m_reads.back()->file = file;
        }
        for (int worker = 0; worker < workers; ++worker) {
            m_workers.emplace_back(QThread::create([this] { work(); }));
            m_workers.back()->start();
            // A thread the system would not start is neither running nor finished.
            if (!m_workers.back()->isRunning() && !m_workers.back()->isFinished())
                m_workers.pop_back();
        }
    }
    // Waits for the workers; files not started yet are not read, and what was not taken is dropped.
    ~Reads()
    {
        m_next = m_reads.size();
        for (const auto &worker : m_workers)
            worker->wait();
    }
    Reads(const Reads &) = delete;
    Reads &operator=(const Reads &) = delete;

    // Waits for the read of the file at the index and hands its result over, its messages given, as reading the
    // files one after another would give it; rethrows what the read threw. Once per file, in the files' order.
    KvTemplateRead take(std::size_t index)
    {
        FileRead &read = *m_reads[index];
        // Without a worker every file is read here, as it is taken: in the files' order.
        if (m_workers.empty())
            return keep(personalities::readCountedPersonalityFile(read.file, m_environment, m_limits));
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_readDone.wait(lock, [&read] { return read.done; });
        }
        if (read.failure)
            std::rethrow_exception(read.failure);
        if (!keepsItsOutcome(read.result)) {
            // What it built and said is dropped; the reading alone says what the file gives.
            dropBytesOf(read.result);
            read.result = personalities::KvTemplateRead();
            return keep(readAlone(read.file));
        }
        read.messages.give();
        return keep(std::move(read.result));
    }

private:
    struct FileRead
    {
        QFileInfo file;
        KvHeldMessages messages;
        KvTemplateRead result;
        std::exception_ptr failure;
        bool done = false;
    };

    void work()
    {
        KvWorkerObjects objects;
        for (std::size_t index = m_next++; index < m_reads.size(); index = m_next++) {
            FileRead &read = *m_reads[index];
            read.messages.hold();
            try {
                read.result = personalities::readCountedPersonalityFile(read.file, m_environment, m_limits);
            } catch (...) {
                read.failure = std::current_exception();
            }
            read.messages.release();
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                read.done = true;
            }
            m_readDone.notify_all();
        }
        objects.moveTo(m_owner, m_ownerObjects);
    }

    // Whether the read gives what it would give after the files before it, read one after another: it was not
    // stopped by the bound the reads shared, and the bytes it made fit in what the templates kept so far left.
    bool keepsItsOutcome(const KvTemplateRead &read) const
    {
        return !read.overByteBound && m_kept + read.copiedBytes <= m_limits.maxBytes;
    }

    // The file read on this thread with the bytes the templates kept so far counted.
    KvTemplateRead readAlone(const QFileInfo &file) const
    {
        personalities::KvTemplateLimits alone = m_limits;
        alone.bytesMade = std::make_shared<std::atomic<qint64>>(m_kept);
        KvTemplateRead read = personalities::readCountedPersonalityFile(file, m_environment, alone);
        // The reads still running count what it holds.
        if (read.error.isSuccess())
            *m_limits.bytesMade += read.copiedBytes;
        return read;
    }

    // The bytes of a template read that is not kept no longer count against the reads still running.
    void dropBytesOf(const KvTemplateRead &read) const
    {
        if (read.error.isSuccess())
            *m_limits.bytesMade -= read.copiedBytes;
    }

    KvTemplateRead keep(KvTemplateRead read)
    {
        if (read.error.isSuccess())
            m_kept += read.copiedBytes;
        return read;
    }

    const KvBackendEnvironment &m_environment;
    const personalities::KvTemplateLimits m_limits;
    QThread *const m_owner;
    KvWorkerObjects *const m_ownerObjects;
    std::vector<std::unique_ptr<FileRead>> m_reads;
    std::atomic<std::size_t> m_next { 0 };
    std::mutex m_mutex;
    std::condition_variable m_readDone;
    std::vector<std::unique_ptr<QThread>> m_workers;
    // The bytes the templates taken so far made, those that were refused left out.
    qint64 m_kept = 0;
};

KvPersonalityTemplateLoad::KvPersonalityTemplateLoad(IKvLocalPathUtils &paths, const KvBackendEnvironment &environment)
    : m_environment(environment)
{
    paths.forEachFile(QStringLiteral("personalities"), QStringLiteral("kvpersonality"),
                      [this](const QFileInfo &file) { m_files.push_back(file); });
    const int workers = std::min({ int(m_files.size()), QThread::idealThreadCount(), maxTemplateReaders });
    // The objects a reader makes (the schema validator's) must be handed to this thread; without that, or with one
    // file, the files are read at finish().
    if (workers >= 2 && KvWorkerObjects::install())
        m_reads
            = std::make_unique<Reads>(m_files, environment, personalities::KvTemplateLimits::fromSettings(), workers);
}

KvPersonalityTemplateLoad::~KvPersonalityTemplateLoad() = default;

void KvPersonalityTemplateLoad::finish(KvPersonalityTemplateManager &manager)
{
    if (!m_reads) {
        const auto limits = personalities::KvTemplateLimits::fromSettings();
        for (const QFileInfo &file : m_files)
            addTemplateRead(manager, personalities::readCountedPersonalityFile(file, m_environment, limits));
        return;
    }
    for (std::size_t index = 0; index < m_files.size(); ++index)
        addTemplateRead(manager, m_reads->take(index));
    m_reads.reset();
}

} // namespace orvia::config_toolkit::content
