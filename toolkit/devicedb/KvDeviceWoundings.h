#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

namespace orvia::config_toolkit::devicedb {

class KvDcDevice;

// A device's unavailable resources: per resource key (a full location text, or a type path standing for every
// instance of a kind), tests that tell whether a location is wounded.
class KvDeviceWoundings
{
public:
    using Location = fitter::fitlib::KvFitChipLocation;
    using Predicate = std::function<bool(const Location &)>;

    // The device's woundings; a package that cannot be built is dropped quietly here, while
    // KvDcDevice::collectWoundings on an empty table returns it for callers that report it.
    explicit KvDeviceWoundings(const KvDcDevice &device);
    KvDeviceWoundings() = default;

    // The tests under the location's full text, or, when it has none, under its type path; wounded when one holds.
    bool isWounded(const Location &location) const;
    // The key's tests, created empty when absent.
    std::vector<Predicate> &entry(const QString &key);

    static Predicate always();
    // Whether the number list of the value holds the rule's index, whatever the location.
    static Predicate valueListsIndex(int index, const QString &value);
    // Whether the number list of the value holds the location's last index.
    static Predicate valueListsLocation(const QString &value);

private:
    QHash<QString, std::vector<Predicate>> m_entries;
};

} // namespace orvia::config_toolkit::devicedb
