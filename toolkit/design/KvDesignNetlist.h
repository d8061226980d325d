#pragma once

// Stand-in for the design manager's per-device netlist until the design manager lands: it holds the netlist records
// of a device directly, with the allowed-resource pattern of each terminal, and answers what the router asks of it.

#include "toolkit/devicedb/KvFitChipLocation.h"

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

// The resources a route was locked to.
struct KvDesignFileLockedRouteData
{
    std::set<QString> otherResources;
    std::set<QString> switches;
};

struct KvDesignFileNetData
{
    std::set<KvFitChipLocation> ports;
    std::unique_ptr<KvDesignFileLockedRouteData> lockedRoute;
};

struct KvDesignFileMuxArmData
{
    int index = -1;
    std::set<KvFitChipLocation> ports;
    std::unique_ptr<KvDesignFileLockedRouteData> lockedRoute;
};

struct KvDesignFileMuxData
{
    QString name;
    std::set<KvFitChipLocation> commonLocations;
    std::map<int, std::shared_ptr<KvDesignFileMuxArmData>> arms;
    std::map<std::pair<KvFitChipLocation, int>, std::unique_ptr<KvDesignFileLockedRouteData>> lockedRoutes;
};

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
