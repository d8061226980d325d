#pragma once

#include "plexa/model/KvPropertyImpl.h"

namespace orvia::plexa::common {

// A floating-point parameter whose register and code form is the value times its scale, rounded.
class KvPropertyDouble : public KvPropertyImpl<double>
{
    Q_OBJECT

public:
    KvPropertyDouble(const QString &id, const QString &name, double value, double scale, QObject *parent);

    // Refuses texts that are no number and numbers outside [minimum, maximum] beyond a small tolerance.
    bool setVariantValue(const QVariant &value) override;
    // The value as a text of six significant digits.
    QVariant value() const override;
    QVariant projectValue() const override;
    QVariant defaultValue() const override;
    void setIntValue(unsigned value) override;
    unsigned intValue() const override;
    QString codeText() const override;
    void assign(const KvProperty &other) override;

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double scale() const { return m_scale; }
    void setRange(double minimum, double maximum);

private:
    double m_minimum = 0.0;
    double m_maximum = 4294967295.0;
    double m_scale;
};

} // namespace orvia::plexa::common
