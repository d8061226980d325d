#pragma once

#include "plexa/model/KvProperty.h"

namespace orvia::plexa::common {

// A property holding its three values as T. A change through setValue announces itself once.
template<typename T> class KvPropertyImpl : public KvProperty
{
public:
    KvPropertyImpl(const QString &id, const QString &name, const T &value, QObject *parent)
        : KvProperty(id, name, parent)
        , m_value(value)
        , m_projectValue(value)
        , m_defaultValue(value)
    {
    }

    const T &get() const { return m_value; }
    const T &projectGet() const { return m_projectValue; }
    const T &defaultGet() const { return m_defaultValue; }

    bool isChanged() const override { return m_value != m_projectValue; }
    bool isNotDefault() const override { return m_value != m_defaultValue; }
    void storeProjectValue() override { m_projectValue = m_value; }
    void restoreProjectValue() override { setValue(m_projectValue); }
    void restoreDefaultValue() override { setValue(m_defaultValue); }

    void assign(const KvProperty &other) override
    {
        KvProperty::assign(other);
        if (const auto *same = dynamic_cast<const KvPropertyImpl<T> *>(&other)) {
            m_value = same->m_value;
            m_projectValue = same->m_projectValue;
            m_defaultValue = same->m_defaultValue;
        }
    }

    // Stores the value; emits valueChanged only when it differs from the old one.
    virtual void setValue(const T &value)
    {
        if (!(value != m_value))
            return;
        m_value = value;
        notifyValueChanged();
    }

protected:
    T m_value;
    T m_projectValue;
    T m_defaultValue;
};

} // namespace orvia::plexa::common
