/*
 * Stands in for the design and the expression evaluator, so that parameters can be tested without
 * a real device or design. The design fake answers from public tables that a test fills
 * beforehand, and it logs searches, target queries and connection changes in one list, which lets
 * a test check their relative order. The evaluator fake hands out a callback that turns table
 * texts into typed expression items. Neither copies its tables, so a test may change them between
 * calls and the next question sees the new content.
 */
#include "KvPersonalitiesTestSupport.h"

#include "base/KvStringUtils.h"
#include "toolkit/expressions/KvExprEval.h"

#include <QRegularExpression>

namespace orvia::test {

using orvia::config_toolkit::expressions::KvExprEval;
using orvia::config_toolkit::expressions::KvExprItem;
using orvia::config_toolkit::expressions::KvExprKind;

// A text without an entry is its own display name, so tests list just the names that differ.
QString FakeDesignContext::locationDisplayName(const QString &text)
{
    return displayNames.value(text, text);
}

QString FakeDesignContext::locationDisplayPath(const QString &text)
{
    return QStringLiteral("path(%1)").arg(text);
}

QStringList FakeDesignContext::locationAliases(const KvFitChipLocation &at)
{
    return aliases.value(at.text);
}

// The first record at the location wins, and an empty result means that nothing is placed there.
// hasPersonalityAt relies on this, so a record added with an empty identifier name counts as
// absent.
QString FakeDesignContext::instanceNameAt(const QString &text)
{
    for (const KvPersonalityRecord &record : personalities) {
        if (record.location.text == text)
            return record.identifierName;
    }
    return QString();
}

bool FakeDesignContext::hasPersonalityAt(const QString &text)
{
    return !instanceNameAt(text).isEmpty();
}

std::vector<KvPersonalityRecord> FakeDesignContext::findPersonalities(const QString &pattern)
{
    calls << QStringLiteral("find %1").arg(pattern);
    std::vector<KvPersonalityRecord> found;
    const QRegularExpression expression(pattern);
    for (const KvPersonalityRecord &record : personalities) {
        // The match is not anchored: a pattern that fits any part of the type path selects the
        // record, unless the pattern itself carries anchors.
        if (expression.match(record.location.typePath()).hasMatch())
            found.push_back(record);
    }
    return found;
}

KvResultOrError<KvPersonalityRecord> FakeDesignContext::getPersonalityByName(const QString &name)
{
    for (const KvPersonalityRecord &record : personalities) {
        if (record.identifierName == name)
            return record;
    }
    return KvError(-1, QStringLiteral("not found"));
}

KvResultOrError<KvFitChipLocation> FakeDesignContext::resolveLocation(const QString &text)
{
    const auto port = KvFitChipLocation::parse(text);
    if (port.code != 0)
        return port.error();
    const auto personality = KvFitChipLocation::parse(location);
    if (personality.code != 0)
        return personality.error();
    // Just the last name and index of the given text are used, and the parent comes from the
    // location field. With the default location, "port[0]" becomes port 0 below blk[0].
    return KvFitChipLocation(port.value().names.back(), port.value().indices.back(), personality.value());
}

const KvSignalTargets &FakeDesignContext::deviceResource(const QString &port, const QString &allowedIp)
{
    calls << QStringLiteral("targets %1 %2").arg(port, allowedIp);
    // The index operator creates an empty set for an unknown port, so there is an object to refer
    // to, and std::map keeps that reference valid when more ports are added. The allowed IP is
    // logged but does not filter the targets.
    return targets[port];
}

QStringList FakeDesignContext::signalConnections(const QString &text)
{
    return signals_.value(text);
}

void FakeDesignContext::setSignalConnections(const QString &text, const QStringList &connections)
{
    // The log shows the list as passed, including empty entries, which the loop below drops before
    // storing.
    calls << QStringLiteral("connect %1 = %2").arg(text, connections.join(QLatin1Char('|')));
    const auto resolved = resolveLocation(text);
    QStringList kept;
    for (const QString &connection : connections) {
        if (!connection.isEmpty())
            kept << connection;
    }
    // The key is the resolved location, or the raw text if resolving fails. signalConnections does
    // not resolve its argument, so a test must read back with the resolved text.
    signals_[resolved.code == 0 ? resolved.value().text : text] = kept;
}

QStringList FakeDesignContext::armConnections(const QString &muxId, int arm)
{
    return arms.value(qMakePair(muxId, arm));
}

void FakeDesignContext::setArmConnections(const QString &muxId, int arm, const QStringList &connections)
{
    calls << QStringLiteral("arm %1 %2 = %3").arg(muxId).arg(arm).arg(connections.join(QLatin1Char('|')));
    // Empty entries stay in the list here, unlike in setSignalConnections.
    arms[qMakePair(muxId, arm)] = connections;
}

void FakeDesignContext::paramChanged()
{
    // Counting comes before the hook, so the hook already sees the new number. The hook is
    // optional, and calling an empty std::function would throw.
    ++changes;
    if (onParamChanged)
        onParamChanged();
}

void FakeDesignContext::addTarget(const QString &port, const QString &target, const QString &display, int guidance)
{
    targets[port].targets.insert(KvSignalTarget { target, display, guidance });
}

void FakeDesignContext::addPersonality(const QString &at, const QString &identifierName, const QString &displayText,
                                       const QString &onDevice)
{
    personalities.push_back(KvPersonalityRecord { KvFitChipLocation(at), onDevice, displayText, identifierName });
}

orvia::config_toolkit::parameters::KvParamEvaluator FakeEvaluator::callback()
{
    // The callback captures this, so the evaluator must outlive it. It logs a text before looking
    // it up, which puts failed questions into the record too, and an entry in errors takes
    // precedence over one in values.
    return [this](const QString &text, KvExprKind kind) {
        asked << text;
        const auto &types = KvExprEval::instance().types();
        if (errors.contains(text))
            return KvExprItem(types.errorType(), errors.value(text));
        if (!values.contains(text))
            return KvExprItem(types.errorType(), QStringLiteral("unknown ") + text);
        const QString value = values.value(text);
        switch (kind) {
        case KvExprKind::BOOL:
            return KvExprItem(types.boolType(), orvia::config_toolkit::stringToBool(value));
        case KvExprKind::FLOAT:
            return KvExprItem(types.floatType(), value.toDouble());
        default:
            return KvExprItem(types.stringType(), value);
        }
    };
}

QString expr(const char *name)
{
    return QStringLiteral("`${%1}`").arg(QString::fromUtf8(name));
}

} // namespace orvia::test
