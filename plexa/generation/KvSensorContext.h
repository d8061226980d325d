#pragma once

#include "plexa/generation/KvRegGroup.h"

namespace orvia::plexa {

class KvSensor;

// The tuner's context of one sensor in one frequency channel: raw count, baseline, difference, status and
// compensation IDAC. Channels 1 and 2 show only their own raw count, baseline and IDAC.
class KvSensorContext : public KvRegGroup
{
public:
    KvSensorContext(const KvConfiguration *configuration, const KvSensor *sensor, int channel);

    QString sensorName() const;

protected:
    void createItems() override;

private:
    const KvSensor *m_sensor;
    int m_channel;
};

} // namespace orvia::plexa
