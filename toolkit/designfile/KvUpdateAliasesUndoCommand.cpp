/*
 * Replaces the alias list of one location, with the new list on redo and the old one on undo.
 * Construction only stores both lists; the first change happens when a QUndoStack runs redo on
 * push. The step record wraps each application and supplies the changes to emit.
 */
#include "toolkit/designfile/KvUpdateAliasesUndoCommand.h"

#include "toolkit/designfile/KvDesignChangeSet.h"
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"
#include "toolkit/designfile/KvDesignUndoFrame.h"

#include <QObject>

#include <utility>

namespace orvia::config_toolkit {

// The base class is initialized first, so the command text is built from locationDisplayName
// before the member takes it by move. The old list is not read from the design here: the caller
// must pass what the location holds before the first redo.
KvUpdateAliasesUndoCommand::KvUpdateAliasesUndoCommand(KvDesignFileDeviceModifier *modifier,
                                                       std::function<void()> onUndoRedo, QString location,
                                                       QString locationDisplayName, QStringList newAliases,
                                                       QStringList oldAliases)
    : QUndoCommand(QObject::tr("'%1' Alias Changed").arg(locationDisplayName))
    , m_modifier(modifier)
    , m_onUndoRedo(std::move(onUndoRedo))
    , m_location(std::move(location))
    , m_locationDisplayName(std::move(locationDisplayName))
    , m_newAliases(std::move(newAliases))
    , m_oldAliases(std::move(oldAliases))
{
}

void KvUpdateAliasesUndoCommand::undo()
{
    const KvDesignUndoFrame frame(m_onUndoRedo);
    m_modifier->emitChanges(m_record.undoWith(*m_modifier, [this] { return applyAliases(m_oldAliases); }));
}

void KvUpdateAliasesUndoCommand::redo()
{
    const KvDesignUndoFrame frame(m_onUndoRedo);
    m_modifier->emitChanges(m_record.redoWith(*m_modifier, [this] { return applyAliases(m_newAliases); }));
}

KvDesignChangeSet KvUpdateAliasesUndoCommand::applyAliases(const QStringList &aliases)
{
    return m_modifier->applyAliases(m_location.toStdString(), m_locationDisplayName.toStdString(), aliases);
}

} // namespace orvia::config_toolkit
