#pragma once

#include "toolkit/personalities/KvDesignNotice.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace orvia::config_toolkit::expressions {
class IKvExprContext;
}

namespace orvia::config_toolkit::personalities {

class KvPersonality;

// Evaluates the personalities of one device and keeps their results, notices and expression context chains.
class IKvPersonalityEvaluator : public QObject
{
    Q_OBJECT

public:
    using Personalities = QHash<QString, KvPersonality *>;

    virtual QList<KvDesignNotice> notices() = 0;
    virtual QList<KvDesignNotice> evaluateAll() = 0;
    virtual KvPersonality *personalityById(const QString &location) = 0;
    // The aliases the design's personality element records for the location text.
    virtual QStringList aliases(const QString &location) = 0;
    // Every personality whose local chain was built, by location text.
    virtual const Personalities &chainedPersonalities() = 0;
    // The chain is owned by the evaluator.
    virtual expressions::IKvExprContext *contextChain(const KvPersonality *personality, bool local) = 0;
    virtual void markDirty() = 0;
    virtual void notifyPersonalityChanged(const KvPersonality *personality, bool invalidate) = 0;
    virtual void clearCaches() = 0;
    virtual void invalidatePersonality(const KvPersonality *personality) = 0;

signals:
    void markedDirty();
    void personalityChanged(const orvia::config_toolkit::personalities::KvPersonality *personality);
};

} // namespace orvia::config_toolkit::personalities
