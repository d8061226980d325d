/*
 * Sorts register readings by bit 0x80 of the current value: if set, the reading becomes display
 * text only; if clear, it becomes the value.
 */
#include "plexa/model/KvPropertyClockSource.h"

namespace orvia::plexa {

namespace {

constexpr unsigned autoBit = 0x80;

} // namespace

KvPropertyClockSource::KvPropertyClockSource(const QString &id, const QString &name, KvEnum::ClockSource value,
                                             common::KvEnumTable<KvEnum::ClockSource> *table, QObject *parent)
    : common::KvPropertyEnum<KvEnum::ClockSource>(id, name, value, table, parent)
{
}

void KvPropertyClockSource::setIntValue(unsigned value)
{
    if (static_cast<unsigned>(m_value) & autoBit) {
        // A reading of 0x82 loses the bit and shows the table's text for 2.
        setDisplayText(table()->text(static_cast<KvEnum::ClockSource>(value & ~autoBit)));
        return;
    }
    setValue(static_cast<KvEnum::ClockSource>(value));
}

} // namespace orvia::plexa

#include "moc_KvPropertyClockSource.cpp"
