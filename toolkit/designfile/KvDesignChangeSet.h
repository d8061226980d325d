#pragma once

#include <QString>

#include <set>
#include <string>

namespace orvia::config_toolkit {

// What one change of a design device touched: the locations whose personality, enabled state or aliases changed
// and the parameters whose value was set. Device modifiers turn it into their signals.
struct KvDesignChangeSet
{
    std::set<QString> locations;
    std::set<QString> paramIds;
    // The device the change belongs to; empty only in a change set that names nothing.
    std::string deviceId;

    // Takes the union of both sets; the device id of this change set stays.
    void merge(const KvDesignChangeSet &other);
    bool namesNothing() const { return locations.empty() && paramIds.empty(); }
};

} // namespace orvia::config_toolkit
