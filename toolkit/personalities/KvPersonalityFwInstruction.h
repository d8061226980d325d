/*
 * Carries one statement as three texts copied as given: the value itself, and the guard and
 * replicateForAliases that go with it, unevaluated here.
 */
#pragma once

#include <QString>

namespace orvia::config_toolkit::personalities {

// A statement of the generated initialisation code.
struct KvPersonalityFwInstruction
{
    KvPersonalityFwInstruction(const QString &value, const QString &guard, const QString &replicateForAliases)
        : guard(guard)
        , replicateForAliases(replicateForAliases)
        , value(value)
    {
    }

    QString guard;
    QString replicateForAliases;
    QString value;
};

} // namespace orvia::config_toolkit::personalities
