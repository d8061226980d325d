#include "toolkit/design/KvSharedPinCheck.h"

#include "toolkit/design/KvDesignNetlist.h"
#include "toolkit/design/KvMuxArmRowName.h"
#include "toolkit/personalities/IKvPersonalityEvaluator.h"
#include "toolkit/personalities/KvPersonality.h"

#include <QHash>
#include <QMap>

namespace orvia::config_toolkit::validation {

namespace {

// The netlist's mux keys by the location of their personality, each location's in order.
QMap<QString, QStringList> muxKeysByLocation(const config_hw::KvDesignNetlist &netlist)
{
    QMap<QString, QStringList> keys;
    for (auto mux = netlist.muxesByKey().constBegin(); mux != netlist.muxesByKey().constEnd(); ++mux)
        keys[mux.key().section(QLatin1Char(':'), 0, 0)] << mux.key();
    for (QStringList &list : keys)
        list.sort();
    return keys;
}

} // namespace

std::vector<KvSharedPinCheck::Finding> KvSharedPinCheck::find(const config_hw::KvDesignNetlist &netlist,
                                                              personalities::IKvPersonalityEvaluator &evaluator)
{
    std::vector<Finding> findings;
    const QMap<QString, QStringList> keysByLocation = muxKeysByLocation(netlist);
    for (auto location = keysByLocation.constBegin(); location != keysByLocation.constEnd(); ++location) {
        if (personalities::KvPersonality *personality = evaluator.personalityById(location.key()))
            findAmongMuxes(netlist, *personality, location.key(), location.value(), findings);
    }
    return findings;
}

void KvSharedPinCheck::findAmongMuxes(const config_hw::KvDesignNetlist &netlist,
                                      personalities::KvPersonality &personality, const QString &location,
                                      const QStringList &muxKeys, std::vector<Finding> &findings)
{
    QHash<QString, Arm> firstOnPin;
    for (const QString &key : muxKeys) {
        const config_hw::KvDesignNetlist::MuxPtr mux = netlist.muxesByKey().value(key);
        if (!mux)
            continue;
        const QString muxId = key.section(QLatin1Char(':'), 1);
        for (const auto &[index, arm] : mux->arms) {
            if (!arm)
                continue;
            for (const fitter::fitlib::KvFitChipLocation &pin : arm->ports) {
                const auto first = firstOnPin.constFind(pin.text);
                if (first == firstOnPin.constEnd())
                    firstOnPin.insert(pin.text, { muxId, index });
                else
                    findings.push_back({ &personality, location, message(personality, *first, { muxId, index }, pin) });
            }
        }
    }
}

QString KvSharedPinCheck::message(personalities::KvPersonality &personality, const Arm &first, const Arm &second,
                                  const fitter::fitlib::KvFitChipLocation &pin)
{
    return tr("The rows '%1' and '%2' are both on the pin %3: one electrode is read as two rows, and each row needs "
              "a pin of its own.")
        .arg(KvMuxArmRowName::rowName(personality, first.muxId, first.arm),
             KvMuxArmRowName::rowName(personality, second.muxId, second.arm), KvMuxArmRowName::pinName({ pin }));
}

} // namespace orvia::config_toolkit::validation
