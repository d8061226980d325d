#pragma once

#include "toolkit/designfile/KvPersonalityState.h"

#include <QString>
#include <QUndoCommand>

#include <functional>

namespace orvia::config_toolkit {

class KvDesignFileDeviceModifier;

// A change of what one location holds: enabling, disabling or changing its personality, or a dropped one.
class KvUpdateLocationUndoCommand : public QUndoCommand
{
public:
    KvUpdateLocationUndoCommand(KvDesignFileDeviceModifier *modifier, const QString &text,
                                std::function<void()> onUndoRedo, QString location, QString locationDisplayName,
                                KvPersonalityState newState, KvPersonalityState oldState);

    void undo() override;
    void redo() override;

private:
    void applyState(const KvPersonalityState &state);

    KvDesignFileDeviceModifier *m_modifier;
    std::function<void()> m_onUndoRedo;
    QString m_location;
    QString m_locationDisplayName;
    KvPersonalityState m_newState;
    KvPersonalityState m_oldState;
};

} // namespace orvia::config_toolkit
