/*
 * Turns items of other kinds into ERROR items whose message is their text. Bools and numbers go
 * through the string type first, so fromString() is where each of them gets its ERROR item.
 */
#include "toolkit/expressions/KvExprTypeError.h"

#include "toolkit/expressions/KvExprTypeMgr.h"

namespace orvia::config_toolkit::expressions {

KvExprTypeError::KvExprTypeError(const KvExprTypeMgr *manager)
    : KvExprType(manager, QStringLiteral("error"), KvExprKind::ERROR)
{
}

bool KvExprTypeError::canConvert(const QVariant &value) const
{
    return value.canConvert(QMetaType::QString);
}

KvExprItem KvExprTypeError::fromBool(const KvExprItem &item) const
{
    return convertVia(manager()->stringType(), item);
}

KvExprItem KvExprTypeError::fromEnum(const KvExprItem &item) const
{
    return convertVia(manager()->stringType(), item);
}

KvExprItem KvExprTypeError::fromFloat(const KvExprItem &item) const
{
    return convertVia(manager()->stringType(), item);
}

KvExprItem KvExprTypeError::fromInt64(const KvExprItem &item) const
{
    return convertVia(manager()->stringType(), item);
}

KvExprItem KvExprTypeError::fromUint64(const KvExprItem &item) const
{
    return convertVia(manager()->stringType(), item);
}

// Changes the type and keeps the text, blanks included. There is no way back by conversion:
// convert() of every type returns the result unchanged, the string type's too.
KvExprItem KvExprTypeError::fromString(const KvExprItem &item) const
{
    return make(item.text());
}

} // namespace orvia::config_toolkit::expressions
