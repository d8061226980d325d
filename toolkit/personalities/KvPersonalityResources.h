#pragma once

namespace orvia::config_toolkit::personalities {

// Registers the schemas of personality templates and migration descriptions (":/dtd/...") the first time it is
// called.
void initPersonalityResources();

} // namespace orvia::config_toolkit::personalities
