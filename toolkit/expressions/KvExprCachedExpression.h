#pragma once

#include <QString>

namespace orvia::config_toolkit::expressions {

class KvExprProgram;

// An inner expression text together with the parse that the evaluator keeps for it, for callers that evaluate
// the same text again: evaluating it through KvExprEval::evaluateCached skips the lookup of the text. Copied
// freely; the parse it refers to lives as long as the evaluator.
class KvExprCachedExpression
{
public:
    KvExprCachedExpression() = default;

    const QString &text() const { return m_text; }
    // False when the text did not parse; each evaluation then parses it again and gives its syntax error.
    bool isParsed() const { return m_program != nullptr; }

private:
    friend class KvExprEval;
    KvExprCachedExpression(const QString &text, const KvExprProgram *program)
        : m_text(text)
        , m_program(program)
    {
    }

    QString m_text;
    const KvExprProgram *m_program = nullptr;
};

} // namespace orvia::config_toolkit::expressions
