#pragma once

#include "toolkit/expressions/KvExprItem.h"
#include "toolkit/expressions/KvExprValue.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace orvia::config_toolkit::expressions {

// The arguments of one function call as values, for the contexts asked in turn. Their items are made once, when
// the first context that wants items asks for them. Refers to the values, which must outlive it.
class KvExprArguments
{
public:
    KvExprArguments(const KvExprValue *values, std::size_t count)
        : m_values(values)
        , m_count(count)
    {
    }
    KvExprArguments(const KvExprArguments &) = delete;
    KvExprArguments &operator=(const KvExprArguments &) = delete;

    std::size_t size() const { return m_count; }
    const KvExprValue &operator[](std::size_t index) const { return m_values[index]; }
    // The arguments as items, in order.
    const std::vector<KvExprItem> &items() const;

private:
    const KvExprValue *m_values;
    std::size_t m_count;
    mutable std::optional<std::vector<KvExprItem>> m_items;
};

} // namespace orvia::config_toolkit::expressions
