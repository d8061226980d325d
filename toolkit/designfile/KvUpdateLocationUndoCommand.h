#pragma once

#include "toolkit/designfile/KvDesignStepRecord.h"
#include "toolkit/designfile/KvPersonalityState.h"

#include <QString>
#include <QUndoCommand>

#include <functional>

namespace orvia::config_toolkit {

class KvDesignFileDeviceModifier;

// A change of what one location holds: enabling, disabling or changing its personality, or a dropped one. Removing
// a personality may empty what other locations held (the arms that led to a port block's pins, with their locked
// routes): the step's record gives those back too.
class KvUpdateLocationUndoCommand : public QUndoCommand
{
public:
    KvUpdateLocationUndoCommand(KvDesignFileDeviceModifier *modifier, const QString &text,
                                std::function<void()> onUndoRedo, QString location, QString locationDisplayName,
                                KvPersonalityState newState, KvPersonalityState oldState);

    void undo() override;
    void redo() override;

private:
    // The state without its locks, which the record makes once the other locations hold their arms again.
    KvDesignChangeSet applyState(const KvPersonalityState &state);

    KvDesignFileDeviceModifier *m_modifier;
    std::function<void()> m_onUndoRedo;
    QString m_location;
    QString m_locationDisplayName;
    KvPersonalityState m_newState;
    KvPersonalityState m_oldState;
    KvDesignStepRecord m_record;
};

} // namespace orvia::config_toolkit
