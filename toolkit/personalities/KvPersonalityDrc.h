#pragma once

#include "toolkit/personalities/KvDrcFixIt.h"

#include <QString>

#include <vector>

namespace orvia::config_toolkit::personalities {

// A design-rule check of a personality template: a condition expression and the message shown when it holds.
struct KvPersonalityDrc
{
    enum Severity : int { ERROR = 0, WARNING = 1, INFO = 2 };

    int severity = ERROR;
    QString condition;
    QString text;
    QString paramId;
    QString location;
    std::vector<KvDrcFixIt> fixIts;
};

} // namespace orvia::config_toolkit::personalities
