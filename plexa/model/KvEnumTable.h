#pragma once

#include "plexa/model/KvEnum.h"
#include "plexa/model/KvEnumItem.h"

#include <QMap>
#include <QMetaEnum>
#include <QString>
#include <QVector>

#include <map>

namespace orvia::plexa::common {

// The items of one enumeration of KvEnum: for every value its name in KvEnum, the tail of its C macro name
// and its display text. Tables are process-wide, built on first use and never shrink.
template<typename T> class KvEnumTable
{
public:
    explicit KvEnumTable(const QString &prefix)
        : m_metaEnum(QMetaEnum::fromType<T>())
        , m_prefix(prefix)
    {
    }

    // The one table of T, filled; defined for every enumeration that has exactly one table.
    static KvEnumTable *instance();

    bool isEmpty() const { return m_valueMap.empty(); }

    void addItem(T value, const QString &key, const QString &text)
    {
        const QString name = QString::fromLatin1(m_metaEnum.valueToKey(static_cast<int>(value)));
        m_valueMap[value] = KvEnumItem(QVariant(name), key, text);
        m_keyMap[name] = value;
    }

    // The value's item; an item with an invalid value and empty texts when the table lacks the value.
    KvEnumItem item(T value) const
    {
        const auto it = m_valueMap.find(value);
        return it == m_valueMap.end() ? KvEnumItem(QVariant()) : it->second;
    }

    QString text(T value) const
    {
        const auto it = m_valueMap.find(value);
        return it == m_valueMap.end() ? QString() : it->second.text;
    }

    QVariant variant(T value) const
    {
        const auto it = m_valueMap.find(value);
        return it == m_valueMap.end() ? QVariant() : it->second.value;
    }

    // The value named exactly by the text; 0 when no value has that name.
    T valueOf(const QString &name) const { return m_keyMap.value(name, static_cast<T>(0)); }

    QString macroName(T value) const
    {
        const auto it = m_valueMap.find(value);
        return m_prefix + QLatin1Char('_') + (it == m_valueMap.end() ? QString() : it->second.key);
    }

    // The items in ascending order of value.
    QVector<KvEnumItem> items() const
    {
        QVector<KvEnumItem> result;
        result.reserve(static_cast<int>(m_valueMap.size()));
        for (const auto &entry : m_valueMap)
            result.append(entry.second);
        return result;
    }

    const QMetaEnum &metaEnum() const { return m_metaEnum; }
    const QString &prefix() const { return m_prefix; }

private:
    QMetaEnum m_metaEnum;
    std::map<T, KvEnumItem> m_valueMap;
    QMap<QString, T> m_keyMap;
    QString m_prefix;
};

template<> KvEnumTable<KvEnum::WidgetType> *KvEnumTable<KvEnum::WidgetType>::instance();
template<> KvEnumTable<KvEnum::SensingMode> *KvEnumTable<KvEnum::SensingMode>::instance();
template<> KvEnumTable<KvEnum::ElectrodeType> *KvEnumTable<KvEnum::ElectrodeType>::instance();
template<> KvEnumTable<KvEnum::TuningMode> *KvEnumTable<KvEnum::TuningMode>::instance();
template<> KvEnumTable<KvEnum::ScanResolution> *KvEnumTable<KvEnum::ScanResolution>::instance();
template<> KvEnumTable<KvEnum::SensorConnection> *KvEnumTable<KvEnum::SensorConnection>::instance();
template<> KvEnumTable<KvEnum::IdacConfig> *KvEnumTable<KvEnum::IdacConfig>::instance();
template<> KvEnumTable<KvEnum::IdacGain> *KvEnumTable<KvEnum::IdacGain>::instance();
template<> KvEnumTable<KvEnum::ShieldDelay> *KvEnumTable<KvEnum::ShieldDelay>::instance();
template<> KvEnumTable<KvEnum::InitSwitchRes> *KvEnumTable<KvEnum::InitSwitchRes>::instance();
template<> KvEnumTable<KvEnum::ShieldSwitchRes> *KvEnumTable<KvEnum::ShieldSwitchRes>::instance();
template<> KvEnumTable<KvEnum::IirBaselineFilter> *KvEnumTable<KvEnum::IirBaselineFilter>::instance();
template<> KvEnumTable<KvEnum::AverageSampleSize> *KvEnumTable<KvEnum::AverageSampleSize>::instance();
template<> KvEnumTable<KvEnum::CentroidType> *KvEnumTable<KvEnum::CentroidType>::instance();
template<> KvEnumTable<KvEnum::CentroidMultiplier> *KvEnumTable<KvEnum::CentroidMultiplier>::instance();
template<> KvEnumTable<KvEnum::ReadMode> *KvEnumTable<KvEnum::ReadMode>::instance();

// Clock sources have two tables: every source for the sense clock, and all but the PRS ones for the Tx clock.
KvEnumTable<KvEnum::ClockSource> *senseClockSourceTable();
KvEnumTable<KvEnum::ClockSource> *txClockSourceTable();

// Reference sources have two tables with the same items and different macro prefixes.
KvEnumTable<KvEnum::ReferenceSource> *currentReferenceTable();
KvEnumTable<KvEnum::ReferenceSource> *voltageReferenceTable();

} // namespace orvia::plexa::common
