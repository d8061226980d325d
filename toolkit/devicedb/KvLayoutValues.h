#pragma once

#include <QString>

#include <vector>

namespace orvia::config_toolkit::devicedb {

// Value texts of layout files and device parameters.

// One or more decimal or 0x-prefixed hexadecimal numbers separated by ";", nothing else.
bool isNumberList(const QString &text);
// The numbers of a number list in written order; empty when the text is not one.
std::vector<int> parseNumberList(const QString &text);
// "Y", "YES" or "TRUE" in any letter case, or a decimal integer above 0.
bool isTrueValue(const QString &text);
// A yes/no word ("Y", "YES", "TRUE", "N", "NO", "FALSE" in any letter case) or any decimal integer.
bool isBooleanValue(const QString &text);
// "NA" in any letter case.
bool isNaValue(const QString &text);
bool isIntegerValue(const QString &text);

} // namespace orvia::config_toolkit::devicedb
