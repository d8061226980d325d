#pragma once

#include "toolkit/designfile/KvOverrideCursor.h"

#include <boost/noncopyable.hpp>

#include <functional>
#include <optional>

namespace orvia::config_toolkit {

// The frame around one undo or redo step of a design command: the command's callback runs first, then the wait
// cursor is shown until the frame ends, also when the step throws. A run without a graphical application (the
// headless generation) has no cursor to change.
class KvDesignUndoFrame : private boost::noncopyable
{
public:
    // Only the wait cursor, for a step that runs its callback itself.
    KvDesignUndoFrame();
    // Runs the callback, when there is one, before the wait cursor is shown.
    explicit KvDesignUndoFrame(const std::function<void()> &onUndoRedo);

    // Runs the callback when there is one.
    static void runCallback(const std::function<void()> &onUndoRedo);

private:
    void showWaitCursor();

    std::optional<KvOverrideCursor> m_waitCursor;
};

} // namespace orvia::config_toolkit
