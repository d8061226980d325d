#include "toolkit/designfile/KvFixupUndoCommand.h"

#include "toolkit/design/IKvBackendServer.h"
#include "toolkit/designfile/KvDesignChangeSet.h"
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"
#include "toolkit/designfile/KvDesignFileManager.h"
#include "toolkit/designfile/KvDesignUndoFrame.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace orvia::config_toolkit {

namespace {

std::string fixupText(const config::ipc::KvFixup &fixup, config::ipc::KvFixupDataKey::type key)
{
    const auto found = fixup.fixupData.find(key);
    return found != fixup.fixupData.end() ? found->second : std::string();
}

} // namespace

KvFixupUndoCommand::KvFixupUndoCommand(KvDesignFileManager *manager, const QString &text,
                                       std::function<void()> onUndoRedo, config::ipc::KvFixup redoFixup,
                                       config::ipc::KvFixup undoFixup)
    : QUndoCommand(text)
    , m_manager(manager)
    , m_onUndoRedo(std::move(onUndoRedo))
    , m_redoFixup(std::move(redoFixup))
    , m_undoFixup(std::move(undoFixup))
{
}

void KvFixupUndoCommand::undo()
{
    const KvDesignUndoFrame frame(m_onUndoRedo);
    const std::string location = fixupText(m_undoFixup, config::ipc::KvFixupDataKey::LOCATION);
    for (const auto &[id, value] : m_taken)
        writeParameter(location, id, value);
    const std::map<std::string, std::string> now = locationValues(m_undoFixup);
    const auto own = now.find(fixupText(m_undoFixup, config::ipc::KvFixupDataKey::PARAM_ID));
    if (m_taken.empty() || own == now.end()
        || own->second != fixupText(m_undoFixup, config::ipc::KvFixupDataKey::PARAM_VALUE))
        applyFixup(m_undoFixup);
    makeTakesAgain();
}

void KvFixupUndoCommand::redo()
{
    const KvDesignUndoFrame frame(m_onUndoRedo);
    const std::map<std::string, std::string> before = locationValues(m_redoFixup);
    const std::set<KvPinTake> takesBefore = pinTakes();
    applyFixup(m_redoFixup);
    m_taken = valuesTaken(before);
    m_takesEnded.clear();
    const std::set<KvPinTake> takesAfter = pinTakes();
    std::set_difference(takesBefore.begin(), takesBefore.end(), takesAfter.begin(), takesAfter.end(),
                        std::inserter(m_takesEnded, m_takesEnded.end()));
}

std::set<KvPinTake> KvFixupUndoCommand::pinTakes() const
{
    const QString deviceId = QString::fromStdString(fixupText(m_redoFixup, config::ipc::KvFixupDataKey::DEVICE_ID));
    if (m_redoFixup.action != config::ipc::KvFixupAction::PARAMETER_VALUE || !m_manager->backendServer())
        return {};
    const std::vector<KvPinTake> takes = m_manager->backendServer()->pinTakes(deviceId);
    return { takes.begin(), takes.end() };
}

void KvFixupUndoCommand::makeTakesAgain()
{
    const std::set<KvPinTake> held = pinTakes();
    for (const KvPinTake &take : m_takesEnded) {
        if (held.count(take))
            continue;
        // The pin onto the arm it was taken from, then onto the arm that took it: the design takes it again.
        writeParameter(take.location.toStdString(), take.takenArm.toStdString(), take.pin.toStdString());
        writeParameter(take.location.toStdString(), take.holderArm.toStdString(), take.pin.toStdString());
    }
}

void KvFixupUndoCommand::writeParameter(const std::string &location, const std::string &id, const std::string &value)
{
    config::ipc::KvFixup write = m_undoFixup;
    write.fixupData[config::ipc::KvFixupDataKey::LOCATION] = location;
    write.fixupData[config::ipc::KvFixupDataKey::PARAM_ID] = id;
    write.fixupData[config::ipc::KvFixupDataKey::PARAM_DISPLAY_NAME] = id;
    write.fixupData[config::ipc::KvFixupDataKey::PARAM_VALUE] = value;
    applyFixup(write);
}

std::map<std::string, std::string> KvFixupUndoCommand::locationValues(const config::ipc::KvFixup &fixup) const
{
    std::map<std::string, std::string> values;
    const QString deviceId = QString::fromStdString(fixupText(fixup, config::ipc::KvFixupDataKey::DEVICE_ID));
    if (fixup.action != config::ipc::KvFixupAction::PARAMETER_VALUE || !m_manager->hasDeviceModifier(deviceId))
        return values;
    const QString location = QString::fromStdString(fixupText(fixup, config::ipc::KvFixupDataKey::LOCATION));
    for (const config::ipc::KvParam &param : m_manager->deviceModifier(deviceId)->parameters(location))
        values.emplace(param.id, param.value);
    return values;
}

std::map<std::string, std::string>
KvFixupUndoCommand::valuesTaken(const std::map<std::string, std::string> &before) const
{
    std::map<std::string, std::string> taken;
    const std::string id = fixupText(m_redoFixup, config::ipc::KvFixupDataKey::PARAM_ID);
    const std::string value = fixupText(m_redoFixup, config::ipc::KvFixupDataKey::PARAM_VALUE);
    if (value.empty())
        return taken;
    const std::map<std::string, std::string> after = locationValues(m_redoFixup);
    for (const auto &[other, held] : before) {
        const auto now = after.find(other);
        if (other != id && held == value && now != after.end() && now->second.empty())
            taken.emplace(other, held);
    }
    return taken;
}

void KvFixupUndoCommand::applyFixup(const config::ipc::KvFixup &fixup)
{
    m_manager->emitChanges(m_manager->applyFixup(fixup));
}

} // namespace orvia::config_toolkit
