#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>

namespace orvia::test {

// Collects, while it lives, the lines of the message kinds it is made for, one list each; other messages go on to
// the previous handler. Each set of kinds has lists of its own, so captures of different kinds may nest.
template<QtMsgType... Kinds> class KvLogCapture
{
public:
    KvLogCapture()
    {
        for (QStringList &captured : store())
            captured.clear();
        previous() = qInstallMessageHandler(&KvLogCapture::handle);
    }
    ~KvLogCapture() { qInstallMessageHandler(previous()); }
    KvLogCapture(const KvLogCapture &) = delete;
    KvLogCapture &operator=(const KvLogCapture &) = delete;

    // The lines of one of the captured kinds.
    static QStringList &lines(QtMsgType kind) { return store()[static_cast<std::size_t>(indexOf(kind))]; }

private:
    static std::array<QStringList, sizeof...(Kinds)> &store()
    {
        static std::array<QStringList, sizeof...(Kinds)> captured;
        return captured;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static int indexOf(QtMsgType kind)
    {
        constexpr std::array<QtMsgType, sizeof...(Kinds)> kinds { Kinds... };
        for (std::size_t index = 0; index < kinds.size(); ++index) {
            if (kinds[index] == kind)
                return static_cast<int>(index);
        }
        return -1;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        const int index = indexOf(type);
        if (index >= 0)
            store()[static_cast<std::size_t>(index)] << message;
        else if (previous())
            previous()(type, context, message);
    }
};

} // namespace orvia::test
