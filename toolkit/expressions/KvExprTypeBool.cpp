/*
 * Decides the truth of an item: numbers by their distance from zero, texts by what they look like.
 * Texts that read as numbers become float or int64 items first and come back through convert() to
 * the numeric overrides, so "0.0" and 0.0 follow the same rule.
 */
#include "toolkit/expressions/KvExprTypeBool.h"

#include "toolkit/expressions/KvExprTextClass.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <cmath>

namespace orvia::config_toolkit::expressions {

namespace {

// Floats this close to zero count as false.
constexpr double falseBelow = 1e-8;

} // namespace

KvExprTypeBool::KvExprTypeBool(const KvExprTypeMgr *manager)
    : KvExprType(manager, QStringLiteral("bool"), KvExprKind::BOOL)
{
}

bool KvExprTypeBool::canConvert(const QVariant &value) const
{
    return value.canConvert(QMetaType::Bool);
}

KvExprItem KvExprTypeBool::fromBool(const KvExprItem &item) const
{
    return item;
}

// Goes by the number alone; the enumeration's names play no part.
KvExprItem KvExprTypeBool::fromEnum(const KvExprItem &item) const
{
    const auto value = readInt(item);
    return value ? make(*value != 0) : makeConversionError(item);
}

KvExprItem KvExprTypeBool::fromFloat(const KvExprItem &item) const
{
    const auto value = readDouble(item);
    // The sign does not matter and the limit itself counts as false: -0.5 gives true, 1e-8 and
    // 1e-9 give false. NaN fails the comparison and gives false too.
    return value ? make(std::fabs(*value) > falseBelow) : makeConversionError(item);
}

KvExprItem KvExprTypeBool::fromInt64(const KvExprItem &item) const
{
    const auto value = readLongLong(item);
    return value ? make(*value != 0) : makeConversionError(item);
}

KvExprItem KvExprTypeBool::fromUint64(const KvExprItem &item) const
{
    const auto value = readULongLong(item);
    return value ? make(*value != 0) : makeConversionError(item);
}

KvExprItem KvExprTypeBool::fromString(const KvExprItem &item) const
{
    const QString text = item.text();
    switch (classifyValueText(text)) {
    case KvExprTextClass::BOOLEAN_WORD:
        return make(text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    case KvExprTextClass::FLOAT_TEXT:
        return convertVia(manager()->floatType(), item);
    case KvExprTextClass::INTEGER_TEXT:
        return convertVia(manager()->int64Type(), item);
    case KvExprTextClass::OTHER_TEXT:
        break;
    }
    // Tests the untrimmed text: "abc" and a text of blanks give true, the empty text false.
    return make(!text.isEmpty());
}

} // namespace orvia::config_toolkit::expressions
