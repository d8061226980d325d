#pragma once

#include "base/KvNoticeFixup.h"
#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <QString>

#include <functional>

namespace orvia::config_toolkit {

class KvDesignFileManager;

// A fix that the backend offers with a design notice. Applying it makes one undoable change to the open design
// through the manager.
class KvDesignFileFixup : public KvNoticeFixup
{
public:
    // The manager is not owned; it outlives the notices it hands out.
    KvDesignFileFixup(KvDesignFileManager *manager, config::ipc::KvFixup fixup);

    // The callback is kept by the undo command and runs again at each undo and redo.
    void apply(std::function<void()> onUndoRedo) override;
    // The backend's description, or "[No Description Provided]" when it gives none.
    QString description() const override;

    const config::ipc::KvFixup &fixup() const { return m_fixup; }

private:
    KvDesignFileManager *m_manager;
    config::ipc::KvFixup m_fixup;
};

} // namespace orvia::config_toolkit
