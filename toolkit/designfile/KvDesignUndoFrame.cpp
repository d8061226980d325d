#include "toolkit/designfile/KvDesignUndoFrame.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace orvia::config_toolkit {

namespace {

// A run without a graphical application (the headless generation) has no cursor to change.
bool hasCursor()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

KvDesignUndoFrame::KvDesignUndoFrame()
{
    showWaitCursor();
}

KvDesignUndoFrame::KvDesignUndoFrame(const std::function<void()> &onUndoRedo)
{
    runCallback(onUndoRedo);
    showWaitCursor();
}

KvDesignUndoFrame::~KvDesignUndoFrame()
{
    if (m_cursorSet)
        QGuiApplication::restoreOverrideCursor();
}

void KvDesignUndoFrame::showWaitCursor()
{
    m_cursorSet = hasCursor();
    if (m_cursorSet)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void KvDesignUndoFrame::runCallback(const std::function<void()> &onUndoRedo)
{
    if (onUndoRedo)
        onUndoRedo();
}

} // namespace orvia::config_toolkit
