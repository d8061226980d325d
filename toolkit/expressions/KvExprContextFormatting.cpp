/*
 * Implements text functions for expressions: case change, padding and the display of a frequency
 * with its tolerance. Calls arrive by callFunction, or by callFunctionValue, which tests the name
 * against a fixed list and then passes on to the base class. Padding and frequency formatting
 * throw KvExprException for a wrong argument count, while an unknown name gives an empty optional.
 * The default digit count and the number of decimals are bounded as doubles before they become
 * ints, because casting NaN, infinity or an out-of-range double to int is undefined.
 */
#include "toolkit/expressions/KvExprContextFormatting.h"

#include "toolkit/expressions/KvExprException.h"
#include "toolkit/expressions/KvExprFunctionArguments.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvia::config_toolkit::expressions {

namespace {

enum class PadSide { Left, Right };

// Fills the text up to width UTF-16 units with the first character of the pad text; further pad
// characters are ignored. padLeft of "7" to width 3 with "0" adds 3 - 1 = 2 characters and gives
// "007". A text that is already long enough comes back uncut.
KvExprItem pad(const KvExprTypeMgr &types, const QString &name, const std::vector<KvExprItem> &arguments, PadSide side)
{
    if (arguments.size() != 3)
        throw KvExprException(KvExprContextFormatting::tr("Function \"%1\" requires 3 arguments").arg(name));
    QString text = arguments[0].stringOperand(name);
    const int width = static_cast<int>(arguments[1].intOperand(name));
    const QString padText = arguments[2].stringOperand(name);
    // Guards at(0) below; it applies even when the text needs no padding.
    if (padText.isEmpty())
        throw KvExprException(KvExprContextFormatting::tr("Function \"%1\" requires a non-empty pad text").arg(name));
    if (text.size() < width) {
        const QString padding(width - text.size(), padText.at(0));
        text = side == PadSide::Left ? padding + text : text + padding;
    }
    return KvExprItem(types.stringType(), text);
}

// Beyond this many decimals every double prints exactly, so more would only add zeros that are stripped anyway.
constexpr int maxDecimals = 1100;
// Digit counts far outside what a double can show behave alike; keeping them here keeps the arithmetic in range.
constexpr double digitLimit = 10000;

int decimalsFor(double value)
{
    return value <= maxDecimals ? static_cast<int>(value) : maxDecimals; // NaN and infinity included
}

int clampedDigits(double digits)
{
    // Written as a negated >= so that NaN, which fails the comparison, lands on the lower limit
    // instead of reaching the cast.
    if (!(digits >= -digitLimit))
        return static_cast<int>(-digitLimit);
    return static_cast<int>(std::min(digits, digitLimit));
}

// The value with about `digits` significant digits; large values lose their fraction instead.
QString formatSignificant(double x, int digits)
{
    // The subtraction is done in double, so that the smallest int does not overflow.
    const double limit = std::pow(10.0, static_cast<double>(digits) - 1);
    QString text;
    // With 3 digits the limit is 100, so 1234.5 prints as 1234: the fraction is dropped without
    // rounding and the integer digits all stay.
    if (x > limit) {
        text = QString::number(std::trunc(x), 'f', 0);
    } else {
        // 13.56 with 6 digits gives |1.132 - 6| = 4.868, so 4 decimals and "13.5600", stripped to
        // "13.56" below. The 1e-8 is for exact powers of ten: 10 gives 4.99999999 and so 4
        // decimals, six digits in all, where a plain 5 would show one too many. Zero gives
        // infinity and a negative x gives NaN; decimalsFor turns both into maxDecimals.
        const double decimals = std::fabs(std::log10(x) - digits + 1e-8);
        text = QString::number(x, 'f', decimalsFor(std::trunc(decimals)));
    }
    // Only a text with a point is stripped; without this test 100 would become 1.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// A frequency of 13560000 with a tolerance of 0.01 and no digit counts gives "13.56 MHz ± 0.01%".
// The tolerance is printed as a percentage and is not scaled.
KvExprItem formatFrequency(const KvExprTypeMgr &types, const QString &name, const std::vector<KvExprItem> &arguments)
{
    if (arguments.size() < 2 || arguments.size() > 4)
        throw KvExprException(KvExprContextFormatting::tr("Function \"%1\" requires 2-4 arguments").arg(name));
    double frequency = arguments[0].floatOperand(name);
    const double tolerance = arguments[1].floatOperand(name);
    // The default digit count takes the logarithm of the tolerance.
    if (!(tolerance > 0))
        throw KvExprException(
            KvExprContextFormatting::tr("Function \"%1\" requires a tolerance greater than zero").arg(name));
    // A tolerance of 0.01 gives log10(10000) = 4, and 2 more make 6 digits, so a tighter tolerance
    // shows more of the frequency. Taking off 1e-8 keeps a logarithm that lands just above a whole
    // number from being raised to the next one.
    const int frequencyDigits = arguments.size() >= 3
        ? static_cast<int>(arguments[2].intOperand(name))
        : clampedDigits(std::ceil(std::log10(100 / tolerance) - 1e-8) + 2);
    const int toleranceDigits = arguments.size() == 4 ? static_cast<int>(arguments[3].intOperand(name)) : 2;

    QString unit = QStringLiteral("Hz");
    // The larger unit is tested first, since 1000000 passes the kHz test as well. Values below
    // 1000, negative ones included, stay in Hz.
    if (frequency >= 1000000) {
        unit = QStringLiteral("MHz");
        frequency /= 1000000;
    } else if (frequency >= 1000) {
        unit = QStringLiteral("kHz");
        frequency /= 1000;
    }
    return KvExprItem(
        types.stringType(),
        QStringLiteral("%1 %2 \u00B1 %3%")
            .arg(formatSignificant(frequency, frequencyDigits), unit, formatSignificant(tolerance, toleranceDigits)));
}

// The names callFunction answers; a function added there is added here.
bool isFormattingFunction(const KvExprName &name)
{
    // A name missing here is refused by callFunctionValue even when callFunction would answer it.
    static const std::array<KvExprName, 5> names = {
        KvExprName(QStringLiteral("toLower")), KvExprName(QStringLiteral("toUpper")),
        KvExprName(QStringLiteral("padLeft")), KvExprName(QStringLiteral("padRight")),
        KvExprName(QStringLiteral("formatFrequency")),
    };
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// Empty rather than an error, so that a KvExprContextChain goes on to its next context.
std::optional<KvExprValue> KvExprContextFormatting::lookupValue(const KvExprTypeMgr &, const KvExprName &)
{
    return std::nullopt;
}

std::optional<KvExprValue> KvExprContextFormatting::callFunctionValue(const KvExprTypeMgr &types,
                                                                      const KvExprName &name,
                                                                      const KvExprArguments &arguments)
{
    // Names it does not know are told without making the arguments' items.
    if (!isFormattingFunction(name))
        return std::nullopt;
    return IKvExprContext::callFunctionValue(types, name, arguments);
}

std::optional<KvExprItem> KvExprContextFormatting::lookupIdentifier(const KvExprTypeMgr &, const QString &)
{
    return std::nullopt;
}

std::optional<KvExprItem> KvExprContextFormatting::callFunction(const KvExprTypeMgr &types, const QString &name,
                                                                const std::vector<KvExprItem> &arguments)
{
    if (name == QLatin1String("toLower"))
        return KvExprItem(types.stringType(),
                          checkFunctionArguments(name, arguments, { types.stringType() })[0].text().toLower());
    if (name == QLatin1String("toUpper"))
        return KvExprItem(types.stringType(),
                          checkFunctionArguments(name, arguments, { types.stringType() })[0].text().toUpper());
    if (name == QLatin1String("padLeft"))
        return pad(types, name, arguments, PadSide::Left);
    if (name == QLatin1String("padRight"))
        return pad(types, name, arguments, PadSide::Right);
    if (name == QLatin1String("formatFrequency"))
        return formatFrequency(types, name, arguments);
    return std::nullopt;
}

} // namespace orvia::config_toolkit::expressions
