/*
 * Applies one of two stored fixups, depending on the direction, through the design file manager.
 * Where the fixup's device has a modifier, the call runs inside the step record and the device
 * emits the resulting changes; otherwise the manager applies the fixup and emits them itself.
 */
#include "toolkit/designfile/KvFixupUndoCommand.h"

#include "toolkit/designfile/KvDesignChangeSet.h"
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"
#include "toolkit/designfile/KvDesignFileManager.h"
#include "toolkit/designfile/KvDesignUndoFrame.h"

#include <utility>

namespace orvia::config_toolkit {

KvFixupUndoCommand::KvFixupUndoCommand(KvDesignFileManager *manager, const QString &text,
                                       std::function<void()> onUndoRedo, config::ipc::KvFixup redoFixup,
                                       config::ipc::KvFixup undoFixup)
    : QUndoCommand(text)
    , m_manager(manager)
    , m_onUndoRedo(std::move(onUndoRedo))
    , m_redoFixup(std::move(redoFixup))
    , m_undoFixup(std::move(undoFixup))
{
}

void KvFixupUndoCommand::undo()
{
    // The named frame lives to the end of the method, so the cursor covers both the fixup and the
    // emitted changes.
    const KvDesignUndoFrame frame(m_onUndoRedo);
    if (KvDesignFileDeviceModifier *device = modifier())
        device->emitChanges(m_record.undoWith(*device, [this] { return m_manager->applyFixup(m_undoFixup); }));
    else
        applyFixup(m_undoFixup);
}

void KvFixupUndoCommand::redo()
{
    const KvDesignUndoFrame frame(m_onUndoRedo);
    if (KvDesignFileDeviceModifier *device = modifier())
        device->emitChanges(m_record.redoWith(*device, [this] { return m_manager->applyFixup(m_redoFixup); }));
    else
        applyFixup(m_redoFixup);
}

KvDesignFileDeviceModifier *KvFixupUndoCommand::modifier() const
{
    // Both directions take the device from the redo fixup, so undo and redo work on the same
    // modifier.
    const auto found = m_redoFixup.fixupData.find(config::ipc::KvFixupDataKey::DEVICE_ID);
    // A fixup without a device entry asks for the empty id.
    const QString deviceId = found != m_redoFixup.fixupData.end() ? QString::fromStdString(found->second) : QString();
    return m_manager->hasDeviceModifier(deviceId) ? m_manager->deviceModifier(deviceId) : nullptr;
}

void KvFixupUndoCommand::applyFixup(const config::ipc::KvFixup &fixup)
{
    m_manager->emitChanges(m_manager->applyFixup(fixup));
}

} // namespace orvia::config_toolkit
