/*
 * Builds choice items and registers their type with Qt.
 */
#include "plexa/model/KvEnumItem.h"

namespace orvia::plexa::common {

KvEnumItem::KvEnumItem(const QVariant &value, const QString &key, const QString &text)
    : value(value)
    , key(key)
    , text(text)
{
}

// Members are initialised in declaration order, so key is already set when text copies it.
KvEnumItem::KvEnumItem(const QVariant &value)
    : value(value)
    , key(value.toString())
    , text(key)
{
}

int KvEnumItem::metaTypeId()
{
    static const int id = qRegisterMetaType<KvEnumItem>("orvia::plexa::common::KvEnumItem");
    return id;
}

} // namespace orvia::plexa::common
