#pragma once

#include "toolkit/expressions/KvExprParser.h"

namespace orvia::config_toolkit::expressions {
struct KvExprParseState;
}

namespace orvia::config_toolkit::expressions::parser {

// The scanner of expression texts, generated from KvExprScanner.l. Its input and buffers are process-wide, so
// it serves one parse at a time, under the evaluator's lock.
class KvExprScanner
{
public:
    // The 8-bit text read next, in blocks of at most 8 KiB; it must outlive the scan. Null clears it.
    static void setInput(const char *text, int size);
    // Back to the initial state with no buffered input.
    static void reset();
    static KvExprParser::symbol_type nextToken(KvExprParseState &state);
};

} // namespace orvia::config_toolkit::expressions::parser
