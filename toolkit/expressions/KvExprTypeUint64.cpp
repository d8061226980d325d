/*
 * Turns an item of any kind listed here into a uint64 item. Negative sources are not refused but
 * keep their 64-bit pattern, so they come out as large numbers. A source that cannot be read, or a
 * float outside the accepted range, ends in makeConversionError. Text is classified first and is
 * then parsed here or passed to convertVia with the bool or float type.
 */
#include "toolkit/expressions/KvExprTypeUint64.h"

#include "toolkit/expressions/KvExprTextClass.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <cmath>

namespace orvia::config_toolkit::expressions {

namespace {

// A truncated float has a uint64 value in [-2^63, 2^64): negative ones are kept as their two's complement.
constexpr double negativeLimit = -9223372036854775808.0;
constexpr double positiveLimit = 18446744073709551616.0;

// NaN fails both comparisons. The upper bound is exclusive because 2^64 is one above the largest
// qulonglong.
bool fitsUint64(double truncated)
{
    return truncated >= negativeLimit && truncated < positiveLimit;
}

// Expects a value that fitsUint64 accepted. Casting a negative double straight to an unsigned type
// is undefined, so it goes through the signed type: -1.0 gives 18446744073709551615.
qulonglong uint64FromTruncated(double truncated)
{
    if (truncated < 0)
        return static_cast<qulonglong>(static_cast<qlonglong>(truncated));
    return static_cast<qulonglong>(truncated);
}

} // namespace

KvExprTypeUint64::KvExprTypeUint64(const KvExprTypeMgr *manager)
    : KvExprType(manager, QStringLiteral("uint64"), KvExprKind::UINT64)
{
}

bool KvExprTypeUint64::canConvert(const QVariant &value) const
{
    return value.canConvert(QMetaType::ULongLong);
}

KvExprItem KvExprTypeUint64::fromBool(const KvExprItem &item) const
{
    return make(qulonglong(item.value().toBool() ? 1 : 0));
}

KvExprItem KvExprTypeUint64::fromEnum(const KvExprItem &item) const
{
    const auto value = readInt(item);
    return value ? make(static_cast<qulonglong>(static_cast<qlonglong>(*value))) : makeConversionError(item);
}

KvExprItem KvExprTypeUint64::fromFloat(const KvExprItem &item) const
{
    const auto value = readDouble(item);
    if (!value)
        return makeConversionError(item);
    // Truncating first lets small negatives through as zero: -0.5 becomes -0.0, which is not below
    // zero and gives 0.
    const double truncated = std::trunc(*value);
    return fitsUint64(truncated) ? make(uint64FromTruncated(truncated)) : makeConversionError(item);
}

KvExprItem KvExprTypeUint64::fromInt64(const KvExprItem &item) const
{
    const auto value = readLongLong(item);
    // Wraps modulo 2^64, so -2 gives 18446744073709551614.
    return value ? make(static_cast<qulonglong>(*value)) : makeConversionError(item);
}

KvExprItem KvExprTypeUint64::fromUint64(const KvExprItem &item) const
{
    return item;
}

KvExprItem KvExprTypeUint64::fromString(const KvExprItem &item) const
{
    const QString text = item.text();
    switch (classifyValueText(text)) {
    case KvExprTextClass::BOOLEAN_WORD:
        return convertVia(manager()->boolType(), item);
    case KvExprTextClass::FLOAT_TEXT:
        return convertVia(manager()->floatType(), item);
    case KvExprTextClass::INTEGER_TEXT: {
        // The suffix is removed before both parses, so neither has to cope with it.
        const QString digits = withoutUnsignedSuffix(text.trimmed());
        bool ok = false;
        // Unsigned comes first so that the upper half of the range, from 2^63 on, is read
        // directly. Base 0 takes the base from the prefix, so 0x1F gives 31.
        const qulonglong value = digits.toULongLong(&ok, 0);
        if (ok)
            return make(value);
        // Serves negative text, which the unsigned parse refuses: -1 is kept as
        // 18446744073709551615. Text that fits neither type leaves the switch and becomes a
        // conversion error.
        const qlonglong signedValue = digits.toLongLong(&ok, 0);
        if (ok)
            return make(static_cast<qulonglong>(signedValue));
        break;
    }
    case KvExprTextClass::OTHER_TEXT:
        break;
    }
    return makeConversionError(item);
}

} // namespace orvia::config_toolkit::expressions
