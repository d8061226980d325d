/*
 * Start-up fixes the base directory once; delivery then runs through notify, which turns a failed
 * allocation into the end of the run, and on to event.
 */
#include "app/KvApplication.h"

#include "base/KvOutOfMemory.h"

#include <QFileOpenEvent>

#include <new>

namespace orvia::config_toolkit {

KvApplication::KvApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_startDirectory(QDir::current())
{
}

KvApplication::~KvApplication() = default;

bool KvApplication::notify(QObject *receiver, QEvent *event)
{
    // No exception may pass through Qt's event loop.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        // Does not return, so this path needs no result.
        KvOutOfMemory::exit();
    }
}

bool KvApplication::event(QEvent *event)
{
    if (event->type() == QEvent::FileOpen) {
        const auto *openEvent = dynamic_cast<QFileOpenEvent *>(event);
        // Started in /work, "a.cfg" is emitted as /work/a.cfg; an absolute name stays as it is.
        if (openEvent && !openEvent->file().isEmpty())
            emit openFile(m_startDirectory.absoluteFilePath(openEvent->file()));
    }
    return QApplication::event(event);
}

} // namespace orvia::config_toolkit

#include "moc_KvApplication.cpp"
