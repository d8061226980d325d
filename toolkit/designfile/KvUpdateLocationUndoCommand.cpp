/*
 * Switches one location between two complete personality states, the new one on redo and the old
 * one on undo. An empty state removes the personality, so enabling, disabling and changing all
 * take the same path through applyState. The step record wraps that call and supplies the changes
 * that the modifier emits.
 */
#include "toolkit/designfile/KvUpdateLocationUndoCommand.h"

#include "toolkit/designfile/KvDesignChangeSet.h"
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"
#include "toolkit/designfile/KvDesignUndoFrame.h"

#include <utility>

namespace orvia::config_toolkit {

KvUpdateLocationUndoCommand::KvUpdateLocationUndoCommand(KvDesignFileDeviceModifier *modifier, const QString &text,
                                                         std::function<void()> onUndoRedo, QString location,
                                                         QString locationDisplayName, KvPersonalityState newState,
                                                         KvPersonalityState oldState)
    : QUndoCommand(text)
    , m_modifier(modifier)
    , m_onUndoRedo(std::move(onUndoRedo))
    , m_location(std::move(location))
    , m_locationDisplayName(std::move(locationDisplayName))
    , m_newState(std::move(newState))
    , m_oldState(std::move(oldState))
{
}

void KvUpdateLocationUndoCommand::undo()
{
    const KvDesignUndoFrame frame(m_onUndoRedo);
    m_modifier->emitChanges(m_record.undoWith(*m_modifier, [this] { return applyState(m_oldState); }));
}

void KvUpdateLocationUndoCommand::redo()
{
    const KvDesignUndoFrame frame(m_onUndoRedo);
    m_modifier->emitChanges(m_record.redoWith(*m_modifier, [this] { return applyState(m_newState); }));
}

KvDesignChangeSet KvUpdateLocationUndoCommand::applyState(const KvPersonalityState &state)
{
    // The locks are cleared on a copy, so m_newState and m_oldState stay as they were given and
    // the command can be undone and redone repeatedly.
    KvPersonalityState unlocked = state;
    unlocked.lockedRoutes.clear();
    return m_modifier->applyPersonalityState(m_location.toStdString(), m_locationDisplayName.toStdString(), unlocked);
}

} // namespace orvia::config_toolkit
