#include "toolkit/designfile/KvUpdateAliasesUndoCommand.h"

#include "toolkit/designfile/KvDesignChangeSet.h"
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"
#include "toolkit/designfile/KvDesignUndoFrame.h"

#include <QObject>

#include <utility>

namespace orvia::config_toolkit {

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
    applyAliases(m_oldAliases);
}

void KvUpdateAliasesUndoCommand::redo()
{
    applyAliases(m_newAliases);
}

void KvUpdateAliasesUndoCommand::applyAliases(const QStringList &aliases)
{
    const KvDesignUndoFrame frame(m_onUndoRedo);
    m_modifier->emitChanges(
        m_modifier->applyAliases(m_location.toStdString(), m_locationDisplayName.toStdString(), aliases));
}

} // namespace orvia::config_toolkit
