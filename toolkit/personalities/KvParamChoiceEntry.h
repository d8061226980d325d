#pragma once

#include <QString>

namespace orvia::config_toolkit::parameters {

// One choice of a choice-like parameter: the stored value, the texts of its template entry and what they
// evaluated to, and how strongly the choice is recommended.
struct KvParamChoiceEntry
{
    enum Guidance : int { PREFERRED = 0, VALID = 1, CONSTRAINED = 2, NONE = 3 };

    QString value;
    QString name;
    QString visibleText;
    QString displayText;
    bool visible = false;
    int guidance = NONE;
};

} // namespace orvia::config_toolkit::parameters
