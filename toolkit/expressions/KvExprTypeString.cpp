/*
 * Turns an item of any kind listed here into a string item. Each numeric method formats the number
 * it can read and otherwise falls back to the item's own text, so no method here builds a
 * conversion error.
 */
#include "toolkit/expressions/KvExprTypeString.h"

#include "toolkit/expressions/KvExprTypeEnum.h"

#include <cmath>

namespace orvia::config_toolkit::expressions {

namespace {

// Fixed notation with twelve decimals, without trailing zeros and without a bare trailing point.
QString floatText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    QString text = QString::asprintf("%.12f", value);
    // The format gives finite values a point and twelve decimals, so only zeros of the fraction
    // are removed: 100 becomes "100." here and "100" below, and 1.5 stays "1.5". A value such as
    // 1e-13 ends as "0". An infinity has no trailing zero or point and passes unchanged.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

KvExprTypeString::KvExprTypeString(const KvExprTypeMgr *manager)
    : KvExprType(manager, QStringLiteral("string"), KvExprKind::STRING)
{
}

bool KvExprTypeString::canConvert(const QVariant &value) const
{
    return value.canConvert(QMetaType::QString);
}

KvExprItem KvExprTypeString::fromBool(const KvExprItem &item) const
{
    return make(item.value().toBool() ? QStringLiteral("true") : QStringLiteral("false"));
}

KvExprItem KvExprTypeString::fromEnum(const KvExprItem &item) const
{
    const auto *enumType = dynamic_cast<const KvExprTypeEnum *>(item.type());
    // An enumeration type supplies the name itself; an item whose type is not a KvExprTypeEnum
    // keeps its plain text.
    return make(enumType ? enumType->nameOf(item) : item.text());
}

KvExprItem KvExprTypeString::fromFloat(const KvExprItem &item) const
{
    const auto value = readDouble(item);
    return make(value ? floatText(*value) : item.text());
}

KvExprItem KvExprTypeString::fromInt64(const KvExprItem &item) const
{
    const auto value = readLongLong(item);
    return make(value ? QString::number(*value) : item.text());
}

KvExprItem KvExprTypeString::fromUint64(const KvExprItem &item) const
{
    const auto value = readULongLong(item);
    return make(value ? QString::number(*value) : item.text());
}

KvExprItem KvExprTypeString::fromString(const KvExprItem &item) const
{
    return item;
}

} // namespace orvia::config_toolkit::expressions
