#pragma once

#include <QString>

#include <cstdint>

namespace orvia::config_toolkit::fitter::fitlib {

// A mux input's select value as the register write holds it. The write puts the value's text into C source, so a C
// integer constant ("1", "0x1u", "01", "1UL") stands for its number, and two spellings of one number are one value;
// any other text (a macro name, an expression) stands for itself and is compared as text.
class KvSelectValue
{
public:
    explicit KvSelectValue(const QString &text);

    bool operator==(const KvSelectValue &other) const;
    bool operator!=(const KvSelectValue &other) const { return !(*this == other); }
    // A strict order that keeps equal values together, for tables keyed by value.
    bool operator<(const KvSelectValue &other) const;

private:
    bool m_isNumber = false;
    std::uint64_t m_number = 0;
    QString m_text;
};

} // namespace orvia::config_toolkit::fitter::fitlib
