#pragma once

#include <QPoint>
#include <QtGlobal>

#include <functional>

struct xcb_connection_t;

namespace orvia::test {

// Real pointer input on the X display named by DISPLAY, through the server's XTEST extension: the server
// moves the pointer and presses buttons as if a mouse did, so pointer grabs and popups behave as for a user.
class KvXTestPointer
{
public:
    KvXTestPointer();
    ~KvXTestPointer();
    KvXTestPointer(const KvXTestPointer &) = delete;
    KvXTestPointer &operator=(const KvXTestPointer &) = delete;

    // Whether the display was reached and offers the XTEST extension.
    bool isAvailable() const { return m_available; }

    void moveTo(const QPoint &globalPosition);
    void press();
    void release();
    // Moves there and clicks the left button, letting the program handle each step.
    void clickAt(const QPoint &globalPosition);

private:
    void fakeInput(quint8 type, quint8 detail, const QPoint &position);

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    bool m_available = false;
};

// Lets the program handle what arrived for about the given time.
void processEventsFor(int milliseconds);
// Lets the program handle events until the condition holds, for at most the given time; whether it holds.
bool processEventsUntil(const std::function<bool()> &condition, int milliseconds = 3000);

} // namespace orvia::test
