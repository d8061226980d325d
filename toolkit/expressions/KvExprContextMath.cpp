#include "toolkit/expressions/KvExprContextMath.h"

#include "toolkit/expressions/KvExprException.h"
#include "toolkit/expressions/KvExprFunctionArguments.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <QHash>

#include <cmath>

namespace orvia::config_toolkit::expressions {

namespace {

using NumericFunction = double (*)(double);

const QHash<QString, NumericFunction> &oneArgumentFunctions()
{
    static const QHash<QString, NumericFunction> table = {
        { QStringLiteral("sqrt"), [](double x) { return std::sqrt(x); } },
        { QStringLiteral("ceil"), [](double x) { return std::ceil(x); } },
        { QStringLiteral("floor"), [](double x) { return std::floor(x); } },
        { QStringLiteral("abs"), [](double x) { return std::fabs(x); } },
        { QStringLiteral("exp"), [](double x) { return std::exp(x); } },
        { QStringLiteral("log"), [](double x) { return std::log(x); } },
        { QStringLiteral("log10"), [](double x) { return std::log10(x); } },
    };
    return table;
}

// Picks the second value only when it is strictly smaller (or larger); equal values and NaN give the first.
template<typename T> T pick(T first, T second, bool wantMaximum)
{
    return (wantMaximum ? second > first : second < first) ? second : first;
}

// min and max: the kind of the pair decides how both are read, the second one first.
KvExprItem extremum(const QString &name, const std::vector<KvExprItem> &arguments, bool wantMaximum)
{
    if (arguments.size() != 2)
        throw KvExprException(KvExprContextMath::tr("Function \"%1\" requires 2 arguments").arg(name));
    const KvExprItem &first = arguments[0];
    const KvExprItem &second = arguments[1];
    const KvExprTypeMgr &types = *first.type()->manager();
    switch (first.extremumKind(second)) {
    case KvExprKind::FLOAT: {
        const double b = second.floatOperand(name);
        return KvExprItem(types.floatType(), pick(first.floatOperand(name), b, wantMaximum));
    }
    case KvExprKind::INT64: {
        const qlonglong b = second.intOperand(name);
        return KvExprItem(types.int64Type(), pick(first.intOperand(name), b, wantMaximum));
    }
    default: {
        const qulonglong b = second.uintOperand(name);
        return KvExprItem(types.uint64Type(), pick(first.uintOperand(name), b, wantMaximum));
    }
    }
}

} // namespace

std::optional<KvExprItem> KvExprContextMath::lookupIdentifier(const KvExprTypeMgr &types, const QString &name)
{
    if (name == QLatin1String("PI"))
        return KvExprItem(types.floatType(), 3.141592653589793);
    if (name == QLatin1String("E"))
        return KvExprItem(types.floatType(), 2.718281828459045);
    return std::nullopt;
}

std::optional<KvExprItem> KvExprContextMath::callFunction(const KvExprTypeMgr &types, const QString &name,
                                                          const std::vector<KvExprItem> &arguments)
{
    const auto numeric = oneArgumentFunctions().constFind(name);
    if (numeric != oneArgumentFunctions().cend()) {
        const auto values = checkFunctionArguments(name, arguments, { types.floatType() });
        return KvExprItem(types.floatType(), numeric.value()(values[0].value().toDouble()));
    }
    if (name == QLatin1String("pow")) {
        const auto values = checkFunctionArguments(name, arguments, { types.floatType(), types.floatType() });
        return KvExprItem(types.floatType(), std::pow(values[0].value().toDouble(), values[1].value().toDouble()));
    }
    if (name == QLatin1String("min"))
        return extremum(name, arguments, false);
    if (name == QLatin1String("max"))
        return extremum(name, arguments, true);
    if (name == QLatin1String("toHex")) {
        const auto values = checkFunctionArguments(name, arguments, { types.uint64Type() });
        return KvExprItem(types.stringType(),
                          QStringLiteral("0x%1").arg(QString::number(values[0].value().toUInt(), 16).toUpper()));
    }
    return std::nullopt;
}

} // namespace orvia::config_toolkit::expressions
