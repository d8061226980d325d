#pragma once

#include "base/KvError.h"
#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <QUndoCommand>

namespace orvia::config_toolkit {

class KvDesignFileManager;

// Migrates the open design's personalities to their templates' current versions. Undoing it leaves the design
// migrated; redoing it migrates again.
class KvPersonalityUpdateUndoCommand : public QUndoCommand
{
public:
    explicit KvPersonalityUpdateUndoCommand(KvDesignFileManager *manager);

    void undo() override;
    void redo() override;

    // What the last migration did; empty before the first redo and when it could not run.
    const config::ipc::KvPersonalityUpdateReport &report() const { return m_report; }
    // Why the last migration could not run (no open design, the service failed); success otherwise.
    const KvError &error() const { return m_error; }

private:
    KvDesignFileManager *m_manager;
    config::ipc::KvPersonalityUpdateReport m_report;
    KvError m_error = KvError::success();
};

} // namespace orvia::config_toolkit
