#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace orvia::test {

// Collects the lines of the warning log (qWarning) while it lives; other messages go on to the previous handler.
class KvWarningCapture
{
public:
    KvWarningCapture()
    {
        lines().clear();
        previous() = qInstallMessageHandler(&KvWarningCapture::handle);
    }
    ~KvWarningCapture() { qInstallMessageHandler(previous()); }
    KvWarningCapture(const KvWarningCapture &) = delete;
    KvWarningCapture &operator=(const KvWarningCapture &) = delete;

    static QStringList &lines()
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
        if (type == QtWarningMsg)
            lines() << message;
        else if (previous())
            previous()(type, context, message);
    }
};

} // namespace orvia::test
