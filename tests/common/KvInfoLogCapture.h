#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace orvia::test {

// Collects the lines of the information log (qInfo) and of the debug log (qDebug) while it lives; other messages go
// on to the previous handler.
class KvInfoLogCapture
{
public:
    KvInfoLogCapture()
    {
        lines().clear();
        debugLines().clear();
        previous() = qInstallMessageHandler(&KvInfoLogCapture::handle);
    }
    ~KvInfoLogCapture() { qInstallMessageHandler(previous()); }
    KvInfoLogCapture(const KvInfoLogCapture &) = delete;
    KvInfoLogCapture &operator=(const KvInfoLogCapture &) = delete;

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
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtInfoMsg)
            lines() << message;
        else if (type == QtDebugMsg)
            debugLines() << message;
        else if (previous())
            previous()(type, context, message);
    }
};

} // namespace orvia::test
