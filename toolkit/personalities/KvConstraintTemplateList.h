#pragma once

#include <memory>
#include <vector>

namespace orvia::config_toolkit::validation {

class KvConstraintTemplate;

// The "Constraint" declarations of a signal, block or mux template, in file order, owned by the template.
using KvConstraintTemplateList = std::vector<std::unique_ptr<KvConstraintTemplate>>;

} // namespace orvia::config_toolkit::validation
