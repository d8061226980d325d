#pragma once

#include "toolkit/expressions/KvExprItem.h"

#include <QString>

namespace orvia::config_toolkit::expressions {

// The operators of the expression language. Each takes its operand items, returns a new item built with the
// types of the left (or only) operand's registry, and throws KvExprException when it cannot compute; none
// returns an ERROR item. The operator's symbol names it in every message.

KvExprItem opBitAnd(const KvExprItem &left, const KvExprItem &right);
KvExprItem opBitOr(const KvExprItem &left, const KvExprItem &right);
KvExprItem opBitXor(const KvExprItem &left, const KvExprItem &right);
KvExprItem opEqual(const KvExprItem &left, const KvExprItem &right);
KvExprItem opNotEqual(const KvExprItem &left, const KvExprItem &right);
KvExprItem opLess(const KvExprItem &left, const KvExprItem &right);
KvExprItem opGreater(const KvExprItem &left, const KvExprItem &right);
KvExprItem opLessEqual(const KvExprItem &left, const KvExprItem &right);
KvExprItem opGreaterEqual(const KvExprItem &left, const KvExprItem &right);
KvExprItem opStrEqual(const KvExprItem &left, const KvExprItem &right);
KvExprItem opStrNotEqual(const KvExprItem &left, const KvExprItem &right);
KvExprItem opStrLess(const KvExprItem &left, const KvExprItem &right);
KvExprItem opStrGreater(const KvExprItem &left, const KvExprItem &right);
KvExprItem opStrLessEqual(const KvExprItem &left, const KvExprItem &right);
KvExprItem opStrGreaterEqual(const KvExprItem &left, const KvExprItem &right);
KvExprItem opLogicalAnd(const KvExprItem &left, const KvExprItem &right);
KvExprItem opLogicalOr(const KvExprItem &left, const KvExprItem &right);
KvExprItem opAdd(const KvExprItem &left, const KvExprItem &right);
KvExprItem opSubtract(const KvExprItem &left, const KvExprItem &right);
KvExprItem opMultiply(const KvExprItem &left, const KvExprItem &right);
KvExprItem opDivide(const KvExprItem &left, const KvExprItem &right);
KvExprItem opModulo(const KvExprItem &left, const KvExprItem &right);
KvExprItem opShiftLeft(const KvExprItem &left, const KvExprItem &right);
KvExprItem opShiftRight(const KvExprItem &left, const KvExprItem &right);
KvExprItem opConcat(const KvExprItem &left, const KvExprItem &right);

KvExprItem opBitNot(const KvExprItem &operand);
KvExprItem opNegate(const KvExprItem &operand);
KvExprItem opLogicalNot(const KvExprItem &operand);

struct KvExprQuotientRemainder
{
    double quotient;
    double remainder;
};

// Floating-point division that also defines the division by zero: a non-zero dividend gives an infinite
// quotient of its sign and a remainder of positive infinity, a zero dividend NaN for both.
KvExprQuotientRemainder floatQuotientRemainder(double dividend, double divisor);

using KvExprDoublePredicate = bool (*)(double, double);
using KvExprInt64Predicate = bool (*)(qlonglong, qlonglong);
using KvExprUint64Predicate = bool (*)(qulonglong, qulonglong);

// Compares two operands as numbers of their promoted kind (the right operand is read first) and returns a BOOL.
KvExprItem compareNumeric(const QString &symbol, const KvExprItem &left, const KvExprItem &right,
                          KvExprDoublePredicate doubles, KvExprInt64Predicate int64s, KvExprUint64Predicate uint64s);

} // namespace orvia::config_toolkit::expressions
