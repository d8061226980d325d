#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace orvia::config_toolkit::parameters {

// One validation finding of a parameter; choices lists (value, display text) of the connections that could be
// selected instead, filled by signal parameters only.
struct KvParamIssue
{
    int code = -1;
    QString message;
    QString paramId;
    std::vector<std::pair<QString, QString>> choices;
};

} // namespace orvia::config_toolkit::parameters
