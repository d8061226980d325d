/*
 * Classifies and converts the short value texts found in layout files and device parameters. Each
 * function looks only at its argument, and a text that does not fit gives false or an empty list
 * rather than an error. parseNumberList relies on isNumberList for the syntax, so its own
 * conversion can leave out checks.
 */
#include "toolkit/devicedb/KvLayoutValues.h"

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

// Whether the text is one or more numbers joined by ';', each decimal digits or "0x"/"0X" and hexadecimal digits;
// like the end anchor of a regular expression, a single line feed may close the text.
bool isNumberList(const QString &text)
{
    int end = text.size();
    if (end > 0 && text.at(end - 1) == QLatin1Char('\n'))
        --end;
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    const auto isHexDigit = [&](QChar c) {
        return isDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    };
    int at = 0;
    for (;;) {
        const int start = at;
        // The prefix counts only with a hexadecimal digit after it. For "0x" alone the decimal
        // branch takes the "0", and the "x" is then refused because it is not a separator.
        if (at + 2 < end && text.at(at) == QLatin1Char('0')
            && (text.at(at + 1) == QLatin1Char('x') || text.at(at + 1) == QLatin1Char('X'))
            && isHexDigit(text.at(at + 2))) {
            at += 2;
            while (at < end && isHexDigit(text.at(at)))
                ++at;
        } else {
            while (at < end && isDigit(text.at(at)))
                ++at;
        }
        // No progress means an empty item, so an empty text, "1;;2" and "1;" all fail.
        if (at == start)
            return false;
        if (at == end)
            return true;
        if (text.at(at) != QLatin1Char(';'))
            return false;
        ++at;
    }
}

std::vector<int> parseNumberList(const QString &text)
{
    std::vector<int> numbers;
    if (!isNumberList(text))
        return numbers;
    const QStringList items = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        const bool hex = item.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
        // The explicit base keeps leading zeros decimal: "0x1F;010" gives 31 and 10. The syntax
        // check sets no size limit, and a number too large for int becomes 0.
        numbers.push_back(hex ? item.mid(2).toInt(nullptr, 16) : item.toInt(nullptr, 10));
    }
    return numbers;
}

bool isTrueValue(const QString &text)
{
    if (equalsAnyIgnoringCase(text, { "Y", "YES", "TRUE" }))
        return true;
    bool ok = false;
    // "2" is true while "0", "-1" and "1.5" are false.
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
