#include "toolkit/designfile/KvFixupUndoCommand.h"

#include "toolkit/designfile/KvDesignChangeSet.h"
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
    applyFixup(m_undoFixup);
}

void KvFixupUndoCommand::redo()
{
    applyFixup(m_redoFixup);
}

void KvFixupUndoCommand::applyFixup(const config::ipc::KvFixup &fixup)
{
    const KvDesignUndoFrame frame(m_onUndoRedo);
    m_manager->emitChanges(m_manager->applyFixup(fixup));
}

} // namespace orvia::config_toolkit
