#include "toolkit/designfile/KvResetUndoCommand.h"

#include "toolkit/designfile/KvDesignChangeSet.h"
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"
#include "toolkit/designfile/KvDesignUndoFrame.h"

#include <utility>

namespace orvia::config_toolkit {

namespace rpc = ::orvia::config::ipc;

namespace {

KvPersonalityState resetSavedState(const rpc::KvPersonality &personality)
{
    KvPersonalityState state;
    state.templateId = personality.templateData.id;
    state.owningCore = personality.owningCore;
    state.lockReason = personality.lockReason;
    for (const auto &parameter : personality.parameters)
        state.params[parameter.id] = parameter.value;
    return state;
}

} // namespace

KvResetUndoCommand::KvResetUndoCommand(KvDesignFileDeviceModifier *modifier, const QString &text,
                                       std::function<void()> onUndoRedo, QString location, QString locationDisplayName)
    : QUndoCommand(text)
    , m_modifier(modifier)
    , m_onUndoRedo(std::move(onUndoRedo))
    , m_location(std::move(location))
    , m_locationDisplayName(std::move(locationDisplayName))
{
    const rpc::KvPersonalityResult read = m_modifier->personality(m_location);
    // Without a readable personality there is nothing to restore, so the stack must not run this command.
    if (!read.error.success || !read.__isset.personality) {
        setObsolete(true);
        return;
    }
    m_savedState = resetSavedState(read.personality);
    m_savedState.lockedRoutes = m_modifier->lockedRoutesAt(m_location);
    m_savedParameters = read.personality.parameters;
}

void KvResetUndoCommand::undo()
{
    const KvDesignUndoFrame frame(m_onUndoRedo);
    // The locks come last, from the record, once every arm holds its pin again.
    KvPersonalityState unlocked = m_savedState;
    unlocked.lockedRoutes.clear();
    m_modifier->emitChanges(m_record.undoWith(*m_modifier, [&] { return recreate(unlocked); }));
}

// The callback runs only after a reset that changed a value; a reset that changed nothing leaves no undo step.
void KvResetUndoCommand::redo()
{
    const KvDesignUndoFrame frame;
    KvPersonalityState defaults = m_savedState;
    defaults.params.clear();
    defaults.lockedRoutes.clear();
    KvDesignChangeSet changes = m_record.redoWith(*m_modifier, [&] { return recreate(defaults); });
    if (m_record.refusedItsStep()) {
        // A re-creation the design refused after the removal changes nothing: the personality comes back as it was.
        changes.merge(m_record.rollBack(*m_modifier));
        setObsolete(true);
    } else if (m_modifier->parameters(m_location) == m_savedParameters
               && m_modifier->lockedRoutesAt(m_location) == m_savedState.lockedRoutes) {
        // A reset that dropped a locked route changed the design, even where every value is back at its default.
        setObsolete(true);
    } else {
        KvDesignUndoFrame::runCallback(m_onUndoRedo);
    }
    m_modifier->emitChanges(changes);
}

KvDesignChangeSet KvResetUndoCommand::recreate(const KvPersonalityState &state)
{
    const std::string location = m_location.toStdString();
    const std::string displayName = m_locationDisplayName.toStdString();
    KvDesignChangeSet changes = m_modifier->applyPersonalityState(location, displayName, KvPersonalityState());
    changes.merge(m_modifier->applyPersonalityState(location, displayName, state));
    return changes;
}

} // namespace orvia::config_toolkit
