#pragma once

#include "plexa/generation/KvRegItem.h"

namespace orvia::plexa {

namespace common {
class KvProperty;
}

// One unsigned integer member of 1, 2 or 4 bytes, usually showing one configuration property.
class KvRegister : public KvRegItem
{
public:
    // Throws "Unhandled register byte size" for other widths. The host may write it when the property is
    // visible and editable.
    KvRegister(common::KvProperty *property, int byteSize, const QString &name);

    int alignment() const override;
    quint64 writeBytes(quint8 *image, quint64 position, quint64 length) const override;
    quint64 readBytes(const quint8 *image, quint64 position, quint64 length) override;
    void pushToProperty(bool force) override;
    void pullFromProperty() override;
    void storePropertyProjectValue() override;
    void restorePropertyProjectValue() override;
    void writeInitializer(KvDefineWriter &writer, int indent) const override;

    // The initialiser text: the explicit text when set, else the value as "%1u".
    QString valueText() const;

    common::KvProperty *boundProperty;
    int byteSize;
    quint32 value = 0;
    QString explicitText;
};

} // namespace orvia::plexa
