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
};

} // namespace orvia::config_toolkit::expressions
