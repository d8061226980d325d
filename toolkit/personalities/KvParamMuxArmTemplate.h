#pragma once

#include <QString>

namespace orvia::config_toolkit::personalities {

// One "Arm" of a mux template after repeat expansion: six texts, each a literal or an expression.
struct KvParamMuxArmTemplate
{
    QString name;
    QString description;
    QString group;
    QString visible;
    QString inSummary;
    QString canBeEmpty;
};

} // namespace orvia::config_toolkit::personalities
