/*
 * Declares the conversions to bool, which turn numbers and texts into truth values.
 */
#pragma once

#include "toolkit/expressions/KvExprType.h"

namespace orvia::config_toolkit::expressions {

// The built-in type "bool".
class KvExprTypeBool : public KvExprType
{
public:
    explicit KvExprTypeBool(const KvExprTypeMgr *manager);

    bool canConvert(const QVariant &value) const override;
    KvExprItem fromBool(const KvExprItem &item) const override;
    KvExprItem fromEnum(const KvExprItem &item) const override;
    KvExprItem fromFloat(const KvExprItem &item) const override;
    KvExprItem fromInt64(const KvExprItem &item) const override;
    KvExprItem fromUint64(const KvExprItem &item) const override;
    // Text that reads as neither a boolean word nor a number is no error here: it is true unless
    // it is empty.
    KvExprItem fromString(const KvExprItem &item) const override;
};

} // namespace orvia::config_toolkit::expressions
