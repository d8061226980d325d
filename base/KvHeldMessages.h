#pragma once

#include <QString>
#include <QtGlobal>

#include <mutex>
#include <string>
#include <vector>

namespace orvia::config_toolkit {

// The Qt messages one thread gives while it works ahead for another, held to be given later, in their order, where
// the work is taken, so that the output reads as if the work had been done there. Messages of every other thread,
// and fatal ones, pass on at once.
//
// The first object installs a message handler in front of the one installed then, for the life of the process; make
// it on the main thread before the worker starts.
class KvHeldMessages
{
public:
    KvHeldMessages();
    // Drops what it still holds.
    ~KvHeldMessages();
    KvHeldMessages(const KvHeldMessages &) = delete;
    KvHeldMessages &operator=(const KvHeldMessages &) = delete;

    // Holds the calling thread's messages here until release(); one object per thread at a time.
    void hold();
    void release();
    // Gives the held messages, in their order, as if the calling thread gave them now: a thread that holds its own
    // messages holds these too.
    void give();

private:
    struct Message
    {
        QtMsgType type;
        std::string file;
        int line;
        std::string function;
        std::string category;
        QString text;
    };

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);
    static void pass(QtMsgType type, const QMessageLogContext &context, const QString &text);
    void keep(QtMsgType type, const QMessageLogContext &context, const QString &text);

    std::mutex m_mutex;
    std::vector<Message> m_messages;
};

} // namespace orvia::config_toolkit
