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

// A row on a pin: the mux key, the arm's index and the pin, ordered so.
using RowOnPin = std::tuple<QString, int, KvFitChipLocation>;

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
                ofLocation.emplace(mux.key(), index, pin);
        }
    }
    for (const config_hw::KvDesignNetlist::TakenPin &taken : netlist.rowsOnTakenPins())
        rows[taken.muxKey.section(QLatin1Char(':'), 0, 0)].emplace(taken.muxKey, taken.arm, taken.pin);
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
        QHash<QString, Row> firstOnPin;
        for (const auto &[muxKey, arm, pin] : rows) {
            const Row row { muxKey.section(QLatin1Char(':'), 1), arm };
            const auto first = firstOnPin.constFind(pin.text);
            if (first == firstOnPin.constEnd())
                firstOnPin.insert(pin.text, row);
            else
                findings.push_back({ personality, location, message(*personality, *first, row, pin) });
        }
    }
    return findings;
}

QString KvSharedPinCheck::message(personalities::KvPersonality &personality, const Row &first, const Row &second,
                                  const KvFitChipLocation &pin)
{
    return tr("The rows '%1' and '%2' are both on the pin %3: one electrode is read as two rows, and each row needs "
              "a pin of its own.")
        .arg(KvMuxArmRowName::rowName(personality, first.muxId, first.arm),
             KvMuxArmRowName::rowName(personality, second.muxId, second.arm), KvMuxArmRowName::pinName({ pin }));
}

} // namespace orvia::config_toolkit::validation
