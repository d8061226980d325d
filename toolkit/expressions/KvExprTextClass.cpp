#include "toolkit/expressions/KvExprTextClass.h"

namespace orvia::config_toolkit::expressions {

KvExprTextClass classifyValueText(const QString &text)
{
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
