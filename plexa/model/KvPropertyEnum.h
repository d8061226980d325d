#pragma once

#include "plexa/model/KvEnumTable.h"
#include "plexa/model/KvPropertyImpl.h"

namespace orvia::plexa::common {

// A choice among the values of one enumeration table. The file stores the value's name in KvEnum; the
// editor shows the table's display text and the generated code its macro name.
template<typename T> class KvPropertyEnum : public KvPropertyImpl<T>
{
public:
    KvPropertyEnum(const QString &id, const QString &name, T value, KvEnumTable<T> *table, QObject *parent)
        : KvPropertyImpl<T>(id, name, value, parent)
        , m_table(table)
    {
        this->setItems(table->items());
    }

    KvEnumTable<T> *table() const { return m_table; }

    // An unknown name selects the value 0.
    bool setVariantValue(const QVariant &value) override
    {
        this->setValue(m_table->valueOf(value.toString()));
        return true;
    }
    QVariant value() const override { return m_table->variant(this->m_value); }
    QVariant projectValue() const override { return m_table->variant(this->m_projectValue); }
    QVariant defaultValue() const override { return m_table->variant(this->m_defaultValue); }
    void setIntValue(unsigned value) override { this->setValue(static_cast<T>(value)); }
    unsigned intValue() const override { return static_cast<unsigned>(this->m_value); }
    QString codeText() const override { return m_table->macroName(this->m_value); }
    QString valueText() const override { return m_table->text(this->m_value); }
    QString projectValueText() const override { return m_table->text(this->m_projectValue); }
    QString defaultValueText() const override { return m_table->text(this->m_defaultValue); }

private:
    KvEnumTable<T> *m_table;
};

} // namespace orvia::plexa::common
