#pragma once

#include "plexa/model/KvPropertyImpl.h"

namespace orvia::plexa::common {

// A free text; its code text is the text itself.
class KvPropertyString : public KvPropertyImpl<QString>
{
    Q_OBJECT

public:
    KvPropertyString(const QString &id, const QString &name, const QString &value, QObject *parent);

    bool setVariantValue(const QVariant &value) override;
    QVariant value() const override;
    QVariant projectValue() const override;
    QVariant defaultValue() const override;
    void setIntValue(unsigned value) override;
    unsigned intValue() const override;
    QString codeText() const override;
};

} // namespace orvia::plexa::common
