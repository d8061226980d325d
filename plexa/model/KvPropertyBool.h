#pragma once

#include "plexa/model/KvPropertyImpl.h"

namespace orvia::plexa::common {

// An on/off switch; its code text is KV_PLEXA_ENABLE or KV_PLEXA_DISABLE.
class KvPropertyBool : public KvPropertyImpl<bool>
{
    Q_OBJECT

public:
    KvPropertyBool(const QString &id, const QString &name, bool value, QObject *parent);

    bool setVariantValue(const QVariant &value) override;
    QVariant value() const override;
    QVariant projectValue() const override;
    QVariant defaultValue() const override;
    void setIntValue(unsigned value) override;
    unsigned intValue() const override;
    QString codeText() const override;
};

} // namespace orvia::plexa::common
