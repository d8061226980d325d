#pragma once

#include "plexa/model/KvPropertyImpl.h"

#include <QStringList>

namespace orvia::plexa::common {

// A comma-separated list of entries (IDAC codes, pins). With a fixed count the list is padded to that many
// entries; missing entries take the default item.
class KvPropertyStringList : public KvPropertyImpl<QStringList>
{
    Q_OBJECT

public:
    KvPropertyStringList(const QString &id, const QString &name, const QString &defaultItem, QObject *parent);

    bool setVariantValue(const QVariant &value) override;
    // The entries joined with ",", or the default item when the list is empty.
    QVariant value() const override;
    QVariant projectValue() const override;
    QVariant defaultValue() const override;
    void setIntValue(unsigned value) override;
    unsigned intValue() const override;
    QString codeText() const override;
    void storeProjectValue() override;
    void assign(const KvProperty &other) override;

    // Resizes the three lists to n entries without a signal; entries that are missing or empty take the
    // default item, project entries come back from the list last stored.
    void setCount(int count);
    int count() const { return m_count; }
    const QString &defaultItem() const { return m_defaultItem; }

private:
    QVariant textOf(const QStringList &list) const;

    QString m_defaultItem;
    int m_count = -1;
    QStringList m_storedProjectItems;
};

} // namespace orvia::plexa::common
