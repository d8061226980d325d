/*
 * Turns a call's argument values into items on first request and stores them; the returned
 * reference lives as long as this object.
 */
#include "toolkit/expressions/KvExprArguments.h"

namespace orvia::config_toolkit::expressions {

const std::vector<KvExprItem> &KvExprArguments::items() const
{
    if (!m_items) {
        // Built in a local first, so a throw midway leaves m_items unset.
        std::vector<KvExprItem> items;
        items.reserve(m_count);
        for (std::size_t i = 0; i < m_count; ++i)
            items.push_back(m_values[i].toItem());
        m_items = std::move(items);
    }
    return *m_items;
}

} // namespace orvia::config_toolkit::expressions
