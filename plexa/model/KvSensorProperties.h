#pragma once

#include "plexa/model/KvBaseProperties.h"
#include "plexa/model/KvPropertyInt.h"

#include <array>

namespace orvia::plexa {

class KvSensor;

// The per-sensor data: the compensation IDAC code of each scan channel, kept equal to its electrode's IDAC
// list, and the run-time readings of the tuner structure, which are never shown or stored.
class KvSensorProperties : public KvBaseProperties
{
    Q_OBJECT

public:
    explicit KvSensorProperties(KvSensor *sensor);

    KvSensor *sensor() const { return m_sensor; }
    // The IDAC code of channel 0, 1 or 2; null for any other channel.
    common::KvPropertyInt *idacProperty(int channel) const;
    common::KvPropertyInt *rawCount(int channel) const { return m_rawCounts.at(channel); }
    common::KvPropertyInt *baseline(int channel) const { return m_baselines.at(channel); }
    common::KvPropertyInt *diffCount() const { return m_diffCount; }
    common::KvPropertyInt *status() const { return m_status; }
    common::KvPropertyInt *negBaselineResetCount() const { return m_negBaselineResetCount; }
    common::KvPropertyInt *extendedBaseline() const { return m_extendedBaseline; }

    // Adapts the IDAC names, visibility and editability to the sensing mode and the global settings.
    void updateProperties(KvConfiguration &configuration, bool tunerMode) override;

private:
    struct Texts;
    static const Texts &texts();

    KvSensor *m_sensor;
    std::array<common::KvPropertyInt *, 3> m_rawCounts;
    std::array<common::KvPropertyInt *, 3> m_baselines;
    common::KvPropertyInt *m_diffCount;
    common::KvPropertyInt *m_status;
    common::KvPropertyInt *m_negBaselineResetCount;
    common::KvPropertyInt *m_idac0;
    common::KvPropertyInt *m_idac1;
    common::KvPropertyInt *m_idac2;
    common::KvPropertyInt *m_extendedBaseline;
};

} // namespace orvia::plexa
