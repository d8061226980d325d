#pragma once

#include "plexa/design/KvZedoPinBinding.h"
#include "base/KvExpectedDeviceMpns.h"
#include "base/KvNotice.h"
#include "toolkit/designfile/KvDesignChangeSet.h"
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"
#include "toolkit/designfile/KvDesignFileManager.h"
#include "toolkit/designfile/KvDesignStepRecord.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvia::config_toolkit {
class KvDesignFileUserPrompts;
}

namespace orvia::plexa {

class KvConfiguration;

// The tool's design-file manager. Whenever the open design file changes (opened, closed, saved) it reads the
// design's Zedo touch personality into the configuration and its pin model; before every design save it writes
// the pin rows back into that personality: the values that differ are one undo step, "Pins Changed", and none where
// the design refuses one of them, which leaves the undo stack as it was. Undo and redo of that step give the design
// the state before or after it, and the pin model what the design then holds.
class KvDesignManager : public config_toolkit::KvDesignFileManager
{
    Q_OBJECT

public:
    // Takes over the prompts; the undo stack is its own.
    KvDesignManager(KvConfiguration *configuration, const QString &libraryOverride, const QString &toolsOverride,
                    const std::optional<config_toolkit::KvExpectedDeviceMpns> &expectedDevices, QObject *parent,
                    config_toolkit::KvDesignFileUserPrompts *prompts);
    ~KvDesignManager() override;

    // Writes the pins into the personality and saves the design; true when no design is open. Rows that do not
    // fit the touch block, or a pin value that the design refuses, fail the save before anything is written to
    // disk, and leave the design's values as they were. A saved design whose touch block cannot be read back fails
    // too, saying why.
    bool saveDesign();
    // True when the Pins tab shows a pin the design does not hold yet: one edited since the design was last read or
    // saved, or one a reading of the design kept (see KvZedoPinBinding::showsPinsNotStored).
    bool hasUnsavedPins() const { return m_pinsEdited; }
    // The notices of the Zedo device, its locations included, and the design-wide ones; empty when no design is
    // open.
    std::vector<config_toolkit::KvNotice> designNotices();

    // Id of the design device that carries the Zedo personality; empty when none was found.
    const QString &deviceId() const { return m_deviceId; }
    const QString &personalityTemplateId() const { return m_personalityTemplateId; }
    const KvZedoPinBinding &binding() const { return m_binding; }
    // Why the last reading of the personality failed, for a run that cannot ask; empty after a successful one.
    const QString &loadFailure() const { return m_loadFailure; }

private slots:
    bool loadPersonality();

private:
    void onPinsEdited();
    void announceModifiedState();
    // Reads the personality of the device already found into the configuration; with the takes the design holds
    // (after a write, an undo or a redo), the pin model shows the state the design holds (see
    // KvZedoPinBinding::readState); without, the design has just been opened and holds none.
    bool readPersonality(const std::map<std::string, std::string> *takes = nullptr);
    bool writePersonality();
    // Gives the design the state before the step (undo) or after it (redo), with what the step's record holds of
    // the device beyond the block's values (the takes of the design's own writes), and shows it in the pin model.
    void applyPinStep(const KvZedoPinBinding::Step &step, config_toolkit::KvDesignStepRecord &record, bool redo);
    // The takes of pins the design holds at the touch block: each arm left empty by a take, with its pin.
    std::map<std::string, std::string> designTakes();
    // Writes one value of the touch block at once, without an undo step of its own; false when the design does
    // not hold the value afterwards.
    bool writeParam(const std::string &id, const std::string &value);
    // The text of a save whose pins the design did not take.
    static QString notTaken();
    // Keeps the first reason a value of the pins' write was not kept.
    void noteWriteFailure(config_toolkit::KvDesignFileDeviceModifier::Refusal failure);
    // Tells the device's listeners what the writes since the last call changed.
    void emitWrittenChanges();
    // The values of the parameters of the personality at the location, by id; none without the block's device.
    std::map<std::string, std::string> paramValues(const std::string &location);
    bool failLoad(const QString &reason);

    KvConfiguration *m_configuration;
    KvZedoPinBinding m_binding;
    QString m_deviceId;
    const QString m_personalityTemplateId;
    QString m_loadFailure;
    config_toolkit::KvDesignChangeSet m_writtenChanges;
    // While the pins are written at a save, the first reason a value was not kept, said once when the write fails.
    bool m_collectingWriteFailure = false;
    std::optional<config_toolkit::KvDesignFileDeviceModifier::Refusal> m_writeFailure;
    bool m_pinsEdited = false;
    bool m_readingPins = false;
};

} // namespace orvia::plexa
