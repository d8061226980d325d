#include "plexa/design/KvDesignManager.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvPinModel.h"
#include "base/KvLocation.h"
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"
#include "toolkit/designfile/KvDesignFileUserPrompts.h"
#include "toolkit/designfile/KvDesignUndoFrame.h"

#include <QUndoCommand>
#include <QUndoStack>

#include <functional>
#include <utility>

namespace orvia::plexa {

namespace {

const std::string zedoLocation = "zedo[0].zedo[0]";

// The step of the pins written at a save. The design took its values before it was pushed, so that a step the
// design refuses never reaches the stack, whose steps to redo and clean state stay as they were: the push's own redo
// changes nothing.
class KvPinsChangedCommand : public QUndoCommand
{
public:
    KvPinsChangedCommand(const QString &text, std::function<void(bool redo)> apply)
        : QUndoCommand(text)
        , m_apply(std::move(apply))
    {
    }

    void undo() override { m_apply(false); }
    void redo() override
    {
        if (std::exchange(m_pushed, true))
            m_apply(true);
    }

private:
    std::function<void(bool redo)> m_apply;
    bool m_pushed = false;
};

} // namespace

KvDesignManager::KvDesignManager(KvConfiguration *configuration, const QString &libraryOverride,
                                 const QString &toolsOverride,
                                 const std::optional<config_toolkit::KvExpectedDeviceMpns> &expectedDevices,
                                 QObject *parent, config_toolkit::KvDesignFileUserPrompts *prompts)
    : KvDesignFileManager(libraryOverride, toolsOverride, expectedDevices, prompts, new QUndoStack(), parent)
    , m_configuration(configuration)
    , m_personalityTemplateId(QStringLiteral("tvk52zedo"))
{
    connect(this, &KvFileManager::filenameChanged, this, &KvDesignManager::loadPersonality);
    connect(configuration->pinModel(), &QAbstractItemModel::dataChanged, this, &KvDesignManager::onPinsEdited);
    connect(this, &KvFileManager::isFileModifiedChanged, this, &KvDesignManager::announceModifiedState);
}

KvDesignManager::~KvDesignManager() = default;

bool KvDesignManager::failLoad(const QString &reason)
{
    m_loadFailure = reason;
    return false;
}

bool KvDesignManager::loadPersonality()
{
    m_loadFailure.clear();
    const config_toolkit::KvResultOrError<QString> device = selectDeviceFor(m_personalityTemplateId);
    // A cancelled device choice names no device: no personality can be read for it, so it fails like a design
    // without the block.
    if (device.isFailure() || device.value().isEmpty()) {
        m_deviceId.clear();
        const QString reason = device.isFailure()
            ? device.message()
            : tr("No device was chosen for the touch block. To choose one, start the configurator again with the "
                 "design (--design <file>) and pick the device that holds the touch block when asked.");
        if (isFileOpen())
            requestClose(true);
        return failLoad(reason);
    }
    m_deviceId = device.value();
    return readPersonality();
}

bool KvDesignManager::readPersonality(const std::map<std::string, std::string> *takes)
{
    m_loadFailure.clear();
    if (!hasDeviceModifier(m_deviceId))
        return failLoad(tr("The design has no device '%1'.").arg(m_deviceId));
    const config::ipc::KvPersonalityResult result
        = deviceModifier(m_deviceId)->personality(QString::fromStdString(zedoLocation));
    if (!result.error.success)
        return failLoad(
            tr("The touch block's settings could not be read.\n%1").arg(QString::fromStdString(result.error.message)));
    if (!result.__isset.personality)
        return failLoad(
            tr("The device '%1' has no touch block at %2.").arg(m_deviceId, QString::fromStdString(zedoLocation)));
    m_readingPins = true;
    if (takes)
        m_binding.readState(result.personality.parameters, *m_configuration, *takes);
    else
        m_binding.read(result.personality.parameters, *m_configuration);
    m_readingPins = false;
    // A pin the Pins tab keeps that the design does not store (a shield row's edit not saved before the design was
    // opened again) is unsaved work, as an edit is.
    const bool edited = m_binding.showsPinsNotStored(*m_configuration->pinModel());
    if (std::exchange(m_pinsEdited, edited) != edited)
        announceModifiedState();
    return true;
}

// The pins are written into the design only when it is saved, and the configuration file does not hold them:
// until then the edit is unsaved work.
void KvDesignManager::onPinsEdited()
{
    if (m_readingPins || !isFileOpen())
        return;
    m_pinsEdited = true;
    announceModifiedState();
}

// The window takes its modified mark when the configuration announces its state, and asks the design too; the
// configuration announces it once more, unchanged, so that the mark also follows the design's own changes.
void KvDesignManager::announceModifiedState()
{
    m_configuration->setModified(m_configuration->isModified());
}

bool KvDesignManager::saveDesign()
{
    if (!isFileOpen())
        return true;
    if (!writePersonality())
        return false;
    const QString savedName = fileName();
    if (!save())
        return false;
    m_pinsEdited = false;
    // A save keeps the design's devices, so the device found (or chosen by the user) at opening still carries the
    // block: it is read again without asking for it once more, with the takes the write made.
    const std::map<std::string, std::string> takes = m_binding.takes();
    if (readPersonality(&takes) || loadPersonality())
        return true;
    // The file is written, but the pins it holds cannot be read back (the touch block was disabled since the pins
    // were read, say): the save did not do what it was for.
    designPrompts()->showError(
        tr("The design %1 was saved, but its touch block can no longer be read, so the pins it holds are not known.")
            .arg(savedName),
        m_loadFailure, QString());
    return false;
}

bool KvDesignManager::writePersonality()
{
    const int rows = m_configuration->pinModel()->rowCount();
    if (!m_binding.fitsRows(rows)) {
        designPrompts()->showError(tr("The configuration has %1 sensor rows, but the touch block takes at most %2 "
                                      "sensor rows.")
                                       .arg(rows)
                                       .arg(m_binding.rowLimit()),
                                   tr("Nothing was written into the design. Remove sensor rows from the "
                                      "configuration, then save again."),
                                   QString());
        return false;
    }
    const KvPinModel &pins = *m_configuration->pinModel();
    // The rows' values are one change of the design, undone as one. A pin that goes to another arm with its row
    // takes the routes locked for it along: the design keeps a route by its end points, the pin and the block's
    // input, whichever arm holds the pin. Nothing is routed or generated here: the design's sources are generated
    // once, after the design is saved. The design takes the values at once; the step goes onto the undo stack only
    // once it took them all, and only where it changed something.
    // The step's record keeps what the write changed beyond the values the binding knows of: a take that the
    // design's own write of an arm made is ended by the rows, and made again by undo. Where the design refuses a
    // value, the binding takes back the values it wrote, and the record the rest of what the writes did (a take
    // ended, an arm emptied with its lock, a port block placed for a row's pin): a refused step changes nothing.
    KvZedoPinBinding::Step step;
    config_toolkit::KvDesignStepRecord record;
    bool written = false;
    m_writeFailure.reset();
    m_collectingWriteFailure = true;
    const auto write = [&] {
        written = m_binding.write(
            pins, [this](const std::string &id, const std::string &value) { return writeParam(id, value); },
            [this] { return paramValues(zedoLocation); }, &step);
        return config_toolkit::KvDesignChangeSet();
    };
    // A run that never undoes (the headless road) writes without the record: it reads nothing for it.
    if (hasDeviceModifier(m_deviceId) && deviceModifier(m_deviceId)->undoCanFollow()) {
        config_toolkit::KvDesignFileDeviceModifier &modifier = *deviceModifier(m_deviceId);
        m_writtenChanges.merge(record.redoWith(modifier, write));
        if (!written)
            m_writtenChanges.merge(record.rollBack(modifier));
    } else {
        write();
    }
    m_collectingWriteFailure = false;
    emitWrittenChanges();
    // A save that fails says why, once, however many values the design then refused to take back.
    if (!written) {
        const config_toolkit::KvDesignFileDeviceModifier::Refusal failure
            = m_writeFailure.value_or(config_toolkit::KvDesignFileDeviceModifier::Refusal { notTaken(), {} });
        designPrompts()->showError(failure.text, failure.reason, QString());
    }
    if (written && !step.writes.empty()) {
        undoStack()->push(new KvPinsChangedCommand(
            tr("Pins Changed"), [this, step = std::move(step), record = std::move(record)](bool redo) mutable {
                applyPinStep(step, record, redo);
            }));
    }
    return written;
}

void KvDesignManager::applyPinStep(const KvZedoPinBinding::Step &step, config_toolkit::KvDesignStepRecord &record,
                                   bool redo)
{
    const config_toolkit::KvDesignUndoFrame waitCursor;
    const auto writer = [this](const std::string &id, const std::string &value) { return writeParam(id, value); };
    const auto reader = [this] { return paramValues(zedoLocation); };
    const auto apply = [&] {
        if (redo)
            m_binding.redo(step, writer, reader);
        else
            m_binding.undo(step, writer, reader);
        return config_toolkit::KvDesignChangeSet();
    };
    if (hasDeviceModifier(m_deviceId)) {
        config_toolkit::KvDesignFileDeviceModifier &modifier = *deviceModifier(m_deviceId);
        m_writtenChanges.merge(redo ? record.redoWith(modifier, apply) : record.undoWith(modifier, apply));
    } else {
        apply();
    }
    emitWrittenChanges();
    // The pin model shows the state the design is in now, rows whose pins were taken included, and the window
    // its notices.
    const std::map<std::string, std::string> takes = designTakes();
    readPersonality(&takes);
    announceModifiedState();
}

std::map<std::string, std::string> KvDesignManager::designTakes()
{
    std::map<std::string, std::string> takes;
    if (!hasDeviceModifier(m_deviceId))
        return takes;
    for (const config_toolkit::KvPinTake &take : deviceModifier(m_deviceId)->pinTakes()) {
        if (take.location.toStdString() == zedoLocation)
            takes.emplace(take.takenArm.toStdString(), take.pin.toStdString());
    }
    return takes;
}

// Whether the design holds the value afterwards is what counts: the device modifier tells the user when the design
// refuses it.
bool KvDesignManager::writeParam(const std::string &id, const std::string &value)
{
    // A design left open without the block's device (a cancelled choice) has nothing to write into.
    if (!hasDeviceModifier(m_deviceId)) {
        noteWriteFailure({ notTaken(), tr("The design has no device '%1'.").arg(m_deviceId) });
        return false;
    }
    const auto holds = [this, &id, &value] {
        const std::map<std::string, std::string> values = paramValues(zedoLocation);
        const auto held = values.find(id);
        return held != values.end() ? held->second == value : value.empty();
    };
    if (holds())
        return true;
    // At a save the refusal is said once, when the write is over; an undo or a redo says it at once.
    config_toolkit::KvDesignFileDeviceModifier::Refusal refusal;
    m_writtenChanges.merge(
        deviceModifier(m_deviceId)
            ->applyParameter(zedoLocation, zedoLocation, id, id, value, m_collectingWriteFailure ? &refusal : nullptr));
    if (holds())
        return true;
    // A value the design took without a word but does not hold is named by what it did not keep.
    if (refusal.text.isEmpty()) {
        refusal = { notTaken(),
                    tr("The design did not keep the value '%1' of %2.")
                        .arg(QString::fromStdString(value), QString::fromStdString(id)) };
    }
    noteWriteFailure(std::move(refusal));
    return false;
}

QString KvDesignManager::notTaken()
{
    return tr("The design did not take the pins.");
}

void KvDesignManager::noteWriteFailure(config_toolkit::KvDesignFileDeviceModifier::Refusal failure)
{
    if (m_collectingWriteFailure && !m_writeFailure)
        m_writeFailure = std::move(failure);
}

void KvDesignManager::emitWrittenChanges()
{
    config_toolkit::KvDesignChangeSet changes = std::exchange(m_writtenChanges, {});
    if (!changes.namesNothing() && hasDeviceModifier(m_deviceId))
        deviceModifier(m_deviceId)->emitChanges(changes);
}

std::map<std::string, std::string> KvDesignManager::paramValues(const std::string &location)
{
    std::map<std::string, std::string> values;
    if (!hasDeviceModifier(m_deviceId))
        return values;
    for (const config::ipc::KvParam &param : deviceModifier(m_deviceId)->parameters(QString::fromStdString(location)))
        values.emplace(param.id, param.value);
    return values;
}

std::vector<config_toolkit::KvNotice> KvDesignManager::designNotices()
{
    if (!isFileOpen() || !hasDeviceModifier(m_deviceId))
        return {};
    // The design's findings are mostly owned by a location of the device (a block that must be enabled for the
    // touch pins' nets, a route): the device's own list of notices holds only the design-wide and device-wide
    // ones, so the findings that stop the touch block's code from being generated would never be shown.
    std::vector<config_toolkit::KvNotice> result;
    for (config_toolkit::KvNotice &notice : notices()) {
        const QStringList path = notice.owner ? notice.owner->path() : QStringList();
        if (path.size() < 2)
            continue;
        const bool designWide = path.at(0).isEmpty() && path.at(1).isEmpty();
        if (designWide || path.at(0) == m_deviceId)
            result.push_back(std::move(notice));
    }
    return result;
}

} // namespace orvia::plexa

#include "moc_KvDesignManager.cpp"
