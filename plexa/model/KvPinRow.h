#pragma once

#include "plexa/model/KvPinLocation.h"

#include <QString>

namespace orvia::plexa {

// One thing that needs a pin (an electrode with a pin of its own, a shield, a capacitor) and its pin.
class KvPinRow
{
public:
    enum Kind { Electrode = 0, Shield = 1, Capacitor = 2 };

    KvPinRow();
    KvPinRow(const QString &name, int kind);

    // The process-wide capacitor rows.
    static const KvPinRow &cmod();
    static const KvPinRow &csh();
    static const KvPinRow &cintA();
    static const KvPinRow &cintB();

    const QString &name() const { return m_name; }
    int kind() const { return m_kind; }
    const KvPinLocation &location() const { return m_location; }
    void setLocation(const KvPinLocation &location) { m_location = location; }
    void clearLocation() { m_location = KvPinLocation::unassigned(); }

private:
    QString m_name;
    int m_kind = Electrode;
    KvPinLocation m_location;
};

} // namespace orvia::plexa
