/*
 * Reads numbers in several notations, rounds them to a resolution and checks them against two
 * bounds. Storing and checking both rely on parseNumber(), and decimals() sets the stored format,
 * the tolerance of the check and the bounds shown in its message. Bounds written as expressions
 * stay 0 until their evaluation steps have run.
 */
#include "toolkit/personalities/KvParamRange.h"

#include <QtMath>

#include <cmath>

namespace orvia::config_toolkit::parameters {

namespace {

QString withHexPrefix(const QString &text)
{
    if (text.startsWith(QLatin1Char('#')))
        return QStringLiteral("0x") + text.mid(1);
    return text;
}

bool isUsableResolution(double resolution)
{
    // NaN is refused as well, because it fails the first comparison.
    return resolution > 0 && std::isfinite(resolution);
}

} // namespace

KvParamRange::KvParamRange(const personalities::KvParamTemplateRange &paramTemplate, QObject *parent)
    : KvParam(paramTemplate, parent)
    , m_template(&paramTemplate)
{
    // Each bound written as an expression is evaluated before the base attributes, the resolution first, so
    // that the default value is stored with the evaluated resolution.
    const std::pair<const QString *, double *> bounds[] = { { &paramTemplate.minimum(), &m_minimum },
                                                            { &paramTemplate.maximum(), &m_maximum },
                                                            { &paramTemplate.resolution(), &m_resolution } };
    // Each step is put in front of the earlier ones, so the resolution, last in the list, runs
    // first.
    for (const auto &bound : bounds) {
        // The step runs after this array is gone, so it captures the pointer to the member and not
        // the loop's pair.
        double *field = bound.second;
        if (isExpression(*bound.first))
            prependStep(floatStep(*bound.first, [field](double value) { *field = value; }));
        else
            *field = bound.first->toDouble();
    }
}

int KvParamRange::decimals() const
{
    const QString &text = m_template->resolution();
    if (!isExpression(text)) {
        // A literal counts the characters after the dot, trailing zeros included: "0.50" gives 2,
        // "5" gives 0.
        const QStringList parts = text.split(QLatin1Char('.'));
        return parts.size() > 1 ? parts.last().size() : 0;
    }
    if (!isUsableResolution(m_resolution) || m_resolution >= 1)
        return 0;
    // An evaluated 0.05 gives log10(20), about 1.3, rounded up to 2 decimals.
    return int(std::ceil(std::log10(1 / m_resolution)));
}

KvResultOrError<double> KvParamRange::parseNumber(const QString &text)
{
    if (text.isEmpty())
        return KvError(-1, tr("Parameter value must not be empty."));
    const QString number = withHexPrefix(text);
    bool ok = false;
    const qlonglong integer = number.toLongLong(&ok, 0);
    if (ok)
        return double(integer);
    // A leading zero means octal, so "08" is not a number although it reads as one.
    if (!number.startsWith(QLatin1Char('0')) || number.contains(QLatin1Char('.'))) {
        const double real = number.toDouble(&ok);
        if (ok)
            return real;
    }
    return KvError(-1, tr("'%1' is not a valid number.").arg(number));
}

KvError KvParamRange::checkRange(const QString &text) const
{
    const KvResultOrError<double> number = parseNumber(text);
    if (number.code != 0)
        return number.error();
    const int places = decimals();
    // With two decimals the tolerance is 0.001, so a maximum of 3.3 accepts 3.3005 but not 3.302.
    // NaN fails both comparisons below and is refused.
    const double tolerance = std::pow(0.1, places + 1);
    const double value = number.value();
    if (value > m_minimum - tolerance && value < m_maximum + tolerance)
        return KvError::success();
    return KvError(
        -1,
        QObject::tr("'%1' is not within the legal range of [%2-%3] for parameter '%4'")
            .arg(text, QString::number(m_minimum, 'f', places), QString::number(m_maximum, 'f', places), name()));
}

std::vector<KvParamIssue> KvParamRange::validate() const
{
    // storeValue() rounds but does not clamp, so a number outside the range is reported here.
    const KvError result = checkRange(value());
    if (result.code == 0)
        return {};
    return { makeIssue(result) };
}

void KvParamRange::storeValue(const QString &value)
{
    const QString text = withHexPrefix(value);
    const KvResultOrError<double> number = parseNumber(text);
    // A text that is not a number keeps its own spelling. A number without a usable resolution is
    // stored unrounded, with "#" turned into "0x".
    if (number.code != 0 || !isUsableResolution(m_resolution)) {
        KvParam::storeValue(number.code != 0 ? value : text);
        return;
    }
    // With a resolution of 0.25, 1.3 becomes round(5.2) * 0.25 = 1.25.
    const double rounded = std::round(number.value() / m_resolution) * m_resolution;
    // A huge number divided by a tiny resolution can overflow to infinity, so the text is then
    // stored unrounded.
    if (!std::isfinite(rounded)) {
        KvParam::storeValue(text);
        return;
    }
    const QString formatted = QString::number(rounded, 'f', decimals());
    // With a resolution of 10, 0x10 is 16 and rounds to 20; the integers differ, so "20" is
    // stored.
    bool textIsInteger = false;
    const qlonglong integer = text.toLongLong(&textIsInteger, 0);
    bool formattedIsInteger = false;
    const qlonglong formattedInteger = formatted.toLongLong(&formattedIsInteger, 0);
    // An integer that rounding leaves alone keeps the form the user wrote it in (0x10 stays 0x10).
    if (textIsInteger && formattedIsInteger && integer == formattedInteger)
        KvParam::storeValue(text);
    else
        KvParam::storeValue(formatted);
}

} // namespace orvia::config_toolkit::parameters

#include "moc_KvParamRange.cpp"
