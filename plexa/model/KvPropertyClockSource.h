#pragma once

#include "plexa/model/KvEnum.h"
#include "plexa/model/KvPropertyEnum.h"

namespace orvia::plexa {

// A clock source. While the source is Auto, a register reading does not change the value but shows which
// source the middleware picked.
class KvPropertyClockSource : public common::KvPropertyEnum<KvEnum::ClockSource>
{
    Q_OBJECT

public:
    KvPropertyClockSource(const QString &id, const QString &name, KvEnum::ClockSource value,
                          common::KvEnumTable<KvEnum::ClockSource> *table, QObject *parent);

    void setIntValue(unsigned value) override;
};

} // namespace orvia::plexa
