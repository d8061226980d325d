#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace orvia::config_toolkit {

// A regular expression of the plain kind device and template files write ("tcpwm\[\d+\]\.cnt\[\d+\]",
// "(srss|peri)\[\d+\].*", "zedo|ioss") as a small automaton. The expression engine compiles each pattern to machine
// code on its first match (about a quarter of a million instructions) and sets up every match; a pattern matched a
// few dozen times is answered far more cheaply here. Plain means: ASCII literals, "\" before a punctuation mark,
// "\d", ".", "^", "$", groups, "|" and the greedy quantifiers "*", "+", "?", "{m}", "{m,}", "{m,n}"; anything
// else is left to QRegularExpression.
class KvSimplePattern
{
public:
    // The automaton of a plain pattern, or nothing when the pattern is not plain.
    static std::optional<KvSimplePattern> compile(const QString &pattern);

    // Whether the text is one the automaton answers exactly as QRegularExpression does: ASCII without line breaks,
    // where "\d" is a decimal digit, "." any character and "$" the end alone.
    static bool isPlainText(QStringView text);

    // Whether the pattern matches somewhere in a plain text.
    bool matchesPlainText(QStringView text) const;

    struct Instruction
    {
        enum Kind { Char, Digit, Any, Start, End, Split, Jump, Match };
        Kind kind = Match;
        char16_t character = 0;
        int first = 0;
        int second = 0;
    };

private:
    // Patterns of literal text alone skip the automaton: "^text$" is a comparison, "one|two" a search.
    enum class LiteralForm { None, Whole, Contained };

    std::vector<Instruction> m_program;
    LiteralForm m_literalForm = LiteralForm::None;
    std::vector<QString> m_literals;
};

// QRegularExpression::match(text).hasMatch(), answered by a KvSimplePattern kept per pattern text (for each thread)
// where the pattern and the text are plain.
bool patternMatches(const QRegularExpression &expression, const QString &text);
// Whether patternMatches answers the expression's plain texts itself; such an expression is always valid, so a
// caller need not compile it to ask QRegularExpression::isValid().
bool isSimplePattern(const QRegularExpression &expression);

} // namespace orvia::config_toolkit
