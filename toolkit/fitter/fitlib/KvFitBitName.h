#pragma once

#include <QString>

namespace orvia::config_toolkit::fitter::fitlib {

// "name[bit]": the name of one bit of a port or a wire bus.
QString bitName(const QString &name, int bit);

} // namespace orvia::config_toolkit::fitter::fitlib
