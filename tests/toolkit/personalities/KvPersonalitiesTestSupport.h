#pragma once

#include "toolkit/personalities/IKvPersonalityDesignContext.h"
#include "toolkit/personalities/KvParamEvaluator.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QStringList>

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <vector>

// Texts print as text in assertion messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace orvia::test {

using orvia::config_toolkit::KvError;
using orvia::config_toolkit::KvResultOrError;
using orvia::config_toolkit::config_hw::KvPersonalityRecord;
using orvia::config_toolkit::devicedb::KvSignalTarget;
using orvia::config_toolkit::devicedb::KvSignalTargets;
using orvia::config_toolkit::fitter::fitlib::KvFitChipLocation;

// A design as a parameter sees it: display names, aliases, placed personalities, target sets per port and the
// connections of signals and arms. Records every question and change in calls.
class FakeDesignContext : public orvia::config_toolkit::personalities::IKvPersonalityDesignContext
{
public:
    QString locationId() override { return location; }
    QString locationDisplayName(const QString &text) override;
    QString locationDisplayPath(const QString &text) override;
    QStringList locationAliases(const KvFitChipLocation &at) override;
    QString deviceId() override { return device; }
    QString instanceNameAt(const QString &text) override;
    bool hasPersonalityAt(const QString &text) override;
    std::vector<KvPersonalityRecord> findPersonalities(const QString &pattern) override;
    KvResultOrError<KvPersonalityRecord> getPersonalityByName(const QString &name) override;
    // The port below the personality's location.
    KvResultOrError<KvFitChipLocation> resolveLocation(const QString &text) override;
    const KvSignalTargets &deviceResource(const QString &port, const QString &allowedIp) override;
    QStringList signalConnections(const QString &text) override;
    void setSignalConnections(const QString &text, const QStringList &connections) override;
    QStringList armConnections(const QString &muxId, int arm) override;
    void setArmConnections(const QString &muxId, int arm, const QStringList &connections) override;
    void paramChanged() override;

    // Adds a target of the port: (location, display text, guidance).
    void addTarget(const QString &port, const QString &target, const QString &display, int guidance = 0);
    void addPersonality(const QString &at, const QString &identifierName, const QString &displayText,
                        const QString &onDevice = QStringLiteral("dev"));

    QString location = QStringLiteral("blk[0]");
    QString device = QStringLiteral("dev");
    QHash<QString, QString> displayNames;
    QHash<QString, QStringList> aliases;
    std::map<QString, KvSignalTargets> targets;
    QHash<QString, QStringList> signals_;
    QMap<QPair<QString, int>, QStringList> arms;
    std::vector<KvPersonalityRecord> personalities;
    QStringList calls;
    int changes = 0;
    std::function<void()> onParamChanged;
};

// Evaluates texts by table: each known text gives its value converted to the wanted kind; a text listed in
// errors gives an ERROR item with that message; any other text gives the ERROR "unknown <text>". Records the
// texts in the order asked.
struct FakeEvaluator
{
    orvia::config_toolkit::parameters::KvParamEvaluator callback();

    QHash<QString, QString> values;
    QHash<QString, QString> errors;
    QStringList asked;
};

// "`${<name>}`", an expression text.
QString expr(const char *name);

} // namespace orvia::test
