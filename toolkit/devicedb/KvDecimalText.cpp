#include "toolkit/devicedb/KvDecimalText.h"

namespace orvia::config_toolkit::devicedb {

void appendDecimal(QString &text, int value)
{
    char digits[12];
    int at = int(sizeof digits);
    long long rest = value;
    const bool negative = rest < 0;
    if (negative)
        rest = -rest;
    do {
        digits[--at] = char('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (negative)
        digits[--at] = '-';
    text += QLatin1String(digits + at, int(sizeof digits) - at);
}

} // namespace orvia::config_toolkit::devicedb
