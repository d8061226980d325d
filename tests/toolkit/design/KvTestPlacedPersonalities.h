/*
 * Answers lookups of placed personalities from a table that the test fills, and leaves the rest of
 * the evaluator interface empty.
 */
#pragma once

#include "toolkit/personalities/IKvPersonalityEvaluator.h"
#include "toolkit/personalities/KvPersonality.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvia::test {

// An evaluator that only knows which personalities are placed where, by location text.
class KvTestPlacedPersonalities : public config_toolkit::personalities::IKvPersonalityEvaluator
{
public:
    using Notices = QList<config_toolkit::personalities::KvDesignNotice>;
    using Personality = config_toolkit::personalities::KvPersonality;

    Notices notices() override { return {}; }
    Notices evaluateAll() override { return {}; }
    // value gives null for a location that is not in the table, and adds no entry.
    Personality *personalityById(const QString &location) override { return placed.value(location); }
    QStringList aliases(const QString &) override { return {}; }
    const Personalities &chainedPersonalities() override { return placed; }
    config_toolkit::expressions::IKvExprContext *contextChain(const Personality *, bool) override { return nullptr; }
    void markDirty() override { }
    void notifyPersonalityChanged(const Personality *, bool) override { }
    void clearCaches() override { }
    void invalidatePersonality(const Personality *) override { }

    // Holds plain pointers and owns none of them, so the test must keep the personalities alive.
    // chainedPersonalities hands out this same table.
    Personalities placed;
};

} // namespace orvia::test
