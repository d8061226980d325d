#pragma once

#include "base/KvError.h"
#include "toolkit/expressions/KvExprItem.h"
#include "toolkit/expressions/KvExprKind.h"

#include <QString>

#include <functional>

namespace orvia::config_toolkit::parameters {

// The personality's evaluator callback: an attribute text and the wanted kind in, the typed value out (an ERROR
// item on failure).
using KvParamEvaluator = std::function<expressions::KvExprItem(const QString &text, expressions::KvExprKind kind)>;

// One pending evaluation of a parameter: evaluates one expression attribute and stores the result.
using KvParamEvaluationStep = std::function<KvError(const KvParamEvaluator &evaluator)>;

} // namespace orvia::config_toolkit::parameters
