#pragma once

#include "base/KvError.h"

#include <QString>

#include <utility>
#include <vector>

namespace orvia::config_toolkit::parameters {

// The outcome of checking a value of a choice-like parameter, with the (value, display text) of connections that
// could be selected instead.
struct KvParamCheck
{
    KvError error = KvError::success();
    std::vector<std::pair<QString, QString>> choices;
};

} // namespace orvia::config_toolkit::parameters
