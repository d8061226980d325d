/*
 * Converts items to a named enumeration, with int64 as the common way in: bools, floats, unsigned
 * numbers and items of other enumerations become int64 items first and then reach fromInt64().
 * Texts are tried as names before they are read as values. Numbers are not checked against the
 * names, so an item may hold a value without one.
 */
#include "toolkit/expressions/KvExprTypeEnum.h"

#include "toolkit/expressions/KvExprTextClass.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

namespace orvia::config_toolkit::expressions {

KvExprTypeEnum::KvExprTypeEnum(const KvExprTypeMgr *manager, const QString &name, const QMap<QString, int> &values)
    : KvExprType(manager, name, KvExprKind::ENUM)
    , m_valuesByName(values)
{
    // QMap iterates in key order and insert() overwrites: with A=1 and B=1, the value 1 gets the
    // name B.
    for (auto it = m_valuesByName.cbegin(); it != m_valuesByName.cend(); ++it)
        m_namesByValue.insert(it.value(), it.key());
}

bool KvExprTypeEnum::canConvert(const QVariant &value) const
{
    return value.canConvert(QMetaType::Int);
}

KvExprItem KvExprTypeEnum::fromBool(const KvExprItem &item) const
{
    return convertVia(manager()->int64Type(), item);
}

KvExprItem KvExprTypeEnum::fromEnum(const KvExprItem &item) const
{
    // Compares the type object, not its name; an item of another enumeration carries over its
    // number, not its name.
    if (item.type() == this)
        return item;
    return convertVia(manager()->int64Type(), item);
}

KvExprItem KvExprTypeEnum::fromFloat(const KvExprItem &item) const
{
    return convertVia(manager()->int64Type(), item);
}

KvExprItem KvExprTypeEnum::fromInt64(const KvExprItem &item) const
{
    const auto value = readInt(item);
    return value ? make(*value) : makeConversionError(item);
}

KvExprItem KvExprTypeEnum::fromUint64(const KvExprItem &item) const
{
    return convertVia(manager()->int64Type(), item);
}

KvExprItem KvExprTypeEnum::fromString(const KvExprItem &item) const
{
    const QString text = item.text();
    // The lookup ignores surrounding blanks but not case. It comes first, so a value named "true"
    // wins over the boolean word.
    const auto named = m_valuesByName.constFind(text.trimmed());
    if (named != m_valuesByName.cend())
        return make(named.value());

    switch (classifyValueText(text)) {
    case KvExprTextClass::BOOLEAN_WORD:
        return convertVia(manager()->int64Type(), manager()->boolType()->convert(item));
    case KvExprTextClass::FLOAT_TEXT:
        // Three steps: "2.0" becomes a float item, then int64, then this type. An ERROR from the
        // inner step passes through the other two.
        return convertVia(manager()->int64Type(), manager()->floatType()->convert(item));
    case KvExprTextClass::INTEGER_TEXT:
        return convertVia(manager()->int64Type(), item);
    case KvExprTextClass::OTHER_TEXT:
        break;
    }
    return makeConversionError(item);
}

QString KvExprTypeEnum::nameOf(const KvExprItem &item) const
{
    if (item.type() == this) {
        const auto value = readInt(item);
        if (value) {
            const auto named = m_namesByValue.constFind(*value);
            if (named != m_namesByValue.cend())
                return named.value();
        }
    }
    return item.text();
}

} // namespace orvia::config_toolkit::expressions
