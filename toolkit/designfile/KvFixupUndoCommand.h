#pragma once

#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <QString>
#include <QUndoCommand>

#include <functional>

namespace orvia::config_toolkit {

class KvDesignFileManager;

// A change made by applying one fixup, undone by applying another (a parameter value and its old value, enabling
// and disabling a block).
class KvFixupUndoCommand : public QUndoCommand
{
public:
    KvFixupUndoCommand(KvDesignFileManager *manager, const QString &text, std::function<void()> onUndoRedo,
                       config::ipc::KvFixup redoFixup, config::ipc::KvFixup undoFixup);

    void undo() override;
    void redo() override;

private:
    void applyFixup(const config::ipc::KvFixup &fixup);

    KvDesignFileManager *m_manager;
    std::function<void()> m_onUndoRedo;
    config::ipc::KvFixup m_redoFixup;
    config::ipc::KvFixup m_undoFixup;
};

} // namespace orvia::config_toolkit
