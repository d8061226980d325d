/*
 * Carries one function as six texts copied as given, with the signature and the body held apart
 * and no setting evaluated here.
 */
#pragma once

#include <QString>

namespace orvia::config_toolkit::personalities {

// A function of the generated configuration.
struct KvPersonalityFwFunction
{
    // Guard and replicateForAliases come last here but first among the members; the compiler
    // cannot notice two texts swapped.
    KvPersonalityFwFunction(const QString &name, const QString &signature, const QString &body, const QString &isPublic,
                            const QString &guard, const QString &replicateForAliases)
        : guard(guard)
        , replicateForAliases(replicateForAliases)
        , name(name)
        , signature(signature)
        , body(body)
        , isPublic(isPublic)
    {
    }

    QString guard;
    QString replicateForAliases;
    QString name;
    QString signature;
    QString body;
    QString isPublic;
};

} // namespace orvia::config_toolkit::personalities
