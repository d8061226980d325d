#pragma once

#include "toolkit/designfile/KvDesignStepRecord.h"

#include <QString>
#include <QStringList>
#include <QUndoCommand>

#include <functional>

namespace orvia::config_toolkit {

class KvDesignFileDeviceModifier;

// A change of the aliases of one location; the step's record gives back what it changed elsewhere on the device.
class KvUpdateAliasesUndoCommand : public QUndoCommand
{
public:
    KvUpdateAliasesUndoCommand(KvDesignFileDeviceModifier *modifier, std::function<void()> onUndoRedo, QString location,
                               QString locationDisplayName, QStringList newAliases, QStringList oldAliases);

    void undo() override;
    void redo() override;

private:
    KvDesignChangeSet applyAliases(const QStringList &aliases);

    KvDesignFileDeviceModifier *m_modifier;
    std::function<void()> m_onUndoRedo;
    QString m_location;
    QString m_locationDisplayName;
    QStringList m_newAliases;
    QStringList m_oldAliases;
    KvDesignStepRecord m_record;
};

} // namespace orvia::config_toolkit
