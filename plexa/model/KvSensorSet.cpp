/*
 * Derives a widget's sensors from its electrodes and copies IDAC codes between the two sides.
 * rebuild replaces all sensors and then loads their codes; later sensor changes arrive at
 * toElectrodes. Both directions share copyIdacValues, which walks electrodes and sensors in
 * parallel and so relies on the order in which rebuild appends the sensors.
 */
#include "plexa/model/KvSensorSet.h"

#include "plexa/model/KvElectrodeSet.h"
#include "plexa/model/KvWidget.h"

#include <QSignalBlocker>

#include <stdexcept>

namespace orvia::plexa {

using common::KvPropertyInt;
using common::KvPropertyStringList;

KvSensorSet::KvSensorSet(KvWidget *widget)
    : common::KvObjectSet<KvSensor>(widget)
    , m_widget(widget)
{
    // The widget's electrodes must already be in place, since the sensors are derived from them at
    // once.
    rebuild();
}

KvSensorSet::~KvSensorSet() = default;

void KvSensorSet::rebuild()
{
    clear();
    const KvElectrodeSet &electrodes = m_widget->electrodes();
    switch (m_widget->sensingMode()) {
    case KvEnum::SensingMode::ZEDO:
        for (const KvElectrode *electrode : electrodes.items())
            append(new KvSensor(m_widget, electrode->name()));
        break;
    case KvEnum::SensingMode::MIBO: {
        const int columns = m_widget->columnCount();
        const int rows = m_widget->rowCount();
        // Goes column by column, so the rows of one column are adjacent; sensorAt and
        // copyIdacValues count on this.
        for (int i = 0; i < columns; ++i) {
            for (int j = 0; j < rows; ++j) {
                const QString &column = electrodes.at(i)->name();
                const QString name = m_widget->isMiboButton()
                    ? column
                    : QStringLiteral("%1_%2").arg(column, electrodes.at(columns + j)->name());
                append(new KvSensor(m_widget, name));
            }
        }
        break;
    }
    default:
        throw std::runtime_error("Unhandled sensing mode");
    }
    fromElectrodes();
}

KvSensor *KvSensorSet::sensorAt(int column, int row) const
{
    // With 4 rows, column 2 and row 1 give index 1 + 2 * 4 = 9.
    return at(row + column * m_widget->rowCount());
}

void KvSensorSet::fromElectrodes()
{
    copyIdacValues(true);
}

void KvSensorSet::toElectrodes()
{
    copyIdacValues(false);
}

void KvSensorSet::copyIdacValues(bool towardsSensors)
{
    const int perElectrode = m_widget->isMibo() ? m_widget->rowCount() : 1;
    int first = 0;
    for (KvElectrode *electrode : m_widget->electrodes().items()) {
        if (electrode->type() != KvEnum::ElectrodeType::MUT_TX) {
            for (int channel = 0; channel < 3; ++channel) {
                KvPropertyStringList *list = electrode->properties().idacProperty(channel);
                list->setCount(perElectrode);
                const QStringList entries = list->get();
                QStringList copied;
                copied.reserve(perElectrode);
                for (int k = 0; k < perElectrode; ++k) {
                    if (first + k >= count())
                        continue;
                    KvPropertyInt *idac = at(first + k)->properties().idacProperty(channel);
                    if (towardsSensors) {
                        // Silenced because an announced change would run toElectrodes while later
                        // sensors still hold old codes, overwriting electrode entries not yet
                        // read.
                        const QSignalBlocker blocker(idac);
                        idac->setVariantValue(QVariant(entries.value(k)));
                    }
                    // Read back from the sensor, so a list entry of 300, refused by the maximum of
                    // 255, is replaced by the code the sensor kept.
                    copied.append(idac->valueText());
                }
                if (perElectrode >= 1) {
                    const QSignalBlocker blocker(list);
                    list->setValue(copied);
                }
            }
        }
        first += perElectrode;
    }
}

} // namespace orvia::plexa

#include "moc_KvSensorSet.cpp"
