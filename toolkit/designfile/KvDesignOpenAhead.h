#pragma once

#include "base/KvHeldMessages.h"
#include "base/KvResultOrError.h"
#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace orvia::config_toolkit {

class IKvBackendServer;

// A design opened ahead on a second thread while the program builds its window: the backend server and the open
// that the design-file manager would make itself, handed to the manager when it opens the same file through the same
// library and tools. The messages the open gave are given when the manager takes it, so the output reads as if the
// manager had opened the file then; the objects it made belong to the taking thread by then.
class KvDesignOpenAhead
{
public:
    // What the open is made for; the manager takes it only for an open of exactly this.
    struct Request
    {
        QString libraryOverride;
        QString toolsOverride;
        QString path;
        QString toolsDirectory;
        // Whether the devices the design should hold are checked once it is open: the check changes its notices.
        bool checksDevices = false;

        bool operator==(const Request &other) const;
    };
    struct Opened
    {
        KvResultOrError<std::unique_ptr<IKvBackendServer>> server;
        config::ipc::KvErr error;
    };
    using Open = std::function<Opened(const Request &)>;

    // False where the objects a worker makes cannot be handed over: then nothing is opened ahead.
    static bool isPossible();

    // Starts the open; make it on the thread that will take it.
    KvDesignOpenAhead(Request request, Open open);
    // Waits for the open; what nobody took is closed, and its messages are dropped.
    ~KvDesignOpenAhead();
    KvDesignOpenAhead(const KvDesignOpenAhead &) = delete;
    KvDesignOpenAhead &operator=(const KvDesignOpenAhead &) = delete;

    const Request &request() const { return m_request; }
    // Whether the open is still there to be taken.
    bool isPending() const { return m_pending; }
    // Waits for the open and hands it over, its messages given; rethrows what the open threw. Once only.
    Opened take();
    // Waits for the open and closes what it opened, without a word: it holds the design's lock.
    void discard();

private:
    void run();
    void wait();

    Request m_request;
    Open m_open;
    QThread *m_owner;
    KvHeldMessages m_messages;
    std::optional<Opened> m_opened;
    std::exception_ptr m_failure;
    std::unique_ptr<QThread> m_thread;
    bool m_pending = true;
};

} // namespace orvia::config_toolkit
