#include "toolkit/devicedb/KvLayoutValues.h"

#include <QRegularExpression>
#include <QStringList>

namespace orvia::config_toolkit::devicedb {

namespace {

bool equalsAnyIgnoringCase(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words) {
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

bool isNumberList(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(([0-9]+|0[xX][0-9a-fA-F]+)(;([0-9]+|0[xX][0-9a-fA-F]+))*)$"));
    return pattern.match(text).hasMatch();
}

std::vector<int> parseNumberList(const QString &text)
{
    std::vector<int> numbers;
    if (!isNumberList(text))
        return numbers;
    const QStringList items = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        const bool hex = item.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
        numbers.push_back(hex ? item.mid(2).toInt(nullptr, 16) : item.toInt(nullptr, 10));
    }
    return numbers;
}

bool isTrueValue(const QString &text)
{
    if (equalsAnyIgnoringCase(text, { "Y", "YES", "TRUE" }))
        return true;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok && value > 0;
}

bool isBooleanValue(const QString &text)
{
    return equalsAnyIgnoringCase(text, { "Y", "YES", "TRUE", "N", "NO", "FALSE" }) || isIntegerValue(text);
}

bool isNaValue(const QString &text)
{
    return text.compare(QLatin1String("NA"), Qt::CaseInsensitive) == 0;
}

bool isIntegerValue(const QString &text)
{
    bool ok = false;
    text.toInt(&ok, 10);
    return ok;
}

} // namespace orvia::config_toolkit::devicedb
