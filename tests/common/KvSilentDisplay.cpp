#include "tests/common/KvSilentDisplay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvia::test {

namespace {

constexpr int firstDisplay = 50;
constexpr int lastDisplay = 400;

// A socket bound to the loopback address and port 6000 + the display number, trying the numbers in turn; -1 when
// none is free.
int bindDisplaySocket(int &display)
{
    for (display = firstDisplay; display <= lastDisplay; ++display) {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket < 0)
            return -1;
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(6000 + display));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return socket;
        ::close(socket);
    }
    return -1;
}

QString displayName(int display)
{
    return QStringLiteral("127.0.0.1:%1").arg(display);
}

} // namespace

KvSilentDisplay::KvSilentDisplay()
{
    int display = 0;
    m_socket = bindDisplaySocket(display);
    if (m_socket < 0)
        return;
    if (::listen(m_socket, 64) != 0) {
        ::close(m_socket);
        m_socket = -1;
        return;
    }
    m_name = displayName(display);
}

KvSilentDisplay::~KvSilentDisplay()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

QString KvSilentDisplay::refusingDisplay()
{
    int display = 0;
    const int socket = bindDisplaySocket(display);
    if (socket < 0)
        return QString();
    // Bound but never listening: the port is free again once closed, and connections to it are refused.
    ::close(socket);
    return displayName(display);
}

} // namespace orvia::test
