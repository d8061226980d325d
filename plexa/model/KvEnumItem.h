#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace orvia::plexa::common {

// One choice of an enumeration table or of an editor's drop-down list.
struct KvEnumItem
{
    QVariant value; // in the enumeration tables: the value's name as text
    QString key; // the last part of the value's C macro name
    QString text; // the translated display text

    KvEnumItem() = default;
    KvEnumItem(const QVariant &value, const QString &key, const QString &text);
    // An item whose key and text are both the variant's text.
    explicit KvEnumItem(const QVariant &value);

    // The id of the item's Qt meta-type, registered on first use.
    static int metaTypeId();
};

} // namespace orvia::plexa::common

Q_DECLARE_METATYPE(orvia::plexa::common::KvEnumItem)
