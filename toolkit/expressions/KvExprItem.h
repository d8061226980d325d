#pragma once

#include "toolkit/expressions/KvExprKind.h"

#include <QCoreApplication>
#include <QVariant>

#include <iosfwd>

namespace orvia::config_toolkit::expressions {

class KvExprType;

// A typed value of the expression language: a type of the evaluator's registry and the value it holds.
// Copied freely; it must not outlive the registry that owns its type.
class KvExprItem
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::expressions::KvExprItem)

public:
    // Throws KvExprException when the type does not accept the value.
    KvExprItem(const KvExprType *type, const QVariant &value);
    KvExprItem(const KvExprType *type, QVariant &&value);

    const KvExprType *type() const { return m_type; }
    const QVariant &value() const { return m_value; }
    KvExprKind kind() const { return m_kind; }
    // The value as text, the form in which messages and string operations see every item.
    QString text() const { return m_value.toString(); }

    // Conversions through the built-in types of the item's own registry; the result may be an ERROR item.
    KvExprItem toBool() const;
    KvExprItem toFloat() const;
    KvExprItem toInt64() const;
    KvExprItem toString() const;
    KvExprItem toUint64() const;

    // Operand access for operators and functions; `name` names them in the messages. Each throws
    // KvExprException when the item is an ERROR or cannot be read as the wanted kind.
    bool boolOperand(const QString &name) const;
    double floatOperand(const QString &name) const;
    qlonglong intOperand(const QString &name) const;
    qulonglong uintOperand(const QString &name) const;
    QString stringOperand(const QString &name) const;

    // True for a STRING item whose text reads as a floating-point number (and not as an integer).
    bool holdsFloatText() const;
    // The kind in which an arithmetic operator computes with this item as left and `other` as right operand.
    KvExprKind arithmeticKind(const KvExprItem &other) const;
    // The kind in which min and max compare this item with `other`.
    KvExprKind extremumKind(const KvExprItem &other) const;

private:
    using Conversion = KvExprItem (KvExprItem::*)() const;
    // Throws unless the type converts the value; asked only of values that do not hold the type's own metatype.
    void checkValue() const;
    KvExprItem operandAs(KvExprKind wanted, Conversion conversion, const char *expectedFormat,
                         const QString &name) const;

    const KvExprType *m_type;
    KvExprKind m_kind; // the type's, kept here because every operator asks for it
    QVariant m_value;
};

// Prints "(type name) text".
std::ostream &operator<<(std::ostream &out, const KvExprItem &item);

} // namespace orvia::config_toolkit::expressions
