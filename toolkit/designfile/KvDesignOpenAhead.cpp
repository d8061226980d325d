/*
 * Runs one open on a worker thread and keeps its result or exception until the owning thread takes
 * or discards it. The worker writes both without a lock, which works because the owner touches
 * them only after wait() has joined the thread. Taking or discarding ends the pending state.
 */
#include "toolkit/designfile/KvDesignOpenAhead.h"

#include "base/KvWorkerObjects.h"
#include "toolkit/design/IKvBackendServer.h"

#include <QThread>

namespace orvia::config_toolkit {

bool KvDesignOpenAhead::Request::operator==(const Request &other) const
{
    return libraryOverride == other.libraryOverride && toolsOverride == other.toolsOverride && path == other.path
        && toolsDirectory == other.toolsDirectory && checksDevices == other.checksDevices;
}

bool KvDesignOpenAhead::isPossible()
{
    return KvWorkerObjects::install();
}

KvDesignOpenAhead::KvDesignOpenAhead(Request request, Open open)
    : m_request(std::move(request))
    , m_open(std::move(open))
    , m_owner(QThread::currentThread())
{
    // Qt's hook table is written here, before the worker exists.
    KvWorkerObjects::install();
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->start();
    // A thread the system would not start is neither running nor finished: nothing is opened ahead then, and the
    // window opens the file itself.
    if (!m_thread->isRunning() && !m_thread->isFinished()) {
        m_thread.reset();
        m_pending = false;
    }
}

KvDesignOpenAhead::~KvDesignOpenAhead()
{
    discard();
}

void KvDesignOpenAhead::run()
{
    m_messages.hold();
    {
        KvWorkerObjects objects;
        try {
            m_opened = m_open(m_request);
        } catch (...) {
            // An exception leaving the thread's function would end the program, so it is stored
            // for take() to rethrow.
            m_failure = std::current_exception();
        }
        // Qt lets an object be pushed only from the thread it lives in, so the worker does this
        // before it ends, after a failed open too.
        objects.moveTo(m_owner);
    }
    m_messages.release();
}

void KvDesignOpenAhead::wait()
{
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
}

KvDesignOpenAhead::Opened KvDesignOpenAhead::take()
{
    Q_ASSERT(m_pending);
    wait();
    // Cleared before the rethrow below, so a failed open no longer counts as pending.
    m_pending = false;
    m_messages.give();
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    Opened opened = std::move(*m_opened);
    m_opened.reset();
    return opened;
}

void KvDesignOpenAhead::discard()
{
    wait();
    m_pending = false;
    m_opened.reset();
    m_failure = nullptr;
}

} // namespace orvia::config_toolkit
