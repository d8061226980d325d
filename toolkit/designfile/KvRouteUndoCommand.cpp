/*
 * Sends one of two prepared route updates to the device: the forward one on redo, the reverse one
 * on undo. Both directions pass applyUpdate to the step record, whose change set goes out through
 * the modifier, while the outcome of the update itself is kept in m_result.
 */
#include "toolkit/designfile/KvRouteUndoCommand.h"

#include "toolkit/designfile/KvDesignFileDeviceModifier.h"
#include "toolkit/designfile/KvDesignUndoFrame.h"

#include <QObject>

#include <utility>

namespace orvia::config_toolkit {

KvRouteUndoCommand::KvRouteUndoCommand(KvDesignFileDeviceModifier *modifier, std::function<void()> onUndoRedo,
                                       config::ipc::KvRouteUpdate forwardUpdate,
                                       config::ipc::KvRouteUpdate reverseUpdate)
    : QUndoCommand(QObject::tr("Routing Changed"))
    , m_modifier(modifier)
    , m_onUndoRedo(std::move(onUndoRedo))
    , m_forwardUpdate(std::move(forwardUpdate))
    , m_reverseUpdate(std::move(reverseUpdate))
{
}

void KvRouteUndoCommand::undo()
{
    const KvDesignUndoFrame frame(m_onUndoRedo);
    m_modifier->emitChanges(m_record.undoWith(*m_modifier, [this] { return applyUpdate(m_reverseUpdate); }));
}

void KvRouteUndoCommand::redo()
{
    const KvDesignUndoFrame frame(m_onUndoRedo);
    m_modifier->emitChanges(m_record.redoWith(*m_modifier, [this] { return applyUpdate(m_forwardUpdate); }));
}

KvDesignChangeSet KvRouteUndoCommand::applyUpdate(const config::ipc::KvRouteUpdate &update)
{
    const config::ipc::KvErr outcome = m_modifier->applyRouteUpdate(update);
    // Each step overwrites the previous outcome, so it has to be read before the next undo or
    // redo.
    m_result = outcome.success ? KvError::success() : KvError(QString::fromStdString(outcome.message));
    // The update reports no changes of its own, so whatever is emitted comes from the record.
    return KvDesignChangeSet();
}

} // namespace orvia::config_toolkit
