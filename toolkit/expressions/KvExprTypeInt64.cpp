/*
 * Turns an item of any kind listed here into an int64 item, with one method per source kind.
 * Numeric sources go through an optional-returning reader, and an empty result ends in
 * makeConversionError on the source item. Text is classified first and is then either parsed here
 * or passed to convertVia with the bool or float type from the manager.
 */
#include "toolkit/expressions/KvExprTypeInt64.h"

#include "toolkit/expressions/KvExprTextClass.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <cmath>

namespace orvia::config_toolkit::expressions {

namespace {

// 2^63: the truncated float must lie in [-2^63, 2^63) to have an int64 value; NaN has none.
constexpr double int64Limit = 9223372036854775808.0;

// Both comparisons are false for NaN, so it needs no test of its own. The upper bound is exclusive
// because 2^63 is exact as a double but one above the largest qlonglong. The check has to come
// before the cast, which is undefined outside the range.
bool fitsInt64(double truncated)
{
    return truncated >= -int64Limit && truncated < int64Limit;
}

} // namespace

KvExprTypeInt64::KvExprTypeInt64(const KvExprTypeMgr *manager)
    : KvExprType(manager, QStringLiteral("int64"), KvExprKind::INT64)
{
}

bool KvExprTypeInt64::canConvert(const QVariant &value) const
{
    return value.canConvert(QMetaType::LongLong);
}

KvExprItem KvExprTypeInt64::fromBool(const KvExprItem &item) const
{
    return make(qlonglong(item.value().toBool() ? 1 : 0));
}

KvExprItem KvExprTypeInt64::fromEnum(const KvExprItem &item) const
{
    const auto value = readInt(item);
    return value ? make(qlonglong(*value)) : makeConversionError(item);
}

KvExprItem KvExprTypeInt64::fromFloat(const KvExprItem &item) const
{
    const auto value = readDouble(item);
    if (!value)
        return makeConversionError(item);
    // Rounds toward zero: 2.9 gives 2 and -2.9 gives -2.
    const double truncated = std::trunc(*value);
    return fitsInt64(truncated) ? make(static_cast<qlonglong>(truncated)) : makeConversionError(item);
}

KvExprItem KvExprTypeInt64::fromInt64(const KvExprItem &item) const
{
    return item;
}

KvExprItem KvExprTypeInt64::fromUint64(const KvExprItem &item) const
{
    const auto value = readULongLong(item);
    // Keeps the 64 bits rather than the magnitude, so values from 2^63 up turn negative:
    // 18446744073709551615 gives -1.
    return value ? make(static_cast<qlonglong>(*value)) : makeConversionError(item);
}

KvExprItem KvExprTypeInt64::fromString(const KvExprItem &item) const
{
    const QString text = item.text();
    switch (classifyValueText(text)) {
    case KvExprTextClass::BOOLEAN_WORD:
        return convertVia(manager()->boolType(), item);
    case KvExprTextClass::FLOAT_TEXT:
        return convertVia(manager()->floatType(), item);
    case KvExprTextClass::INTEGER_TEXT: {
        const QString trimmed = text.trimmed();
        bool ok = false;
        // Base 0 lets the prefix choose the base: 0x10 gives 16 and 010 gives 8.
        const qlonglong value = trimmed.toLongLong(&ok, 0);
        if (ok)
            return make(value);
        // Second try for integer text the signed parse refuses, such as 0xFFFFFFFFFFFFFFFF, which
        // is read as unsigned and kept as -1.
        const qulonglong bits = withoutUnsignedSuffix(trimmed).toULongLong(&ok, 0);
        if (ok)
            return make(static_cast<qlonglong>(bits));
        break;
    }
    case KvExprTextClass::OTHER_TEXT:
        break;
    }
    return makeConversionError(item);
}

} // namespace orvia::config_toolkit::expressions
