/*
 * Passes a fix on to the manager, which makes the undoable change, and fills in a placeholder
 * where the fix came without a description.
 */
#include "toolkit/designfile/KvDesignFileFixup.h"

#include "toolkit/designfile/KvDesignFileManager.h"

#include <QCoreApplication>

#include <utility>

namespace orvia::config_toolkit {

KvDesignFileFixup::KvDesignFileFixup(KvDesignFileManager *manager, config::ipc::KvFixup fixup)
    : m_manager(manager)
    , m_fixup(std::move(fixup))
{
}

void KvDesignFileFixup::apply(std::function<void()> onUndoRedo)
{
    if (m_manager)
        m_manager->performFixup(std::move(onUndoRedo), m_fixup);
}

QString KvDesignFileFixup::description() const
{
    // The placeholder is looked up in the manager's translation context, not under this class's
    // name.
    if (m_fixup.description.empty())
        return QCoreApplication::translate("orvia::config_toolkit::KvDesignFileManager", "[No Description Provided]");
    return QString::fromStdString(m_fixup.description);
}

} // namespace orvia::config_toolkit
