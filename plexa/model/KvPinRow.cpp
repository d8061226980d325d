/*
 * Builds rows that start unassigned and supplies the four fixed capacitor rows. Each of those is a
 * function-local static, made on first call and handed out as const, so a model assigns pins to
 * its own copy.
 */
#include "plexa/model/KvPinRow.h"

namespace orvia::plexa {

KvPinRow::KvPinRow()
    : m_location(KvPinLocation::unassigned())
{
}

KvPinRow::KvPinRow(const QString &name, int kind)
    : m_name(name)
    , m_kind(kind)
    , m_location(KvPinLocation::unassigned())
{
}

const KvPinRow &KvPinRow::cmod()
{
    static const KvPinRow row(QStringLiteral("Cmod"), Capacitor);
    return row;
}

const KvPinRow &KvPinRow::csh()
{
    static const KvPinRow row(QStringLiteral("Csh"), Capacitor);
    return row;
}

const KvPinRow &KvPinRow::cintA()
{
    static const KvPinRow row(QStringLiteral("CintA"), Capacitor);
    return row;
}

const KvPinRow &KvPinRow::cintB()
{
    static const KvPinRow row(QStringLiteral("CintB"), Capacitor);
    return row;
}

} // namespace orvia::plexa
