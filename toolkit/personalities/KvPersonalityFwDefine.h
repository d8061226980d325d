/*
 * Carries one definition as six texts copied as given; settings such as isPublic stay text too,
 * and nothing here evaluates them.
 */
#pragma once

#include <QString>

namespace orvia::config_toolkit::personalities {

// A preprocessor definition of the generated configuration.
struct KvPersonalityFwDefine
{
    // The arguments share one type and come in another order than the members, so a swapped pair
    // still compiles.
    KvPersonalityFwDefine(const QString &name, const QString &value, const QString &isPublic,
                          const QString &preventOverride, const QString &guard, const QString &replicateForAliases)
        : guard(guard)
        , replicateForAliases(replicateForAliases)
        , name(name)
        , value(value)
        , isPublic(isPublic)
        , preventOverride(preventOverride)
    {
    }

    QString guard;
    QString replicateForAliases;
    QString name;
    QString value;
    QString isPublic;
    QString preventOverride;
};

} // namespace orvia::config_toolkit::personalities
