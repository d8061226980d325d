#pragma once

namespace orvia::config_toolkit::fitter::router {

// What a search or a decision came to: it found what it looked for (a route, a routing, a model), it showed that there
// is none, or it stopped at its bound before either.
enum class KvSearchOutcome { Found, NoneExists, Stopped };

} // namespace orvia::config_toolkit::fitter::router
