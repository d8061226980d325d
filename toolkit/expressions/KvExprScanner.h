#pragma once

#include "toolkit/expressions/KvExprParser.h"

class QIODevice;

namespace orvia::config_toolkit::expressions {
struct KvExprParseState;
}

namespace orvia::config_toolkit::expressions::parser {

// The scanner of expression texts, generated from KvExprScanner.l. Its input and buffers are process-wide, so
// it serves one parse at a time, under the evaluator's lock.
class KvExprScanner
{
public:
    // The device read in blocks of at most 8 KiB; null clears it.
    static void setInput(QIODevice *input);
    // Back to the initial state with no buffered input.
    static void reset();
    static KvExprParser::symbol_type nextToken(KvExprParseState &state);
};

} // namespace orvia::config_toolkit::expressions::parser
