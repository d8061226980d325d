/*
 * Declares an unsigned parameter that filters new values through a settable range before
 * KvPropertyImpl stores and announces them.
 */
#pragma once

#include "plexa/model/KvPropertyImpl.h"

namespace orvia::plexa::common {

// An unsigned integer parameter; values outside [minimum, maximum] are ignored by setValue.
class KvPropertyInt : public KvPropertyImpl<unsigned>
{
    Q_OBJECT

public:
    KvPropertyInt(const QString &id, const QString &name, unsigned value, QObject *parent);

    bool setVariantValue(const QVariant &value) override;
    QVariant value() const override;
    QVariant projectValue() const override;
    QVariant defaultValue() const override;
    void setIntValue(unsigned value) override;
    unsigned intValue() const override;
    QString codeText() const override;
    void assign(const KvProperty &other) override;
    void setValue(const unsigned &value) override;

    quint32 minimum() const { return m_minimum; }
    quint32 maximum() const { return m_maximum; }
    // Moving a limit leaves the present value as it is, even when it now lies outside; the limits
    // act only on later setValue calls.
    void setMinimum(quint32 minimum) { m_minimum = minimum; }
    void setMaximum(quint32 maximum) { m_maximum = maximum; }
    void setRange(quint32 minimum, quint32 maximum);

private:
    quint32 m_minimum = 0;
    // This is 2^31 - 1; setValue accepts a larger number only after setMaximum or setRange.
    quint32 m_maximum = 2147483647u;
};

} // namespace orvia::plexa::common
