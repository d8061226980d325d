#pragma once

#include "toolkit/designfile/KvDesignStepRecord.h"
#include "toolkit/designfile/KvPersonalityState.h"
#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <QString>
#include <QUndoCommand>

#include <functional>
#include <vector>

namespace orvia::config_toolkit {

class KvDesignFileDeviceModifier;

// Puts a location's personality back to its template's default values by removing and re-creating it, with the
// same owning core and lock reason; undo puts back every value and the routes locked on its connections, and what
// the reset changed elsewhere on the device. A reset that changes no value and drops no locked route, whose
// personality cannot be read, or whose re-creation the design refuses (the device then gets back what it held),
// makes itself obsolete, so the undo stack keeps no entry for it.
class KvResetUndoCommand : public QUndoCommand
{
public:
    // Reads the location's personality and its locked routes now: that is what undo restores.
    KvResetUndoCommand(KvDesignFileDeviceModifier *modifier, const QString &text, std::function<void()> onUndoRedo,
                       QString location, QString locationDisplayName);

    void undo() override;
    void redo() override;

private:
    // Removes the personality, then applies the state; the two changes merged.
    KvDesignChangeSet recreate(const KvPersonalityState &state);

    KvDesignFileDeviceModifier *m_modifier;
    std::function<void()> m_onUndoRedo;
    QString m_location;
    QString m_locationDisplayName;
    KvPersonalityState m_savedState;
    std::vector<config::ipc::KvParam> m_savedParameters;
    KvDesignStepRecord m_record;
};

} // namespace orvia::config_toolkit
