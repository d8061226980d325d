#pragma once

#include "base/KvError.h"

namespace orvia::config_toolkit::personalities {

// The outcome of one parameter's evaluation, as the personality contexts keep it.
struct KvParamEvaluationResultObj
{
    enum State { NotEvaluated = 0, Evaluated = 1, Failed = 2 };

    KvParamEvaluationResultObj() = default;
    explicit KvParamEvaluationResultObj(const KvError &result)
        : state(result.code != 0 ? Failed : Evaluated)
        , error(result)
    {
    }

    int state = NotEvaluated;
    KvError error = KvError::success();
};

} // namespace orvia::config_toolkit::personalities
