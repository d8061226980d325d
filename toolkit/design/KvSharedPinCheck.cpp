#include "toolkit/design/KvSharedPinCheck.h"

#include "toolkit/design/KvDesignNetlist.h"
#include "toolkit/design/KvMuxArmRowName.h"
#include "toolkit/personalities/IKvPersonalityEvaluator.h"
#include "toolkit/personalities/KvPersonality.h"

#include <QHash>

#include <map>
#include <set>
#include <tuple>

namespace orvia::config_toolkit::validation {

namespace {

using fitter::fitlib::KvFitChipLocation;

// A row on a pin: the mux key, the arm's index, the pin, and whether the arm is on it by a take (another arm took
// the pin from it), ordered so.
using RowOnPin = std::tuple<QString, int, KvFitChipLocation, bool>;

// The rows on pins of the netlist's muxes, by the location of their personality: every arm on each of its ports,
// and every arm still on a pin another arm took from it.
std::map<QString, std::set<RowOnPin>> rowsOnPinsByLocation(const config_hw::KvDesignNetlist &netlist)
{
    std::map<QString, std::set<RowOnPin>> rows;
    for (auto mux = netlist.muxesByKey().constBegin(); mux != netlist.muxesByKey().constEnd(); ++mux) {
        if (!mux.value())
            continue;
        std::set<RowOnPin> &ofLocation = rows[mux.key().section(QLatin1Char(':'), 0, 0)];
        for (const auto &[index, arm] : mux.value()->arms) {
            if (!arm)
                continue;
            for (const KvFitChipLocation &pin : arm->ports)
                ofLocation.emplace(mux.key(), index, pin, false);
        }
    }
    for (const config_hw::KvDesignNetlist::TakenPin &taken : netlist.rowsOnTakenPins())
        rows[taken.muxKey.section(QLatin1Char(':'), 0, 0)].emplace(taken.muxKey, taken.arm, taken.pin, true);
    return rows;
}

// Which arms of a personality's rows on pins are named by their own names rather than by the rows stored for their
// indices. The name stored for an index is one row's, whichever of the block's muxes holds its pin; an arm that
// took its pin from another arm while an arm of another mux at its index is on a pin too is not that row (a shield
// arm set onto a sensor's pin at a sensor row's index): the other arm is, and the taker is named as an arm. Nor is
// an arm that the netlist knows is not that row, though the row's own arm is on no pin now (a sensor row's arm
// emptied, then the shield's arm at its index set onto another row's pin).
class OwnArmNames
{
public:
    OwnArmNames(const std::set<RowOnPin> &rows, const config_hw::KvDesignNetlist &netlist)
        : m_netlist(netlist)
    {
        for (const auto &[muxKey, arm, pin, taken] : rows) {
            m_muxesOnPinsAt[arm].insert(muxKey);
            if (taken)
                m_takenPins.insert(pin.text);
        }
    }

    bool ownName(const QString &muxKey, int arm, const KvFitChipLocation &pin, bool taken) const
    {
        return (!taken && m_takenPins.count(pin.text) && m_muxesOnPinsAt.at(arm).size() > 1)
            || !m_netlist.isStoredRowsArm(muxKey, arm);
    }

private:
    const config_hw::KvDesignNetlist &m_netlist;
    std::map<int, std::set<QString>> m_muxesOnPinsAt;
    std::set<QString> m_takenPins;
};

} // namespace

bool KvSharedPinCheck::sameRow(const Row &a, const Row &b)
{
    return a.muxId == b.muxId && a.arm == b.arm;
}

std::vector<KvSharedPinCheck::Finding> KvSharedPinCheck::find(const config_hw::KvDesignNetlist &netlist,
                                                              personalities::IKvPersonalityEvaluator &evaluator)
{
    std::vector<Finding> findings;
    for (const auto &[location, rows] : rowsOnPinsByLocation(netlist)) {
        personalities::KvPersonality *personality = evaluator.personalityById(location);
        if (!personality)
            continue;
        // A row on the pin by a take is named with the arm that holds the pin, the one that took it.
        const OwnArmNames names(rows, netlist);
        const auto rowOf = [&names](const QString &muxKey, int arm, const KvFitChipLocation &pin, bool taken) {
            return Row { muxKey.section(QLatin1Char(':'), 1), arm, names.ownName(muxKey, arm, pin, taken) };
        };
        QHash<QString, Row> holderOnPin;
        for (const auto &[muxKey, arm, pin, taken] : rows) {
            if (!taken && !holderOnPin.contains(pin.text))
                holderOnPin.insert(pin.text, rowOf(muxKey, arm, pin, taken));
        }
        QHash<QString, Row> firstOnPin;
        for (const auto &[muxKey, arm, pin, taken] : rows) {
            const Row row = rowOf(muxKey, arm, pin, taken);
            const auto first = firstOnPin.constFind(pin.text);
            if (first == firstOnPin.constEnd()) {
                firstOnPin.insert(pin.text, row);
                continue;
            }
            const auto holder = holderOnPin.constFind(pin.text);
            if (!taken || holder == holderOnPin.constEnd()) {
                findings.push_back({ personality, location, message(*personality, *first, row, pin) });
                // The rows that hold the pin are two rows on it with or without the row whose pin they took, as the
                // design opened again has them: each later one is warned of with the first one too.
                if (!taken && holder != holderOnPin.constEnd() && !sameRow(*first, *holder) && !sameRow(row, *holder))
                    findings.push_back({ personality, location, message(*personality, *holder, row, pin) });
            } else if (std::tie(row.muxId, row.arm) < std::tie(holder->muxId, holder->arm))
                findings.push_back({ personality, location, message(*personality, row, *holder, pin) });
            else
                findings.push_back({ personality, location, message(*personality, *holder, row, pin) });
        }
    }
    return findings;
}

QString KvSharedPinCheck::message(personalities::KvPersonality &personality, const Row &first, const Row &second,
                                  const KvFitChipLocation &pin)
{
    const auto name = [&personality](const Row &row) {
        return row.ownName ? KvMuxArmRowName::armName(personality, row.muxId, row.arm)
                           : KvMuxArmRowName::rowName(personality, row.muxId, row.arm);
    };
    return tr("The rows '%1' and '%2' are both on the pin %3: one electrode is read as two rows, and each row needs "
              "a pin of its own.")
        .arg(name(first), name(second), KvMuxArmRowName::pinName({ pin }));
}

} // namespace orvia::config_toolkit::validation
