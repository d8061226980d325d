#include "toolkit/expressions/KvExprTextClass.h"

namespace orvia::config_toolkit::expressions {

// Parameter values are mostly short decimal numbers: at most 18 digits without a leading zero (which would make
// the text octal) always read as a signed 64-bit integer, so the full readings are not needed.
std::optional<qlonglong> plainDecimalValue(const QString &text)
{
    const QChar *at = text.constData();
    const QChar *const end = at + text.size();
    const bool negative = at != end && *at == QLatin1Char('-');
    if (negative)
        ++at;
    const auto digits = end - at;
    if (digits < 1 || digits > 18 || (digits > 1 && *at == QLatin1Char('0')))
        return std::nullopt;
    qlonglong value = 0;
    for (; at != end; ++at) {
        const ushort c = at->unicode();
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

KvExprTextClass classifyValueText(const QString &text)
{
    if (plainDecimalValue(text))
        return KvExprTextClass::INTEGER_TEXT;
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return KvExprTextClass::BOOLEAN_WORD;

    bool readsAsDouble = false;
    trimmed.toDouble(&readsAsDouble);

    const QString digits = withoutUnsignedSuffix(trimmed);
    bool readsAsInteger = false;
    digits.toLongLong(&readsAsInteger, 0);
    if (!readsAsInteger)
        digits.toULongLong(&readsAsInteger, 0);

    if (readsAsInteger)
        return KvExprTextClass::INTEGER_TEXT;
    return readsAsDouble ? KvExprTextClass::FLOAT_TEXT : KvExprTextClass::OTHER_TEXT;
}

QString withoutUnsignedSuffix(const QString &text)
{
    if (text.endsWith(QLatin1Char('u')) || text.endsWith(QLatin1Char('U')))
        return text.left(text.size() - 1);
    return text;
}

} // namespace orvia::config_toolkit::expressions
