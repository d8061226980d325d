#pragma once

#include "toolkit/designfile/KvDesignStepRecord.h"
#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <QString>
#include <QUndoCommand>

#include <functional>

namespace orvia::config_toolkit {

class KvDesignFileDeviceModifier;
class KvDesignFileManager;

// A change made by applying one fixup, undone by applying another (a parameter value and its old value, enabling
// and disabling a block). The change may reach beyond the fixup's own value: a pin written onto a mux arm leaves
// the arm of another mux that held it, a block disabled empties the arms that led to its pins. The step's record
// keeps everything it changed on the device, takes of pins and locked routes included: undo applies the undo fixup,
// also after a change that failed, and returns the device to the state before the change, redo to the state after.
class KvFixupUndoCommand : public QUndoCommand
{
public:
    KvFixupUndoCommand(KvDesignFileManager *manager, const QString &text, std::function<void()> onUndoRedo,
                       config::ipc::KvFixup redoFixup, config::ipc::KvFixup undoFixup);

    void undo() override;
    void redo() override;

private:
    // The modifier of the fixup's device; none where the design has no such device.
    KvDesignFileDeviceModifier *modifier() const;
    void applyFixup(const config::ipc::KvFixup &fixup);

    KvDesignFileManager *m_manager;
    std::function<void()> m_onUndoRedo;
    config::ipc::KvFixup m_redoFixup;
    config::ipc::KvFixup m_undoFixup;
    KvDesignStepRecord m_record;
};

} // namespace orvia::config_toolkit
