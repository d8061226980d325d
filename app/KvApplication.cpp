#include "app/KvApplication.h"

#include <QFileOpenEvent>

namespace orvia::config_toolkit {

KvApplication::KvApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_startDirectory(QDir::current())
{
}

KvApplication::~KvApplication() = default;

bool KvApplication::event(QEvent *event)
{
    if (event->type() == QEvent::FileOpen) {
        const auto *openEvent = dynamic_cast<QFileOpenEvent *>(event);
        if (openEvent && !openEvent->file().isEmpty())
            emit openFile(m_startDirectory.absoluteFilePath(openEvent->file()));
    }
    return QApplication::event(event);
}

} // namespace orvia::config_toolkit
