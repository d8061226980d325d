#include "plexa/generation/KvCodeGenData.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvElectrodeProperties.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvPinModel.h"
#include "plexa/model/KvWidget.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"

#include <algorithm>

namespace orvia::plexa {

namespace {

const QString nullPointer = QStringLiteral("NULL");

// Sets the widget's entry to the pointer at the counter's current value and advances the counter, or to
// "NULL" when the widget does not use the array. Returns whether the widget uses it.
bool assignSlice(QMap<QString, QString> &map, const QString &widget, bool used, const char *pattern, quint32 &counter,
                 quint32 increment)
{
    if (!used) {
        map[widget] = nullPointer;
        return false;
    }
    map[widget] = QString::fromLatin1(pattern).arg(counter);
    counter += increment;
    return true;
}

QString pinPointer(std::size_t index)
{
    return QStringLiteral("&kv_plexa_pinConfig[%1u]").arg(index);
}

} // namespace

KvCodeGenData::KvCodeGenData(const KvConfiguration &configuration)
{
    collectElectrodePins(configuration);
    for (const KvWidget *widget : configuration.widgetSet()->items())
        addWidgetPointers(configuration, *widget);
    collectShieldPins(configuration);
}

std::vector<int> KvCodeGenData::diplexTable(int electrodeCount)
{
    std::vector<int> table;
    table.reserve(static_cast<std::size_t>(std::max(0, 2 * electrodeCount)));
    for (int i = 0; i < electrodeCount; ++i)
        table.push_back(i);
    for (int start = 0; start < 3; ++start) {
        for (int i = start; i < electrodeCount; i += 3)
            table.push_back(i);
    }
    return table;
}

void KvCodeGenData::collectElectrodePins(const KvConfiguration &configuration)
{
    const KvPinModel &pins = *configuration.pinModel();
    QMap<QString, QString> sharedPins;
    for (const KvWidget *widget : configuration.widgetSet()->items()) {
        for (const KvElectrode *electrode : widget->electrodes().items()) {
            const QString fullName = electrode->fullName();
            QStringList selected = electrode->properties().selectedPins();
            if (selected.size() == 1 && !electrode->properties().usesDedicatedPin()) {
                sharedPins.insert(fullName, selected.constFirst());
                continue;
            }
            if (selected.isEmpty())
                selected.append(fullName);
            electrodePinPointers[fullName] = pinPointer(pinNames.size());
            int count = 0;
            for (const QString &entry : qAsConst(selected)) {
                if (const auto row = pins.findRow(entry)) {
                    pinNames.push_back(row->name());
                    ++count;
                }
            }
            electrodePinCounts[fullName] = count;
        }
    }
    for (auto shared = sharedPins.cbegin(); shared != sharedPins.cend(); ++shared) {
        const auto found = std::find(pinNames.cbegin(), pinNames.cend(), shared.value());
        if (found == pinNames.cend()) {
            unresolvedSharedPins.push_back({ shared.key(), shared.value() });
            continue;
        }
        electrodePinPointers[shared.key()] = pinPointer(static_cast<std::size_t>(found - pinNames.cbegin()));
        electrodePinCounts[shared.key()] = 1;
    }
}

void KvCodeGenData::addWidgetPointers(const KvConfiguration &configuration, const KvWidget &widget)
{
    const QString &name = widget.name();
    const KvGeneralProperties &general = *configuration.generalProperties();
    const quint32 sensors = static_cast<quint32>(widget.sensors().count());

    assignSlice(widgetContextPointers, name, true, "&kv_plexa_tuner.widgetContext[%1u]", widgetCount, 1);
    assignSlice(electrodeConfigPointers, name, true, "&kv_plexa_electrodeConfig[%1u]", electrodeCount,
                static_cast<quint32>(widget.electrodes().count()));
    assignSlice(sensorContextPointers, name, true, "&kv_plexa_tuner.sensorContext[%1u]", sensorCount, sensors);

    const quint32 rawHistory = widget.rawFilterHistorySize(general);
    assignSlice(rawFilterHistoryPointers, name, rawHistory >= 1, "&kv_plexa_rawFilterHistory[%1u]", rawHistorySize,
                rawHistory);
    const quint32 iirLow = widget.iirHistoryLowSize(general);
    assignSlice(iirHistoryLowPointers, name, iirLow >= 1, "&kv_plexa_iirHistoryLow[%1u]", iirHistoryLowSize, iirLow);
    const quint32 debounce = widget.debounceCount();
    assignSlice(debouncePointers, name, debounce >= 1, "&kv_plexa_debounce[%1u]", debounceSize, debounce);

    std::vector<int> diplex;
    if (widget.isDiplexed())
        diplex = diplexTable(widget.electrodes().count());
    if (assignSlice(diplexTablePointers, name, widget.isDiplexed(), "&kv_plexa_diplexTable[%1u]", diplexSize,
                    static_cast<quint32>(diplex.size())))
        diplexTables[name] = diplex;

    if (assignSlice(zedoTouchBufferPointers, name, widget.isCentroid5x5(), "&kv_plexa_zedoTouchBuffer[%1u]",
                    zedoTouchBufferCount, 1))
        zedoTouchpadMaxSensors = std::max(zedoTouchpadMaxSensors, sensors);

    assignSlice(ballisticContextPointers, name, widget.properties().ballisticMult()->get(),
                "&kv_plexa_ballisticContext[%1u]", ballisticWidgetCount, 1);

    const bool gestures = widget.isGestureEnabled();
    quint32 gestureIndex = gestureWidgetCount;
    assignSlice(gestureConfigPointers, name, gestures, "&kv_plexa_tuner.gestureConfig[%1u]", gestureWidgetCount, 1);
    assignSlice(gestureContextPointers, name, gestures, "&kv_plexa_gestureContext[%1u]", gestureIndex, 1);

    const bool miboTouchpad = widget.isMiboTouchpad();
    miboTouchBufferPointers[name] = miboTouchpad ? QStringLiteral("&kv_plexa_miboTouchBuffer") : nullPointer;
    if (assignSlice(miboTouchHistoryPointers, name, miboTouchpad, "&kv_plexa_miboTouchHistory[%1u]",
                    miboTouchHistorySize, 1)) {
        miboTouchBufferEnable = true;
        miboTouchHistoryVelocities.push_back(static_cast<int>(widget.properties().velocity()->get()));
    }

    assignSlice(noiseEnvelopePointers, name, widget.isZedo() && configuration.zedoProperties()->isKalibraFull(),
                "&kv_plexa_noiseEnvelope[%1u]", noiseEnvelopeSize, sensors);

    const quint32 touchHistory = widget.positionFilterHistorySize() * widget.maxTouchCount(configuration);
    if (touchHistory >= 1)
        positionFilterHistoryEntries.push_back(
            { QStringLiteral("&kv_plexa_positionFilterHistory[%1u]").arg(positionFilterHistorySize),
              static_cast<int>(touchHistory) });
    if (assignSlice(touchFilterHistoryPointers, name, touchHistory >= 1, "&kv_plexa_touchFilterHistory[%1u]",
                    touchFilterHistorySize, 1))
        positionFilterHistorySize += touchHistory;
}

void KvCodeGenData::collectShieldPins(const KvConfiguration &configuration)
{
    const KvPinModel &pins = *configuration.pinModel();
    for (int i = 0; i < pins.rowCount(); ++i) {
        if (pins.row(i).kind() == KvPinRow::Shield)
            shieldPinNames.push_back(pins.row(i).name());
    }
    shieldPinConfigPointer = shieldPinNames.empty() ? nullPointer : QStringLiteral("&kv_plexa_shieldPinConfig[0u]");
}

} // namespace orvia::plexa
