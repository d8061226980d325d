#pragma once

// Stand-in for the design manager's per-device netlist until the design manager lands: it holds the design file's
// netlist records of a device, with the allowed-resource pattern of each terminal, and answers what the router asks
// of it.

#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/projmgmt/KvDesignFileLockedRouteData.h"
#include "toolkit/projmgmt/KvDesignFileMuxArmData.h"
#include "toolkit/projmgmt/KvDesignFileMuxData.h"
#include "toolkit/projmgmt/KvDesignFileNetData.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::config_hw {

using fitter::fitlib::KvFitChipLocation;

// The netlist works on the design file's own records.
using projmgmt::KvDesignFileLockedRouteData;
using projmgmt::KvDesignFileMuxArmData;
using projmgmt::KvDesignFileMuxData;
using projmgmt::KvDesignFileNetData;

class KvDesignNetlist
{
public:
    using Locations = std::set<KvFitChipLocation>;

    void addNet(std::shared_ptr<KvDesignFileNetData> net) { m_nets.push_back(std::move(net)); }
    void addMux(std::shared_ptr<KvDesignFileMuxData> mux) { m_muxes.push_back(std::move(mux)); }
    void setAllowedPattern(const QString &terminal, const QString &pattern) { m_patterns.insert(terminal, pattern); }

    std::unordered_set<KvDesignFileNetData *> netRecords() const
    {
        std::unordered_set<KvDesignFileNetData *> records;
        for (const auto &net : m_nets)
            records.insert(net.get());
        return records;
    }

    std::unordered_set<KvDesignFileMuxData *> muxRecords() const
    {
        std::unordered_set<KvDesignFileMuxData *> records;
        for (const auto &mux : m_muxes)
            records.insert(mux.get());
        return records;
    }

    QString allowedPatternOf(const QString &terminal) const { return m_patterns.value(terminal); }

    // Every terminal on the same net or mux (arm) as the terminal, itself included; empty when it is on none.
    Locations getConnectedTerminals(const QString &terminal) const
    {
        Locations connected;
        const auto location = KvFitChipLocation::parse(terminal);
        if (location.isFailure())
            return connected;
        const KvFitChipLocation &t = location.value();
        for (const auto &net : m_nets) {
            if (net->ports.count(t))
                connected.insert(net->ports.begin(), net->ports.end());
        }
        for (const auto &mux : m_muxes) {
            const bool common = mux->commonLocations.count(t) != 0;
            for (const auto &[index, arm] : mux->arms) {
                if (common || arm->ports.count(t)) {
                    connected.insert(arm->ports.begin(), arm->ports.end());
                    connected.insert(mux->commonLocations.begin(), mux->commonLocations.end());
                }
            }
        }
        return connected;
    }

    // One net of the terminal and the locations, in place of the terminal's previous connections.
    void setConnections(const QString &terminal, const Locations &locations)
    {
        const auto location = KvFitChipLocation::parse(terminal);
        if (location.isFailure())
            return;
        const KvFitChipLocation &t = location.value();
        for (const auto &net : m_nets)
            net->ports.erase(t);
        m_nets.erase(std::remove_if(m_nets.begin(), m_nets.end(), [](const auto &net) { return net->ports.size() < 2; }),
                     m_nets.end());
        if (locations.empty())
            return;
        auto net = std::make_shared<KvDesignFileNetData>();
        net->ports = locations;
        net->ports.insert(t);
        m_nets.push_back(std::move(net));
    }

    // The connections of an arm of the mux keyed "<location>:<mux id>".
    const Locations &armConnections(const QString &key, int arm) const
    {
        static const Locations none;
        for (const auto &mux : m_muxes) {
            if (mux->name != key)
                continue;
            const auto found = mux->arms.find(arm);
            return found == mux->arms.end() ? none : found->second->ports;
        }
        return none;
    }

    void setArmConnections(const QString &key, int arm, const Locations &locations)
    {
        auto mux = std::find_if(m_muxes.begin(), m_muxes.end(), [&](const auto &m) { return m->name == key; });
        if (mux == m_muxes.end()) {
            auto created = std::make_shared<KvDesignFileMuxData>();
            created->name = key;
            mux = m_muxes.insert(m_muxes.end(), std::move(created));
        }
        auto &slot = (*mux)->arms[arm];
        if (!slot) {
            slot = std::make_shared<KvDesignFileMuxArmData>();
            slot->index = arm;
        }
        slot->ports = locations;
    }

    // The locked route of the net, or of the mux arm with one of its mux's common terminals, whose terminals are
    // exactly the given ones; null when none matches or it has no locked route.
    const KvDesignFileLockedRouteData *lockedRouteFor(const Locations &terminals) const
    {
        for (const auto &net : m_nets) {
            if (sameLocations(net->ports, terminals))
                return net->lockedRoute.get();
        }
        for (const auto &mux : m_muxes) {
            for (const auto &[index, arm] : mux->arms) {
                for (const KvFitChipLocation &common : mux->commonLocations) {
                    Locations armTerminals = arm->ports;
                    armTerminals.insert(common);
                    if (!sameLocations(armTerminals, terminals))
                        continue;
                    const auto route = mux->lockedRoutes.find({ common, index });
                    return route == mux->lockedRoutes.end() ? nullptr : route->second.get();
                }
            }
        }
        return nullptr;
    }

private:
    static bool sameLocations(const Locations &a, const Locations &b)
    {
        return a.size() == b.size()
            && std::equal(a.begin(), a.end(), b.begin(),
                          [](const auto &x, const auto &y) { return !(x < y) && !(y < x); });
    }

    std::vector<std::shared_ptr<KvDesignFileNetData>> m_nets;
    std::vector<std::shared_ptr<KvDesignFileMuxData>> m_muxes;
    QHash<QString, QString> m_patterns;
};

} // namespace orvia::config_toolkit::config_hw
