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

} // namespace

std::vector<KvSharedPinCheck::Finding> KvSharedPinCheck::find(const config_hw::KvDesignNetlist &netlist,
                                                              personalities::IKvPersonalityEvaluator &evaluator)
{
    std::vector<Finding> findings;
    for (const auto &[location, rows] : rowsOnPinsByLocation(netlist)) {
        personalities::KvPersonality *personality = evaluator.personalityById(location);
        if (!personality)
            continue;
        // A row on the pin by a take is named with the arm that holds the pin, the one that took it.
        QHash<QString, Row> holderOnPin;
        for (const auto &[muxKey, arm, pin, taken] : rows) {
            if (!taken && !holderOnPin.contains(pin.text))
                holderOnPin.insert(pin.text, Row { muxKey.section(QLatin1Char(':'), 1), arm, taken });
        }
        QHash<QString, Row> firstOnPin;
        for (const auto &[muxKey, arm, pin, taken] : rows) {
            const Row row { muxKey.section(QLatin1Char(':'), 1), arm, taken };
            const auto first = firstOnPin.constFind(pin.text);
            if (first == firstOnPin.constEnd()) {
                firstOnPin.insert(pin.text, row);
                continue;
            }
            const auto holder = holderOnPin.constFind(pin.text);
            if (!taken || holder == holderOnPin.constEnd())
                findings.push_back({ personality, location, message(*personality, *first, row, pin) });
            else if (std::tie(row.muxId, row.arm) < std::tie(holder->muxId, holder->arm))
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
    QString firstName = KvMuxArmRowName::rowName(personality, first.muxId, first.arm);
    QString secondName = KvMuxArmRowName::rowName(personality, second.muxId, second.arm);
    // Arms of one index on two muxes share the row name stored for the index, but only one of them is that row: the
    // one a take left on the pin is the row the user knows, and the arm that took the pin is named as an arm.
    if (firstName == secondName) {
        if (first.taken)
            secondName = KvMuxArmRowName::armName(personality, second.muxId, second.arm);
        else
            firstName = KvMuxArmRowName::armName(personality, first.muxId, first.arm);
    }
    return tr("The rows '%1' and '%2' are both on the pin %3: one electrode is read as two rows, and each row needs "
              "a pin of its own.")
        .arg(firstName, secondName, KvMuxArmRowName::pinName({ pin }));
}

} // namespace orvia::config_toolkit::validation
