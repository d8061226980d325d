#pragma once

#include <QRegularExpression>

namespace orvia::config_toolkit::parameters {

// A rule over location texts that a constraint declaration puts on the connections of a parameter.
struct KvConnectionRule
{
    enum Action : int { REQUIRE = 0, DENY = 1, ACCEPT = 2 };

    int action = REQUIRE;
    QRegularExpression pattern;
};

} // namespace orvia::config_toolkit::parameters
