/*
 * Fakes mouse input on an X server over its own xcb connection and runs the Qt event loop in small
 * slices for tests. The constructor must have connected, found XTEST and taken a root window
 * before input can be sent; otherwise moveTo, press and release do nothing, since they all go
 * through fakeInput. The server acts on each request at once, but the program under test sees the
 * result only while its event loop runs, which is why clickAt waits before and after the click.
 */
#include "tests/plexa/ui/display/KvXTestPointer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace orvia::test {

namespace {

// The XTEST request that fakes one input event (minor opcode 2), laid out as the protocol defines it.
struct FakeInputRequest
{
    quint8 majorOpcode;
    quint8 minorOpcode;
    quint16 length;
    quint8 type;
    quint8 detail;
    quint8 pad0[2];
    quint32 time;
    quint32 root;
    quint8 pad1[8];
    qint16 rootX;
    qint16 rootY;
    quint8 pad2[7];
    quint8 deviceId;
};
static_assert(sizeof(FakeInputRequest) == 36, "XTEST FakeInput is 36 bytes");

constexpr quint8 fakeInputOpcode = 2;
constexpr quint8 buttonPressType = 4;
constexpr quint8 buttonReleaseType = 5;
constexpr quint8 motionType = 6;
constexpr quint8 leftButton = 1;

// Not const, because xcb stores its own id for the extension in the second field at the first
// lookup.
xcb_extension_t xtestExtension = { "XTEST", 0 };

} // namespace

bool processEventsUntil(const std::function<bool()> &condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns without handling
    // any event.
    while (!condition() && timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return condition();
}

void processEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

KvXTestPointer::KvXTestPointer()
{
    m_connection = xcb_connect(nullptr, nullptr);
    if (!m_connection || xcb_connection_has_error(m_connection))
        return;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection, &xtestExtension);
    if (!extension || !extension->present)
        return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_available = true;
}

KvXTestPointer::~KvXTestPointer()
{
    // Asks for the connection, not for m_available: xcb wants a failed connection disconnected
    // too.
    if (m_connection)
        xcb_disconnect(m_connection);
}

void KvXTestPointer::fakeInput(quint8 type, quint8 detail, const QPoint &position)
{
    if (!m_available)
        return;
    // The opcodes and the length stay zero here, as xcb fills them in when it sends.
    FakeInputRequest request {};
    request.type = type;
    request.detail = detail;
    request.root = m_root;
    request.rootX = static_cast<qint16>(position.x());
    request.rootY = static_cast<qint16>(position.y());
    const xcb_protocol_request_t protocol = { 2, &xtestExtension, fakeInputOpcode, 1 };
    // xcb_send_request uses the two entries in front of the vector it is given, so the request
    // starts at parts[2].
    struct iovec parts[4];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof(request);
    parts[3].iov_base = nullptr;
    parts[3].iov_len = 0;
    xcb_send_request(m_connection, 0, parts + 2, &protocol);
    // A round trip: once it returns, the server has acted on the fake event.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void KvXTestPointer::moveTo(const QPoint &globalPosition)
{
    fakeInput(motionType, 0, globalPosition);
}

void KvXTestPointer::press()
{
    // A button event ignores the position, so it acts where the last moveTo left the pointer.
    fakeInput(buttonPressType, leftButton, QPoint());
}

void KvXTestPointer::release()
{
    fakeInput(buttonReleaseType, leftButton, QPoint());
}

void KvXTestPointer::clickAt(const QPoint &globalPosition)
{
    moveTo(globalPosition);
    processEventsFor(100);
    // Press and release back to back, as a quick click (or xdotool click) gives them.
    press();
    release();
    processEventsFor(300);
}

} // namespace orvia::test
