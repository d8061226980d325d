#pragma once

#include "toolkit/design/KvPinTake.h"
#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <QString>
#include <QUndoCommand>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace orvia::config_toolkit {

class KvDesignFileManager;

// A change made by applying one fixup, undone by applying another (a parameter value and its old value, enabling
// and disabling a block). A value that a parameter of the location held already, and lost to the change (a pin
// written onto a mux arm leaves the arm of another mux that held it), goes back to it before the old value does, so
// that the design takes the pin back as it had it, and undo returns to the state before the change. A take of a pin
// that the change ended (a sense arm the shield's arm took the pin from written onto another pin) is made again by
// the writes that made it: the values alone cannot tell a take from an arm left empty.
class KvFixupUndoCommand : public QUndoCommand
{
public:
    KvFixupUndoCommand(KvDesignFileManager *manager, const QString &text, std::function<void()> onUndoRedo,
                       config::ipc::KvFixup redoFixup, config::ipc::KvFixup undoFixup);

    void undo() override;
    void redo() override;

private:
    void applyFixup(const config::ipc::KvFixup &fixup);
    // The values of the parameters at the fixup's location, by id; none where the fixup sets no parameter.
    std::map<std::string, std::string> locationValues(const config::ipc::KvFixup &fixup) const;
    // The parameters other than the fixup's own that held the value it writes before it was applied, and hold none
    // after, with that value.
    std::map<std::string, std::string> valuesTaken(const std::map<std::string, std::string> &before) const;
    // The takes of pins the design's device holds; none where the fixup sets no parameter.
    std::set<KvPinTake> pinTakes() const;
    // Makes again the takes the last redo ended that the design does not hold now.
    void makeTakesAgain();
    void writeParameter(const std::string &location, const std::string &id, const std::string &value);

    KvDesignFileManager *m_manager;
    std::function<void()> m_onUndoRedo;
    config::ipc::KvFixup m_redoFixup;
    config::ipc::KvFixup m_undoFixup;
    // What the last redo took from other parameters of the location; found again at every redo.
    std::map<std::string, std::string> m_taken;
    // The takes of pins the last redo ended.
    std::set<KvPinTake> m_takesEnded;
};

} // namespace orvia::config_toolkit
