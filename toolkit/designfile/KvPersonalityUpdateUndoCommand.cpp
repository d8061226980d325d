#include "toolkit/designfile/KvPersonalityUpdateUndoCommand.h"

#include "toolkit/designfile/KvDesignFileManager.h"
#include "toolkit/ipc/ConfiguratorBackend.h"

#include <QObject>

#include <thrift/Thrift.h>

namespace orvia::config_toolkit {

KvPersonalityUpdateUndoCommand::KvPersonalityUpdateUndoCommand(KvDesignFileManager *manager)
    : QUndoCommand(QObject::tr("Update Personalities"))
    , m_manager(manager)
{
}

void KvPersonalityUpdateUndoCommand::undo() { }

// The stack runs redo inside push, which must not be left by an exception; a failure stays in error() for the
// manager to report.
void KvPersonalityUpdateUndoCommand::redo()
{
    m_report = {};
    auto *backend = m_manager->fileName().isEmpty() ? nullptr : m_manager->backend();
    if (!backend) {
        m_error = KvError(QObject::tr("No design file is open"));
        return;
    }
    try {
        backend->migratePersonalities(m_report, false);
        m_error = KvError::success();
    } catch (const apache::thrift::TException &exception) {
        m_report = {};
        m_error = KvError::fromException(exception);
    }
}

} // namespace orvia::config_toolkit
