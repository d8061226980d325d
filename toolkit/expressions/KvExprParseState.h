#pragma once

#include "toolkit/expressions/IKvExprAstNode.h"

#include <QByteArray>

namespace orvia::config_toolkit::expressions {

class KvExprTypeMgr;

// What the scanner and the parser share during one parse.
struct KvExprParseState
{
    // The string literal being scanned, as 8-bit text.
    QByteArray stringBuffer;
    // The whole expression once the parse has succeeded.
    KvExprAstNodePtr root;
    // The evaluator's registry, from which literals take their types.
    const KvExprTypeMgr *types = nullptr;
    // The scanner's position, carried by syntax errors.
    int line = 1;
    int column = 1;

    // Every walk of a tree (evaluation, the evaluation form's builder, printing, destruction) recurses once per
    // level, so the parse refuses a tree deeper than this before it grows further; and since the parser's stack
    // holds what is still open, it refuses as many open parentheses, open conditionals or prefix operators in a row.
    static constexpr int maxDepth = 256;
    int openParentheses = 0;
    // "?" read whose conditional is not yet built.
    int openConditionals = 0;
    int prefixRun = 0;
};

} // namespace orvia::config_toolkit::expressions
