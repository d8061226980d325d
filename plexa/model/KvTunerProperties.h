#pragma once

#include "plexa/model/KvBaseProperties.h"
#include "plexa/model/KvEnum.h"
#include "plexa/model/KvPropertyEnum.h"
#include "plexa/model/KvPropertyInt.h"

namespace orvia::plexa {

// The tuner communication block of the middleware (identifiers, command, state, counters) and the tuner's
// communication mode. Neither stored in the file nor shown by the editor.
class KvTunerProperties : public KvBaseProperties
{
    Q_OBJECT

public:
    explicit KvTunerProperties(QObject *parent = nullptr);

    void assign(const KvTunerProperties &other);
    // Makes the values the tuner only reads read-only and hides the command; never sets a flag back.
    void updateProperties(KvConfiguration &configuration, bool tunerMode) override;

    common::KvPropertyInt *configId() const { return m_configId; }
    common::KvPropertyInt *deviceId() const { return m_deviceId; }
    common::KvPropertyInt *hwClock() const { return m_hwClock; }
    common::KvPropertyInt *tunerCmd() const { return m_tunerCmd; }
    common::KvPropertyInt *tunerSt() const { return m_tunerSt; }
    common::KvPropertyInt *scanCounter() const { return m_scanCounter; }
    common::KvPropertyInt *status() const { return m_status; }
    common::KvPropertyEnum<KvEnum::ReadMode> *readMode() const { return m_readMode; }
    common::KvPropertyInt *tunerCnt() const { return m_tunerCnt; }

private:
    common::KvPropertyInt *m_configId;
    common::KvPropertyInt *m_deviceId;
    common::KvPropertyInt *m_hwClock;
    common::KvPropertyInt *m_tunerCmd;
    common::KvPropertyInt *m_tunerSt;
    common::KvPropertyInt *m_scanCounter;
    common::KvPropertyInt *m_status;
    common::KvPropertyInt *m_tunerCnt;
    common::KvPropertyEnum<KvEnum::ReadMode> *m_readMode;
};

} // namespace orvia::plexa
