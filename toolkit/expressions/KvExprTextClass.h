#pragma once

#include <QString>

#include <optional>

namespace orvia::config_toolkit::expressions {

// What a text looks like as a value: conversions from STRING and the promotion of operands follow it.
enum class KvExprTextClass { BOOLEAN_WORD = 0, FLOAT_TEXT = 1, INTEGER_TEXT = 2, OTHER_TEXT = 3 };

// Classifies the text with its surrounding white space ignored; an integer reading wins over a float reading.
KvExprTextClass classifyValueText(const QString &text);

// The value of a short plain decimal text (an optional minus and at most 18 digits, without white space or a
// leading zero), which always reads as a signed 64-bit integer; empty for any other text.
std::optional<qlonglong> plainDecimalValue(const QString &text);

// The text with one final "u" or "U" removed, if it has one.
QString withoutUnsignedSuffix(const QString &text);

} // namespace orvia::config_toolkit::expressions
