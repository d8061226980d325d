/*
 * Pairs a hash map for lookup by value with a list that keeps the order; both change together, so
 * they hold the same values.
 */
#include "toolkit/personalities/KvParamChoices.h"

namespace orvia::config_toolkit::parameters {

KvParamChoices::KvParamChoices()
    : m_entries(8)
{
    m_entries.max_load_factor(1.0f);
}

bool KvParamChoices::insert(const KvParamChoiceEntry &entry)
{
    // The order is extended only when the map took the entry, so no value is listed twice.
    if (!m_entries.emplace(entry.value, entry).second)
        return false;
    m_order.append(entry.value);
    return true;
}

void KvParamChoices::replace(const KvParamChoiceEntry &entry)
{
    const auto found = m_entries.find(entry.value);
    if (found == m_entries.end())
        insert(entry);
    else
        found->second = entry;
}

void KvParamChoices::clear()
{
    m_entries.clear();
    m_order.clear();
}

// The pointer stays valid while entries are added, but not after clear().
const KvParamChoiceEntry *KvParamChoices::find(const QString &value) const
{
    const auto found = m_entries.find(value);
    return found == m_entries.end() ? nullptr : &found->second;
}

std::vector<KvParamChoiceEntry> KvParamChoices::entries() const
{
    std::vector<KvParamChoiceEntry> result;
    result.reserve(m_order.size());
    for (const QString &value : m_order)
        result.push_back(m_entries.at(value));
    return result;
}

} // namespace orvia::config_toolkit::parameters
