/*
 * Swaps in a Qt message handler that sorts messages into two static lists, which stay readable
 * after the object is gone until the next one clears them.
 */
#pragma once

#include <QStringList>
#include <QtGlobal>

namespace orvia::test {

// Collects the information and debug lines logged while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        lines().clear();
        debugLines().clear();
        // The handler is global to the process, so nested captures have to end in reverse order.
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    // A copy would put the previous handler back a second time.
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }
    static QStringList &debugLines()
    {
        static QStringList captured;
        return captured;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Warnings and worse are dropped, not passed on.
        if (type == QtInfoMsg)
            lines() << message;
        else if (type == QtDebugMsg)
            debugLines() << message;
    }
    QtMessageHandler m_previous;
};

} // namespace orvia::test
