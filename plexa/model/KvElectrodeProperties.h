#pragma once

#include "plexa/model/KvBaseProperties.h"
#include "plexa/model/KvPropertyStringList.h"

namespace orvia::plexa {

class KvElectrode;

// The per-electrode parameters: the compensation IDAC codes of the electrode's sensors for each of the three
// scan channels, and the pins the electrode uses (its own dedicated pin and/or other electrodes' pins).
class KvElectrodeProperties : public KvBaseProperties
{
    Q_OBJECT

public:
    KvElectrodeProperties(KvElectrode *electrode, QObject *parent = nullptr);

    // The pin list entry that stands for the electrode's own pin.
    static QString dedicatedPin();

    KvElectrode *electrode() const { return m_electrode; }
    // The IDAC list of channel 0, 1 or 2; null for any other channel.
    common::KvPropertyStringList *idacProperty(int channel) const;
    common::KvPropertyStringList *pinsProperty() const { return m_pins; }

    // The pin list names the electrode's own pin.
    bool usesDedicatedPin() const;
    // The pin list as pin-table row names: the dedicated pin entry becomes the electrode's full name.
    QStringList selectedPins() const;

    // Adapts the IDAC lists' names, visibility and editability to the sensing mode and the global settings, and
    // offers as pins the other electrodes that have a dedicated pin.
    void updateProperties(KvConfiguration &configuration, bool tunerMode) override;

private:
    struct Texts;
    static const Texts &texts();

    QStringList pinEntries() const;

    KvElectrode *m_electrode;
    common::KvPropertyStringList *m_idac0;
    common::KvPropertyStringList *m_idac1;
    common::KvPropertyStringList *m_idac2;
    common::KvPropertyStringList *m_pins;
};

} // namespace orvia::plexa
