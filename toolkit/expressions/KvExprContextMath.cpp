/*
 * Supplies mathematical constants and numeric functions to expressions. They can be reached by two
 * routes: text names with items, and KvExprName with values. The one-argument functions sit in a
 * table that both routes search, while the others are written out in callFunction and listed again
 * in otherFunctions for the value route. callFunctionValue computes a one-argument function of a
 * plain number at once and leaves the remaining known names to the base class. An unknown name
 * gives an empty optional, so that a chain can ask its next context.
 */
#include "toolkit/expressions/KvExprContextMath.h"

#include "toolkit/expressions/KvExprException.h"
#include "toolkit/expressions/KvExprFunctionArguments.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvia::config_toolkit::expressions {

namespace {

constexpr double pi = 3.141592653589793;
constexpr double e = 2.718281828459045;

// The functions of one float argument.
struct NumericFunction
{
    KvExprName name;
    // Called without a range check: sqrt of -1 gives NaN and log of 0 gives minus infinity, as
    // results and not as errors.
    double (*function)(double);
};

// A function added to this table is found by both numericFunction overloads and needs no other
// entry. The lambdas select the double overload of each std function and, capturing nothing,
// convert to plain function pointers. Results are floats, so abs(-3) gives a float even for an
// integer argument.
const std::array<NumericFunction, 7> &numericFunctions()
{
    static const std::array<NumericFunction, 7> table = { {
        { KvExprName(QStringLiteral("sqrt")), [](double x) { return std::sqrt(x); } },
        { KvExprName(QStringLiteral("ceil")), [](double x) { return std::ceil(x); } },
        { KvExprName(QStringLiteral("floor")), [](double x) { return std::floor(x); } },
        { KvExprName(QStringLiteral("abs")), [](double x) { return std::fabs(x); } },
        { KvExprName(QStringLiteral("exp")), [](double x) { return std::exp(x); } },
        { KvExprName(QStringLiteral("log")), [](double x) { return std::log(x); } },
        { KvExprName(QStringLiteral("log10")), [](double x) { return std::log10(x); } },
    } };
    return table;
}

// The result points into the static table, so callers may keep it; null means that the name is not
// a one-argument function.
const NumericFunction *numericFunction(const KvExprName &name)
{
    for (const NumericFunction &candidate : numericFunctions()) {
        if (candidate.name == name)
            return &candidate;
    }
    return nullptr;
}

const NumericFunction *numericFunction(const QString &name)
{
    for (const NumericFunction &candidate : numericFunctions()) {
        if (candidate.name.text() == name)
            return &candidate;
    }
    return nullptr;
}

// The functions other than those of one float argument.
const std::array<KvExprName, 4> &otherFunctions()
{
    // callFunctionValue refuses a name that is missing here, even when callFunction has a branch
    // for it.
    static const std::array<KvExprName, 4> names = { KvExprName(QStringLiteral("pow")), KvExprName(QStringLiteral("min")),
                                                     KvExprName(QStringLiteral("max")),
                                                     KvExprName(QStringLiteral("toHex")) };
    return names;
}

const KvExprName &piName()
{
    // Shared by lookupIdentifier and lookupValue, so that both know the constant by the same
    // spelling.
    static const KvExprName name(QStringLiteral("PI"));
    return name;
}

const KvExprName &eName()
{
    static const KvExprName name(QStringLiteral("E"));
    return name;
}

// Picks the second value only when it is strictly smaller (or larger); equal values and NaN give the first.
template<typename T> T pick(T first, T second, bool wantMaximum)
{
    // pick(2, 5, true) tests 5 > 2 and gives 5. A comparison with NaN is false, so the order of
    // the arguments matters: NaN in first place is returned, NaN in second place is passed over.
    return (wantMaximum ? second > first : second < first) ? second : first;
}

// min and max: the kind of the pair decides how both are read, the second one first.
KvExprItem extremum(const QString &name, const std::vector<KvExprItem> &arguments, bool wantMaximum)
{
    if (arguments.size() != 2)
        throw KvExprException(KvExprContextMath::tr("Function \"%1\" requires 2 arguments").arg(name));
    const KvExprItem &first = arguments[0];
    const KvExprItem &second = arguments[1];
    // No registry is passed in; the one behind the first argument's type supplies the result type.
    const KvExprTypeMgr &types = *first.type()->manager();
    // Integers are compared as integers, because a double cannot hold every 64-bit value:
    // 9007199254740993 would be rounded to 9007199254740992.
    switch (first.extremumKind(second)) {
    case KvExprKind::FLOAT: {
        // Held in a local because C++ leaves the evaluation order of call arguments open; this way
        // the second operand is surely read first.
        const double b = second.floatOperand(name);
        return KvExprItem(types.floatType(), pick(first.floatOperand(name), b, wantMaximum));
    }
    case KvExprKind::INT64: {
        const qlonglong b = second.intOperand(name);
        return KvExprItem(types.int64Type(), pick(first.intOperand(name), b, wantMaximum));
    }
    // Takes every kind other than FLOAT and INT64 and reads both operands as unsigned.
    default: {
        const qulonglong b = second.uintOperand(name);
        return KvExprItem(types.uint64Type(), pick(first.uintOperand(name), b, wantMaximum));
    }
    }
}

} // namespace

std::optional<KvExprItem> KvExprContextMath::lookupIdentifier(const KvExprTypeMgr &types, const QString &name)
{
    if (name == piName().text())
        return KvExprItem(types.floatType(), pi);
    if (name == eName().text())
        return KvExprItem(types.floatType(), e);
    return std::nullopt;
}

// Counterpart of lookupIdentifier for a KvExprName. A constant added to one has to be added to the
// other, or only one route knows it.
std::optional<KvExprValue> KvExprContextMath::lookupValue(const KvExprTypeMgr &types, const KvExprName &name)
{
    if (name == piName())
        return KvExprValue(types.floatType(), pi);
    if (name == eName())
        return KvExprValue(types.floatType(), e);
    return std::nullopt;
}

std::optional<KvExprItem> KvExprContextMath::callFunction(const KvExprTypeMgr &types, const QString &name,
                                                          const std::vector<KvExprItem> &arguments)
{
    if (const NumericFunction *numeric = numericFunction(name)) {
        const auto values = checkFunctionArguments(name, arguments, { types.floatType() });
        return KvExprItem(types.floatType(), numeric->function(values[0].value().toDouble()));
    }
    if (name == QLatin1String("pow")) {
        const auto values = checkFunctionArguments(name, arguments, { types.floatType(), types.floatType() });
        return KvExprItem(types.floatType(), std::pow(values[0].value().toDouble(), values[1].value().toDouble()));
    }
    // min and max do not go through checkFunctionArguments, which is given fixed types, because
    // their type depends on the pair of arguments.
    if (name == QLatin1String("min"))
        return extremum(name, arguments, false);
    if (name == QLatin1String("max"))
        return extremum(name, arguments, true);
    if (name == QLatin1String("toHex")) {
        const auto values = checkFunctionArguments(name, arguments, { types.uint64Type() });
        // Only the digits are put in upper case, before the prefix goes on: 255 gives "0xFF".
        return KvExprItem(types.stringType(),
                          QStringLiteral("0x%1").arg(QString::number(values[0].value().toUInt(), 16).toUpper()));
    }
    return std::nullopt;
}

std::optional<KvExprValue> KvExprContextMath::callFunctionValue(const KvExprTypeMgr &types, const KvExprName &name,
                                                               const KvExprArguments &arguments)
{
    // A one-argument function called with another number of arguments, or with something that is
    // not a number, misses the shortcut below but is still a known name, so it goes to the base
    // class and does not come back empty.
    const NumericFunction *numeric = numericFunction(name);
    // A plain number converts to float as its toDouble reads it: computed here without items.
    if (numeric && arguments.size() == 1 && arguments[0].isNumber())
        return KvExprValue(types.floatType(), numeric->function(arguments[0].toDouble()));
    if (!numeric && std::find(otherFunctions().begin(), otherFunctions().end(), name) == otherFunctions().end())
        return std::nullopt;
    return IKvExprContext::callFunctionValue(types, name, arguments);
}

} // namespace orvia::config_toolkit::expressions
