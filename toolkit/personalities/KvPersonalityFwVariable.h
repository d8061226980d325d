/*
 * Carries one variable as texts copied as given, plus a list of member initialisers for a
 * structure; the settings isArray, isConst and isPublic stay text and are not evaluated here.
 */
#pragma once

#include "toolkit/personalities/KvPersonalityFwStructMember.h"

#include <QString>

#include <utility>
#include <vector>

namespace orvia::config_toolkit::personalities {

// A variable of the generated configuration; a structure has members instead of a value.
struct KvPersonalityFwVariable
{
    // The member list is taken by value and moved in, so a caller that passes a temporary or moves
    // its list copies no initialiser.
    KvPersonalityFwVariable(const QString &name, const QString &type, const QString &value,
                            std::vector<KvPersonalityFwStructMember> members, const QString &isArray,
                            const QString &isConst, const QString &isPublic, const QString &guard,
                            const QString &replicateForAliases)
        : guard(guard)
        , replicateForAliases(replicateForAliases)
        , name(name)
        , type(type)
        , value(value)
        , members(std::move(members))
        , isArray(isArray)
        , isConst(isConst)
        , isPublic(isPublic)
    {
    }

    QString guard;
    QString replicateForAliases;
    QString name;
    QString type;
    QString value;
    // Keeps the order the caller gave; empty for a variable without members.
    std::vector<KvPersonalityFwStructMember> members;
    QString isArray;
    QString isConst;
    QString isPublic;
};

} // namespace orvia::config_toolkit::personalities
