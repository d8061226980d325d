#include "plexa/design/KvDesignManager.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvPinModel.h"
#include "base/KvLocation.h"
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"
#include "toolkit/designfile/KvDesignFileUserPrompts.h"

#include <QUndoStack>

namespace orvia::plexa {

namespace {

const std::string zedoLocation = "zedo[0].zedo[0]";

// Takes the newest step off the stack without undoing it, so that the stack is as clean as it was before the step.
void dropNewestStep(QUndoStack &stack)
{
    // The stack hands its steps out as const, but holds them as they were pushed. An undo takes an obsolete step
    // off without running it.
    const_cast<QUndoCommand *>(stack.command(stack.index() - 1))->setObsolete(true);
    stack.undo();
}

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

bool KvDesignManager::readPersonality()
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
    m_binding.read(result.personality.parameters, *m_configuration);
    m_readingPins = false;
    m_pinsEdited = false;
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
    // block: it is read again without asking for it once more.
    if (readPersonality() || loadPersonality())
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
    // once, after the design is saved.
    QUndoStack &stack = *undoStack();
    bool changing = false;
    const auto writer = [&](const std::string &id, const std::string &value) {
        // A write that changes nothing leaves no undo step behind.
        if (!changing)
            stack.beginMacro(tr("Pins Changed"));
        changing = true;
        return writeParam(zedoLocation, id, value);
    };
    const bool written = m_binding.write(pins, writer, [this] { return paramValues(zedoLocation); });
    if (changing) {
        stack.endMacro();
        // A refused write put back what it had written: its step would change nothing, on undo or redo.
        if (!written)
            dropNewestStep(stack);
    }
    return written;
}

// The modifier pushes an undoable change and tells the user when the design refuses it; whether the design holds
// the value afterwards is what counts.
bool KvDesignManager::writeParam(const std::string &location, const std::string &id, const std::string &value)
{
    // A design left open without the block's device (a cancelled choice) has nothing to write into.
    if (!hasDeviceModifier(m_deviceId))
        return false;
    const QString locationText = QString::fromStdString(location);
    const QString idText = QString::fromStdString(id);
    deviceModifier(m_deviceId)
        ->setParameter({}, locationText, locationText, idText, idText, QString::fromStdString(value));
    const std::map<std::string, std::string> values = paramValues(location);
    const auto held = values.find(id);
    return held != values.end() ? held->second == value : value.empty();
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
