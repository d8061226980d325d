#pragma once

#include <QString>

namespace orvia::config_toolkit::personalities {

// A fix a design-rule check offers: enable a block or set a parameter.
struct KvDrcFixIt
{
    enum Action : int { ENABLE_BLOCK = 0, SET_PARAM = 1 };

    KvDrcFixIt() = default;
    KvDrcFixIt(int action, const QString &target, const QString &value, const QString &valid)
        : action(action)
        , target(target)
        , value(value)
        , valid(valid)
    {
    }

    int action = ENABLE_BLOCK;
    QString target;
    QString value;
    QString valid;
};

} // namespace orvia::config_toolkit::personalities
