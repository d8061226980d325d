#pragma once

#include <memory>
#include <vector>

namespace orvia::config_toolkit::validation {

class KvConstraintBase;

// Constraints that connections impose, shared between the parameter that made them and its readers.
using KvConstraintList = std::vector<std::shared_ptr<KvConstraintBase>>;

} // namespace orvia::config_toolkit::validation
