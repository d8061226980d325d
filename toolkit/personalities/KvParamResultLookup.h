#pragma once

#include "toolkit/expressions/KvParamEvaluationResultObj.h"

#include <functional>

namespace orvia::config_toolkit::parameters {
class KvParam;
}

namespace orvia::config_toolkit::personalities {

// The stored evaluation result of a parameter of one personality; state 0 when it has none.
using KvParamResultLookup = std::function<KvParamEvaluationResultObj(const parameters::KvParam *parameter)>;

} // namespace orvia::config_toolkit::personalities
