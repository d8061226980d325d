#pragma once

#include <optional>

namespace orvia::config_toolkit::validation {

// The notice severity of an unsatisfied constraint; unset where the file says "DEFAULT".
struct KvConstraintSeverity
{
    enum : int { ERROR = 0, WARNING = 1, INFO = 2 };
};

using KvOptionalSeverity = std::optional<int>;

} // namespace orvia::config_toolkit::validation
