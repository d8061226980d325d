/*
 * Writes integers in base 10 from the last digit backwards, so the text ends with the buffer and
 * the returned index marks its start.
 */
#include "toolkit/devicedb/KvDecimalText.h"

namespace orvia::config_toolkit::devicedb {

int decimalDigits(int value, char (&buffer)[12])
{
    int at = int(sizeof buffer);
    // Widened because negating the lowest int would overflow an int.
    long long rest = value;
    const bool negative = rest < 0;
    if (negative)
        rest = -rest;
    do {
        buffer[--at] = char('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (negative)
        buffer[--at] = '-';
    return at;
}

void appendDecimal(QString &text, int value)
{
    char digits[12];
    const int at = decimalDigits(value, digits);
    text += QLatin1String(digits + at, int(sizeof digits) - at);
}

} // namespace orvia::config_toolkit::devicedb
