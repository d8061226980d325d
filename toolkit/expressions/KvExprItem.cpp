/*
 * Builds typed values and reads them back as operands. A constructor stores the variant as it was
 * given once the type accepts it, so an item can hold a variant of another metatype than its
 * type's own. The operand readers share operandAs, which converts through the registry behind the
 * item's type, and the two kind choosers tell a caller which reader to use for a pair of items.
 */
#include "toolkit/expressions/KvExprItem.h"

#include "toolkit/expressions/KvExprException.h"
#include "toolkit/expressions/KvExprTextClass.h"
#include "toolkit/expressions/KvExprType.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <ostream>

namespace orvia::config_toolkit::expressions {

namespace {

// A float, or a text that reads as one, makes every arithmetic it takes part in floating-point.
bool isFloatOperand(const KvExprItem &item)
{
    return item.kind() == KvExprKind::FLOAT || item.holdsFloatText();
}

} // namespace

KvExprItem::KvExprItem(const KvExprType *type, const QVariant &value)
    : m_type(type)
    , m_kind(type->kind())
    , m_value(value)
{
    if (!m_type->holdsOwnMetaType(m_value))
        checkValue();
}

KvExprItem::KvExprItem(const KvExprType *type, QVariant &&value)
    : m_type(type)
    , m_kind(type->kind())
    , m_value(std::move(value))
{
    // Tests the member, since the parameter has been moved from by now.
    if (!m_type->holdsOwnMetaType(m_value))
        checkValue();
}

void KvExprItem::checkValue() const
{
    // This asks the type only whether it accepts the variant; the variant itself is left
    // unconverted.
    if (!m_type->canConvert(m_value)) {
        const char *valueType = m_value.typeName();
        throw KvExprException(
            tr("%1 does not match type %2")
                .arg(valueType ? QString::fromLatin1(valueType) : QStringLiteral("UnknownType"), m_type->name()));
    }
}

KvExprItem KvExprItem::toBool() const
{
    return m_type->manager()->boolType()->convert(*this);
}

KvExprItem KvExprItem::toFloat() const
{
    return m_type->manager()->floatType()->convert(*this);
}

KvExprItem KvExprItem::toInt64() const
{
    return m_type->manager()->int64Type()->convert(*this);
}

KvExprItem KvExprItem::toString() const
{
    return m_type->manager()->stringType()->convert(*this);
}

KvExprItem KvExprItem::toUint64() const
{
    return m_type->manager()->uint64Type()->convert(*this);
}

// The order of the tests matters: an ERROR item is rejected with its own text, so the original
// failure reaches the user instead of a message about a conversion.
KvExprItem KvExprItem::operandAs(KvExprKind wanted, Conversion conversion, const char *expectedFormat,
                                 const QString &name) const
{
    if (kind() == KvExprKind::ERROR)
        throw KvExprException(text());
    // An item of a built-in kind converts to itself; skipping the conversion saves a copy on every operator.
    if (kind() == wanted)
        return *this;
    KvExprItem converted = (this->*conversion)();
    // The format arrives as an untranslated literal, marked by QT_TR_NOOP at the caller, and is
    // translated here. Both texts go into one arg call, so a percent sign in an operator's name or
    // in the message is not taken for a placeholder.
    if (converted.kind() == KvExprKind::ERROR)
        throw KvExprException(tr(expectedFormat).arg(name, converted.text()));
    return converted;
}

bool KvExprItem::boolOperand(const QString &name) const
{
    return operandAs(KvExprKind::BOOL, &KvExprItem::toBool, QT_TR_NOOP("bool expected for operator %1: %2"), name)
        .value()
        .toBool();
}

double KvExprItem::floatOperand(const QString &name) const
{
    bool ok = false;
    const double value
        = operandAs(KvExprKind::FLOAT, &KvExprItem::toFloat, QT_TR_NOOP("float expected for operator %1: %2"), name)
              .value()
              .toDouble(&ok);
    // The kind alone does not prove that the stored variant reads as a number, so the flag is
    // checked too; without it a failed read would pass as 0.
    if (!ok)
        throw KvExprException(tr("Expected double from variant"));
    return value;
}

qlonglong KvExprItem::intOperand(const QString &name) const
{
    bool ok = false;
    const qlonglong value
        = operandAs(KvExprKind::INT64, &KvExprItem::toInt64, QT_TR_NOOP("int expected for operator %1: %2"), name)
              .value()
              .toLongLong(&ok);
    if (!ok)
        throw KvExprException(tr("Expected qlonglong from variant"));
    return value;
}

qulonglong KvExprItem::uintOperand(const QString &name) const
{
    bool ok = false;
    const qulonglong value
        = operandAs(KvExprKind::UINT64, &KvExprItem::toUint64, QT_TR_NOOP("uint expected for operator %1: %2"), name)
              .value()
              .toULongLong(&ok);
    if (!ok)
        throw KvExprException(tr("Expected qulonglong from variant"));
    return value;
}

QString KvExprItem::stringOperand(const QString &name) const
{
    return operandAs(KvExprKind::STRING, &KvExprItem::toString, QT_TR_NOOP("string expected for operator %1: %2"), name)
        .text();
}

bool KvExprItem::holdsFloatText() const
{
    return kind() == KvExprKind::STRING && classifyValueText(text()) == KvExprTextClass::FLOAT_TEXT;
}

KvExprKind KvExprItem::arithmeticKind(const KvExprItem &other) const
{
    // Float wins over everything else: INT64 2 with STRING "1.5" is computed as FLOAT.
    if (isFloatOperand(*this) || isFloatOperand(other))
        return KvExprKind::FLOAT;
    // Unsigned needs both sides. UINT64 with INT64, and also BOOL with BOOL, falls through to
    // INT64.
    if (kind() == KvExprKind::UINT64 && other.kind() == KvExprKind::UINT64)
        return KvExprKind::UINT64;
    return KvExprKind::INT64;
}

KvExprKind KvExprItem::extremumKind(const KvExprItem &other) const
{
    if (isFloatOperand(*this) || isFloatOperand(other))
        return KvExprKind::FLOAT;
    // Here one INT64 is enough for signed and UINT64 is the fallback, the reverse of
    // arithmeticKind: UINT64 with the text "5" gives UINT64 here but INT64 there.
    if (kind() == KvExprKind::INT64 || other.kind() == KvExprKind::INT64)
        return KvExprKind::INT64;
    return KvExprKind::UINT64;
}

std::ostream &operator<<(std::ostream &out, const KvExprItem &item)
{
    return out << '(' << item.type()->name().toStdString() << ") " << item.text().toStdString();
}

} // namespace orvia::config_toolkit::expressions
