/*
 * Routes Qt's messages through one process-wide handler, which stores them in the object the
 * calling thread has set as its holder or else passes them to the handler that was there before.
 * hold() and release() set and clear a thread-local pointer, so choosing the route needs no lock.
 * The stored list has a mutex of its own, since give() may run on another thread than keep().
 */
#include "base/KvHeldMessages.h"

#include <cstdio>

namespace orvia::config_toolkit {

namespace {

thread_local KvHeldMessages *t_messageHolder = nullptr;
QtMessageHandler g_handlerBeforeHolding = nullptr;

const char *heldContextText(const std::string &text, bool given)
{
    return given ? text.c_str() : nullptr;
}

} // namespace

KvHeldMessages::KvHeldMessages()
{
    // Installed once for all objects: a second install would return handle() itself as the earlier
    // handler, and pass() would then call it without end.
    static const bool installed = [] {
        g_handlerBeforeHolding = qInstallMessageHandler(&KvHeldMessages::handle);
        return true;
    }();
    Q_UNUSED(installed);
}

KvHeldMessages::~KvHeldMessages() = default;

void KvHeldMessages::hold()
{
    Q_ASSERT(!t_messageHolder);
    t_messageHolder = this;
}

void KvHeldMessages::release()
{
    t_messageHolder = nullptr;
}

void KvHeldMessages::give()
{
    // Taken out under the lock and given after it: qt_message_output() comes back through
    // handle(), and a thread holding on this same object would lock m_mutex twice.
    std::vector<Message> messages;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        messages.swap(m_messages);
    }
    for (const Message &message : messages) {
        // The context only points at the strings, which live in the local list during the call; a
        // text that was null when kept becomes null again.
        const QMessageLogContext context(heldContextText(message.file, !message.file.empty()), message.line,
                                         heldContextText(message.function, !message.function.empty()),
                                         heldContextText(message.category, !message.category.empty()));
        qt_message_output(message.type, context, message.text);
    }
}

void KvHeldMessages::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Qt ends the process after a fatal message, so a held one would never be given.
    if (t_messageHolder && type != QtFatalMsg)
        t_messageHolder->keep(type, context, text);
    else
        pass(type, context, text);
}

// Qt's own handler has no name to call it by: without a handler before, the message is written as Qt writes it.
void KvHeldMessages::pass(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (g_handlerBeforeHolding)
        g_handlerBeforeHolding(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, text)));
}

void KvHeldMessages::keep(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A std::string cannot be built from a null pointer, so a missing text is kept as an empty
    // one.
    m_messages.push_back({ type, context.file ? context.file : "", context.line,
                           context.function ? context.function : "", context.category ? context.category : "", text });
}

} // namespace orvia::config_toolkit
