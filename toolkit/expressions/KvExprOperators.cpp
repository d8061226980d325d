/*
 * Computes the binary and unary operators of the expression language on typed items. The numeric
 * ones first settle on one kind through arithmeticKind, then read the operands as that kind and
 * apply the C++ operation; the string and logical ones read text or bool directly. Results are new
 * items whose types come from the left or sole operand, or from its registry. An operand that
 * cannot be read, or an operation that has no result, ends in a KvExprException. No state is kept
 * between calls.
 */
#include "toolkit/expressions/KvExprOperators.h"

#include "toolkit/expressions/KvExprException.h"
#include "toolkit/expressions/KvExprType.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <QCoreApplication>

#include <cmath>
#include <functional>
#include <limits>

namespace orvia::config_toolkit::expressions {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::expressions::KvExprOperators", text);
}

// The left operand supplies the registry for a result, so the new item is bound to the lifetime of
// that registry.
const KvExprTypeMgr &registryOf(const KvExprItem &item)
{
    return *item.type()->manager();
}

KvExprItem makeBool(const KvExprItem &left, bool value)
{
    return KvExprItem(registryOf(left).boolType(), value);
}

KvExprItem makeFloat(const KvExprItem &left, double value)
{
    return KvExprItem(registryOf(left).floatType(), value);
}

KvExprItem makeInt64(const KvExprItem &left, qlonglong value)
{
    return KvExprItem(registryOf(left).int64Type(), value);
}

KvExprItem makeUint64(const KvExprItem &left, qulonglong value)
{
    return KvExprItem(registryOf(left).uint64Type(), value);
}

KvExprItem makeString(const KvExprItem &left, const QString &value)
{
    return KvExprItem(registryOf(left).stringType(), value);
}

// Two's complement wrap-around for signed 64-bit results.
qlonglong wrapped(qulonglong bits)
{
    return static_cast<qlonglong>(bits);
}

// Being noreturn, this can end a switch case or a branch without a break or return after it; if it
// ever returned, the FLOAT case of shift would fall into the unsigned one.
[[noreturn]] void throwUnsupported(const QString &symbol, const KvExprItem &left, const KvExprItem &right)
{
    throw KvExprException(
        tr("Operator %1 not supported for types %2 and %3").arg(symbol, left.type()->name(), right.type()->name()));
}

// "+", "-" and "*": doubles by the floating-point operation, integers modulo 2^64 (which is the two's complement
// wrap-around for INT64 as well).
template<typename FloatOp, typename BitsOp>
KvExprItem arithmetic(const QString &symbol, const KvExprItem &left, const KvExprItem &right, FloatOp floatOp,
                      BitsOp bitsOp)
{
    // The kind decides how the same numbers come out: 1 - 2 is -1 when either side is INT64, but
    // 18446744073709551615 when both are UINT64.
    switch (left.arithmeticKind(right)) {
    case KvExprKind::FLOAT: {
        // The left operand is read in a statement of its own because C++ does not fix the order in
        // which call arguments are evaluated; this way a failure on the left is the one reported
        // when both sides fail.
        const double a = left.floatOperand(symbol);
        return makeFloat(left, floatOp(a, right.floatOperand(symbol)));
    }
    case KvExprKind::UINT64: {
        const qulonglong a = left.uintOperand(symbol);
        return makeUint64(left, bitsOp(a, right.uintOperand(symbol)));
    }
    default: {
        // The work is done on unsigned bits because signed overflow is undefined in C++. For -3 *
        // 2 the bits are 2^64 - 3, doubled modulo 2^64 to 2^64 - 6, which reads back as -6.
        const qulonglong a = static_cast<qulonglong>(left.intOperand(symbol));
        return makeInt64(left, wrapped(bitsOp(a, static_cast<qulonglong>(right.intOperand(symbol)))));
    }
    }
}

enum class DivisionPart { Quotient, Remainder };

double partOf(const KvExprQuotientRemainder &result, DivisionPart part)
{
    return part == DivisionPart::Quotient ? result.quotient : result.remainder;
}

template<typename Integer> Integer integerPart(Integer dividend, Integer divisor, DivisionPart part)
{
    // C++ truncates toward zero and gives the remainder the sign of the dividend: -7 and 2 yield
    // -3 and -1.
    return part == DivisionPart::Quotient ? dividend / divisor : dividend % divisor;
}

// "/" and "%": an integer division by zero gives the FLOAT of the floating-point rule instead of failing.
KvExprItem division(const QString &symbol, const KvExprItem &left, const KvExprItem &right, DivisionPart part)
{
    switch (left.arithmeticKind(right)) {
    case KvExprKind::FLOAT: {
        const double a = left.floatOperand(symbol);
        return makeFloat(left, partOf(floatQuotientRemainder(a, right.floatOperand(symbol)), part));
    }
    case KvExprKind::UINT64: {
        const qulonglong a = left.uintOperand(symbol);
        const qulonglong b = right.uintOperand(symbol);
        // Zero must be caught before integerPart, where dividing by it is undefined. The result
        // changes kind: 5 / 0 with two UINT64 items is a FLOAT infinity, not a UINT64.
        if (b == 0)
            return makeFloat(left, partOf(floatQuotientRemainder(static_cast<double>(a), 0.0), part));
        return makeUint64(left, integerPart(a, b, part));
    }
    default: {
        const qlonglong a = left.intOperand(symbol);
        const qlonglong b = right.intOperand(symbol);
        // As in the unsigned case, but the sign of the dividend counts: -5 / 0 is negative
        // infinity, while -5 % 0 is positive infinity.
        if (b == 0)
            return makeFloat(left, partOf(floatQuotientRemainder(static_cast<double>(a), 0.0), part));
        // The one quotient that has no int64 value; C++ leaves it (and its remainder) undefined.
        if (a == std::numeric_limits<qlonglong>::min() && b == -1)
            throw KvExprException(
                tr("Integer overflow in %1 %2 %3").arg(QString::number(a), symbol, QString::number(b)));
        return makeInt64(left, integerPart(a, b, part));
    }
    }
}

template<typename Op> KvExprItem bitwise(const QString &symbol, const KvExprItem &left, const KvExprItem &right, Op op)
{
    const KvExprKind kind = left.arithmeticKind(right);
    // Refused before either operand is read, so a text such as "1.5" is reported as an unsupported
    // type and not as a failed integer conversion.
    if (kind == KvExprKind::FLOAT)
        throwUnsupported(symbol, left, right);
    if (kind == KvExprKind::UINT64) {
        const qulonglong a = left.uintOperand(symbol);
        return makeUint64(left, op(a, right.uintOperand(symbol)));
    }
    // Signed operands are combined as two's complement bits: -1 & 255 has all 64 bits set on the
    // left and gives 255.
    const qulonglong a = static_cast<qulonglong>(left.intOperand(symbol));
    return makeInt64(left, wrapped(op(a, static_cast<qulonglong>(right.intOperand(symbol)))));
}

template<template<typename> class Compare>
KvExprItem comparison(const QString &symbol, const KvExprItem &left, const KvExprItem &right)
{
    // The comparison is instantiated once for each number type, so that large unsigned values are
    // compared as unsigned and not through a signed or floating-point type.
    return compareNumeric(
        symbol, left, right, [](double a, double b) { return Compare<double>()(a, b); },
        [](qlonglong a, qlonglong b) { return Compare<qlonglong>()(a, b); },
        [](qulonglong a, qulonglong b) { return Compare<qulonglong>()(a, b); });
}

// String comparisons go by UTF-16 code units, case-sensitive and without locale.
template<typename Predicate>
KvExprItem stringComparison(const QString &symbol, const KvExprItem &left, const KvExprItem &right, Predicate predicate)
{
    const QString a = left.stringOperand(symbol);
    return makeBool(left, predicate(QString::compare(a, right.stringOperand(symbol), Qt::CaseSensitive)));
}

enum class ShiftDirection { Left, Right };

// The count is read first and must lie in 0..63; the result keeps the left operand's own type.
KvExprItem shift(const QString &symbol, const KvExprItem &left, const KvExprItem &right, ShiftDirection direction)
{
    const qlonglong count = right.intOperand(symbol);
    // One test covers both ends of the range: a count of -1 becomes 18446744073709551615 as
    // unsigned and fails like 64 does. Shifting a 64-bit value by 64 or more is undefined in C++.
    if (static_cast<qulonglong>(count) > 63)
        throw KvExprException(tr("Cannot shift by %1 bits").arg(count));
    const int bits = static_cast<int>(count);

    // The left operand is paired with itself so that the kind of the count has no say: a UINT64
    // shifted by an INT64 stays unsigned.
    switch (left.arithmeticKind(left)) {
    case KvExprKind::FLOAT:
        throwUnsupported(symbol, left, right);
    case KvExprKind::UINT64: {
        const qulonglong value = left.uintOperand(symbol);
        return KvExprItem(left.type(), direction == ShiftDirection::Left ? value << bits : value >> bits);
    }
    // Other kinds than INT64 land here too, and because the result takes the left operand's type,
    // the item constructor throws if that type does not accept the number. For -5 >> 1 the
    // complement is 4, shifted to 2 and complemented back to -3, so a right shift rounds down
    // where -5 / 2 gives -2.
    default: {
        const qlonglong value = left.intOperand(symbol);
        if (direction == ShiftDirection::Left)
            return KvExprItem(left.type(), wrapped(static_cast<qulonglong>(value) << bits));
        // Copies the sign bit without relying on how the compiler shifts negative numbers.
        return KvExprItem(left.type(), value < 0 ? ~(~value >> bits) : value >> bits);
    }
    }
}

} // namespace

// The floating-point rule that integer division by zero also uses. The quotient is not truncated
// although the remainder is that of a truncated division: -7.5 and 2 give -3.75 and -1.5. A
// divisor of -0.0 equals 0.0 and is treated the same, so its sign does not affect the infinity; 0
// divided by 0 gives NaN for both parts.
KvExprQuotientRemainder floatQuotientRemainder(double dividend, double divisor)
{
    if (divisor != 0.0)
        return { dividend / divisor, std::fmod(dividend, divisor) };
    const double infinity = std::numeric_limits<double>::infinity();
    if (dividend != 0.0)
        return { std::copysign(infinity, dividend), infinity };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return { nan, nan };
}

// Takes one predicate for each number type and calls the one that fits the chosen kind. INT64 -1
// against UINT64 1 is compared as signed, so -1 is the smaller. The right operand is read first
// here, so its failure is the one reported when both sides fail, unlike in arithmetic.
KvExprItem compareNumeric(const QString &symbol, const KvExprItem &left, const KvExprItem &right,
                          KvExprDoublePredicate doubles, KvExprInt64Predicate int64s, KvExprUint64Predicate uint64s)
{
    switch (left.arithmeticKind(right)) {
    case KvExprKind::FLOAT: {
        const double b = right.floatOperand(symbol);
        return makeBool(left, doubles(left.floatOperand(symbol), b));
    }
    case KvExprKind::UINT64: {
        const qulonglong b = right.uintOperand(symbol);
        return makeBool(left, uint64s(left.uintOperand(symbol), b));
    }
    default: {
        const qlonglong b = right.intOperand(symbol);
        return makeBool(left, int64s(left.intOperand(symbol), b));
    }
    }
}

KvExprItem opBitAnd(const KvExprItem &left, const KvExprItem &right)
{
    return bitwise(QStringLiteral("&"), left, right, std::bit_and<qulonglong>());
}

KvExprItem opBitOr(const KvExprItem &left, const KvExprItem &right)
{
    return bitwise(QStringLiteral("|"), left, right, std::bit_or<qulonglong>());
}

KvExprItem opBitXor(const KvExprItem &left, const KvExprItem &right)
{
    return bitwise(QStringLiteral("^"), left, right, std::bit_xor<qulonglong>());
}

// Numeric even between two STRING items, which are read as numbers before they are compared; eq
// compares them as text.
KvExprItem opEqual(const KvExprItem &left, const KvExprItem &right)
{
    return comparison<std::equal_to>(QStringLiteral("=="), left, right);
}

KvExprItem opNotEqual(const KvExprItem &left, const KvExprItem &right)
{
    return comparison<std::not_equal_to>(QStringLiteral("!="), left, right);
}

KvExprItem opLess(const KvExprItem &left, const KvExprItem &right)
{
    return comparison<std::less>(QStringLiteral("<"), left, right);
}

KvExprItem opGreater(const KvExprItem &left, const KvExprItem &right)
{
    return comparison<std::greater>(QStringLiteral(">"), left, right);
}

KvExprItem opLessEqual(const KvExprItem &left, const KvExprItem &right)
{
    return comparison<std::less_equal>(QStringLiteral("<="), left, right);
}

KvExprItem opGreaterEqual(const KvExprItem &left, const KvExprItem &right)
{
    return comparison<std::greater_equal>(QStringLiteral(">="), left, right);
}

KvExprItem opStrEqual(const KvExprItem &left, const KvExprItem &right)
{
    return stringComparison(QStringLiteral("eq"), left, right, [](int order) { return order == 0; });
}

KvExprItem opStrNotEqual(const KvExprItem &left, const KvExprItem &right)
{
    return stringComparison(QStringLiteral("ne"), left, right, [](int order) { return order != 0; });
}

// Works on text, so the order can differ from that of "<": "10" lt "9" is true because "1" sorts
// before "9", while 10 < 9 is false.
KvExprItem opStrLess(const KvExprItem &left, const KvExprItem &right)
{
    return stringComparison(QStringLiteral("lt"), left, right, [](int order) { return order < 0; });
}

KvExprItem opStrGreater(const KvExprItem &left, const KvExprItem &right)
{
    return stringComparison(QStringLiteral("gt"), left, right, [](int order) { return order > 0; });
}

KvExprItem opStrLessEqual(const KvExprItem &left, const KvExprItem &right)
{
    return stringComparison(QStringLiteral("le"), left, right, [](int order) { return order <= 0; });
}

KvExprItem opStrGreaterEqual(const KvExprItem &left, const KvExprItem &right)
{
    return stringComparison(QStringLiteral("ge"), left, right, [](int order) { return order >= 0; });
}

KvExprItem opLogicalAnd(const KvExprItem &left, const KvExprItem &right)
{
    const QString symbol = QStringLiteral("&&");
    // Both operands are read before they are combined, so there is no short circuit at this level:
    // an ERROR on the right throws even when the left is false.
    const bool a = left.boolOperand(symbol);
    const bool b = right.boolOperand(symbol);
    return makeBool(left, a && b);
}

KvExprItem opLogicalOr(const KvExprItem &left, const KvExprItem &right)
{
    const QString symbol = QStringLiteral("||");
    // As with "&&", a true left side does not hide a right side that cannot be read as bool.
    const bool a = left.boolOperand(symbol);
    const bool b = right.boolOperand(symbol);
    return makeBool(left, a || b);
}

// Adds numbers even when both operands are STRING items; joining texts is the work of opConcat.
KvExprItem opAdd(const KvExprItem &left, const KvExprItem &right)
{
    return arithmetic(QStringLiteral("+"), left, right, std::plus<double>(), std::plus<qulonglong>());
}

KvExprItem opSubtract(const KvExprItem &left, const KvExprItem &right)
{
    return arithmetic(QStringLiteral("-"), left, right, std::minus<double>(), std::minus<qulonglong>());
}

KvExprItem opMultiply(const KvExprItem &left, const KvExprItem &right)
{
    return arithmetic(QStringLiteral("*"), left, right, std::multiplies<double>(), std::multiplies<qulonglong>());
}

KvExprItem opDivide(const KvExprItem &left, const KvExprItem &right)
{
    return division(QStringLiteral("/"), left, right, DivisionPart::Quotient);
}

// Works for floats as well, through fmod: 7.5 % 2 is the FLOAT 1.5.
KvExprItem opModulo(const KvExprItem &left, const KvExprItem &right)
{
    return division(QStringLiteral("%"), left, right, DivisionPart::Remainder);
}

KvExprItem opShiftLeft(const KvExprItem &left, const KvExprItem &right)
{
    return shift(QStringLiteral("<<"), left, right, ShiftDirection::Left);
}

KvExprItem opShiftRight(const KvExprItem &left, const KvExprItem &right)
{
    return shift(QStringLiteral(">>"), left, right, ShiftDirection::Right);
}

// Both sides are converted to STRING, so INT64 1 and INT64 2 give the text "12".
KvExprItem opConcat(const KvExprItem &left, const KvExprItem &right)
{
    const QString symbol = QStringLiteral(".");
    const QString a = left.stringOperand(symbol);
    return makeString(left, a + right.stringOperand(symbol));
}

KvExprItem opBitNot(const KvExprItem &operand)
{
    const QString symbol = QStringLiteral("~");
    // Pairing the operand with itself keeps UINT64 unsigned and sends the remaining non-float
    // kinds to INT64: ~0 is 18446744073709551615 for a UINT64 and -1 for an INT64.
    switch (operand.arithmeticKind(operand)) {
    case KvExprKind::FLOAT:
        throw KvExprException(tr("Operator %1 not supported for type %2").arg(symbol, operand.type()->name()));
    case KvExprKind::UINT64:
        return makeUint64(operand, ~operand.uintOperand(symbol));
    default:
        return makeInt64(operand, ~operand.intOperand(symbol));
    }
}

KvExprItem opNegate(const KvExprItem &operand)
{
    const QString symbol = QStringLiteral("-");
    switch (operand.arithmeticKind(operand)) {
    case KvExprKind::FLOAT:
        return makeFloat(operand, -operand.floatOperand(symbol));
    case KvExprKind::UINT64:
        return makeUint64(operand, 0 - static_cast<qulonglong>(operand.intOperand(symbol)));
    default:
        // Subtracting from zero in unsigned arithmetic avoids signed overflow: the smallest INT64
        // has no positive counterpart and comes back unchanged.
        return makeInt64(operand, wrapped(0 - static_cast<qulonglong>(operand.intOperand(symbol))));
    }
}

KvExprItem opLogicalNot(const KvExprItem &operand)
{
    // An operand that cannot be read as bool throws; it does not count as false.
    return makeBool(operand, !operand.boolOperand(QStringLiteral("!")));
}

} // namespace orvia::config_toolkit::expressions
