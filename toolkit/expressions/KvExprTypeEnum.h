#pragma once

#include "toolkit/expressions/KvExprType.h"

#include <QMap>

namespace orvia::config_toolkit::expressions {

// A named enumeration of int values, added to a registry by the subsystem that defines it.
class KvExprTypeEnum : public KvExprType
{
public:
    KvExprTypeEnum(const KvExprTypeMgr *manager, const QString &name, const QMap<QString, int> &values);

    bool canConvert(const QVariant &value) const override;
    KvExprItem fromBool(const KvExprItem &item) const override;
    KvExprItem fromEnum(const KvExprItem &item) const override;
    KvExprItem fromFloat(const KvExprItem &item) const override;
    KvExprItem fromInt64(const KvExprItem &item) const override;
    KvExprItem fromUint64(const KvExprItem &item) const override;
    KvExprItem fromString(const KvExprItem &item) const override;

    // The name of an item of this type with a named value; the item's text otherwise.
    QString nameOf(const KvExprItem &item) const;

private:
    QMap<QString, int> m_valuesByName;
    // Where names share a value, the one that sorts last.
    QMap<int, QString> m_namesByValue;
};

} // namespace orvia::config_toolkit::expressions
