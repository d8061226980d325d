#include "toolkit/expressions/KvExprTextClass.h"

namespace orvia::config_toolkit::expressions {

namespace {

// Parameter values are mostly short decimal numbers: an optional minus and at most 18 digits without a leading
// zero (which would make the text octal) always read as a signed 64-bit integer, so the full test is not needed.
bool isPlainDecimal(const QString &text)
{
    const int start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const int digits = text.size() - start;
    if (digits < 1 || digits > 18 || (digits > 1 && text.at(start) == QLatin1Char('0')))
        return false;
    for (int i = start; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

KvExprTextClass classifyValueText(const QString &text)
{
    if (isPlainDecimal(text))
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
