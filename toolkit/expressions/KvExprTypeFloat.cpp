/*
 * Converts items to double: numbers are read in their own kind and cast, while texts are
 * classified first and then parsed here or sent through the bool or int64 type. Text without such
 * a reading gives an ERROR item.
 */
#include "toolkit/expressions/KvExprTypeFloat.h"

#include "toolkit/expressions/KvExprTextClass.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

namespace orvia::config_toolkit::expressions {

KvExprTypeFloat::KvExprTypeFloat(const KvExprTypeMgr *manager)
    : KvExprType(manager, QStringLiteral("float"), KvExprKind::FLOAT)
{
}

bool KvExprTypeFloat::canConvert(const QVariant &value) const
{
    return value.canConvert(QMetaType::Double);
}

KvExprItem KvExprTypeFloat::fromBool(const KvExprItem &item) const
{
    // toBool() reports no failure, so there is no error path here.
    return make(item.value().toBool() ? 1.0 : 0.0);
}

KvExprItem KvExprTypeFloat::fromEnum(const KvExprItem &item) const
{
    const auto value = readInt(item);
    return value ? make(static_cast<double>(*value)) : makeConversionError(item);
}

KvExprItem KvExprTypeFloat::fromFloat(const KvExprItem &item) const
{
    return item;
}

KvExprItem KvExprTypeFloat::fromInt64(const KvExprItem &item) const
{
    const auto value = readLongLong(item);
    // A double holds every integer only up to 2^53; beyond that the cast may round, as
    // 9007199254740993 becomes 9007199254740992.
    return value ? make(static_cast<double>(*value)) : makeConversionError(item);
}

KvExprItem KvExprTypeFloat::fromUint64(const KvExprItem &item) const
{
    const auto value = readULongLong(item);
    return value ? make(static_cast<double>(*value)) : makeConversionError(item);
}

KvExprItem KvExprTypeFloat::fromString(const KvExprItem &item) const
{
    const QString text = item.text();
    switch (classifyValueText(text)) {
    case KvExprTextClass::BOOLEAN_WORD:
        return convertVia(manager()->boolType(), item);
    case KvExprTextClass::FLOAT_TEXT: {
        bool ok = false;
        // Trimmed as in the classification, which tested the text without its surrounding blanks.
        const double value = text.trimmed().toDouble(&ok);
        return ok ? make(value) : makeConversionError(item);
    }
    case KvExprTextClass::INTEGER_TEXT:
        return convertVia(manager()->int64Type(), item);
    case KvExprTextClass::OTHER_TEXT:
        break;
    }
    return makeConversionError(item);
}

} // namespace orvia::config_toolkit::expressions
