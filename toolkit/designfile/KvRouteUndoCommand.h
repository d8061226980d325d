#pragma once

#include "base/KvError.h"
#include "toolkit/designfile/KvDesignStepRecord.h"
#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <QUndoCommand>

#include <functional>

namespace orvia::config_toolkit {

class KvDesignFileDeviceModifier;

// A change of one route's alias and locked resources, undone by the update that puts the old values back, and the
// step's record what it changed beyond the route. A route change alone emits no signal; the outcome of the last
// step is kept for the creator to report.
class KvRouteUndoCommand : public QUndoCommand
{
public:
    KvRouteUndoCommand(KvDesignFileDeviceModifier *modifier, std::function<void()> onUndoRedo,
                       config::ipc::KvRouteUpdate forwardUpdate, config::ipc::KvRouteUpdate reverseUpdate);

    void undo() override;
    void redo() override;

    const KvError &result() const { return m_result; }

private:
    KvDesignChangeSet applyUpdate(const config::ipc::KvRouteUpdate &update);

    KvDesignFileDeviceModifier *m_modifier;
    std::function<void()> m_onUndoRedo;
    config::ipc::KvRouteUpdate m_forwardUpdate;
    config::ipc::KvRouteUpdate m_reverseUpdate;
    KvError m_result = KvError::success();
    KvDesignStepRecord m_record;
};

} // namespace orvia::config_toolkit
