#pragma once

#include "plexa/model/KvObjectSet.h"
#include "plexa/model/KvSensor.h"

namespace orvia::plexa {

class KvWidget;

// The sensors of one widget, derived from its electrodes: one per electrode for Zedo sensing, one per crossing
// of a column with a row for Mibo sensing. Keeps the sensors' IDAC values and the electrodes' IDAC lists equal.
class KvSensorSet : public common::KvObjectSet<KvSensor>
{
    Q_OBJECT

public:
    explicit KvSensorSet(KvWidget *widget);
    ~KvSensorSet() override;

    KvWidget *widget() const { return m_widget; }
    // Deletes every sensor and derives them again from the electrodes, with the electrodes' IDAC values.
    void rebuild();
    // The sensor of a column and a row of a Mibo grid.
    KvSensor *sensorAt(int column, int row) const;

public slots:
    // Copies the electrodes' IDAC lists into the sensors and normalises the lists.
    void fromElectrodes();
    // Copies the sensors' IDAC values into the electrodes' lists.
    void toElectrodes();

private:
    void copyIdacValues(bool towardsSensors);

    KvWidget *m_widget;
};

} // namespace orvia::plexa
