#pragma once

#include <QString>

namespace orvia::test {

// X11 displays on the loopback address, named as DISPLAY names them ("127.0.0.1:N", port 6000 + N), for runs that
// must end whatever the display does. The silent one accepts connections and never answers them, as a stopped
// server does: the system completes each connection into the listening socket's queue and nothing reads it.
class KvSilentDisplay
{
public:
    KvSilentDisplay();
    ~KvSilentDisplay();
    KvSilentDisplay(const KvSilentDisplay &) = delete;
    KvSilentDisplay &operator=(const KvSilentDisplay &) = delete;

    // Empty when no port was free.
    QString name() const { return m_name; }

    // A display where nothing listens, so that every connection is refused; empty when no port was free.
    static QString refusingDisplay();

private:
    int m_socket = -1;
    QString m_name;
};

} // namespace orvia::test
