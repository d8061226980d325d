#pragma once

#include <QString>

namespace orvia::config_toolkit::personalities {

// One member initialiser of a generated structure variable.
struct KvPersonalityFwStructMember
{
    KvPersonalityFwStructMember(const QString &name, const QString &value, const QString &include)
        : name(name)
        , value(value)
        , include(include)
    {
    }

    QString name;
    QString value;
    QString include;
};

} // namespace orvia::config_toolkit::personalities
