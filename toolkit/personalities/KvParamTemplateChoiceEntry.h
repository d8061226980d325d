#pragma once

#include <QString>

namespace orvia::config_toolkit::personalities {

// One "Entry" of a choice template: the stored value and the texts (literal or expression) of its display name
// and visibility.
struct KvParamTemplateChoiceEntry
{
    QString value;
    QString name;
    QString visible;
};

} // namespace orvia::config_toolkit::personalities
