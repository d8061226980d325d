/*
 * Runs a step's callback and then holds a wait cursor in an optional member, so that the cursor
 * lives as long as the frame object.
 */
#include "toolkit/designfile/KvDesignUndoFrame.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace orvia::config_toolkit {

KvDesignUndoFrame::KvDesignUndoFrame()
{
    showWaitCursor();
}

KvDesignUndoFrame::KvDesignUndoFrame(const std::function<void()> &onUndoRedo)
{
    runCallback(onUndoRedo);
    showWaitCursor();
}

void KvDesignUndoFrame::showWaitCursor()
{
    // The cast also fails for a plain QCoreApplication; the optional then stays empty.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        m_waitCursor.emplace(Qt::WaitCursor);
}

void KvDesignUndoFrame::runCallback(const std::function<void()> &onUndoRedo)
{
    if (onUndoRedo)
        onUndoRedo();
}

} // namespace orvia::config_toolkit
