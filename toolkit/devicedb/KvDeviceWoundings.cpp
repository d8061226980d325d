/*
 * Answers whether a chip location is unavailable, using tests stored under text keys; a table
 * constructed from a device is filled by that device. The tests hold their own copies of the index
 * and value given to them, and parse the number list each time they run.
 */
#include "toolkit/devicedb/KvDeviceWoundings.h"

#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvLayoutValues.h"

#include <algorithm>

namespace orvia::config_toolkit::devicedb {

namespace {

bool listHolds(const QString &value, int number)
{
    const std::vector<int> numbers = parseNumberList(value);
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

} // namespace

KvDeviceWoundings::KvDeviceWoundings(const KvDcDevice &device)
{
    device.collectWoundings(*this);
}

bool KvDeviceWoundings::isWounded(const Location &location) const
{
    auto found = m_entries.constFind(location.text);
    // The type path counts only when the full text has no key at all: an empty list under
    // "A[0].B[3]" still hides the tests under "A.B".
    if (found == m_entries.constEnd())
        found = m_entries.constFind(location.typePath());
    if (found == m_entries.constEnd())
        return false;
    return std::any_of(found->begin(), found->end(), [&](const Predicate &test) { return test(location); });
}

std::vector<KvDeviceWoundings::Predicate> &KvDeviceWoundings::entry(const QString &key)
{
    return m_entries[key];
}

KvDeviceWoundings::Predicate KvDeviceWoundings::always()
{
    return [](const Location &) { return true; };
}

KvDeviceWoundings::Predicate KvDeviceWoundings::valueListsIndex(int index, const QString &value)
{
    return [index, value](const Location &) { return listHolds(value, index); };
}

KvDeviceWoundings::Predicate KvDeviceWoundings::valueListsLocation(const QString &value)
{
    return [value](const Location &location) {
        // A location without segments has no last index, and back() needs one.
        return !location.indices.empty() && listHolds(value, location.indices.back());
    };
}

} // namespace orvia::config_toolkit::devicedb
