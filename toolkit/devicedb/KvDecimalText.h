#pragma once

#include <QString>

namespace orvia::config_toolkit::devicedb {

// Appends the value in base 10 exactly as QString::number(value) spells it, without going through the locale
// machinery: resource names are built from indices many thousand times while a device is loaded.
void appendDecimal(QString &text, int value);

// The characters of the value in base 10, as appendDecimal writes them, at the end of the buffer: they start at the
// returned index.
int decimalDigits(int value, char (&buffer)[12]);

} // namespace orvia::config_toolkit::devicedb
