#pragma once

#include "toolkit/expressions/IKvExprContext.h"
#include "toolkit/expressions/KvExprName.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace orvia::config_toolkit::config_hw::eval {

// The fixed names a context answers, interned once, so that a context tells a name it does not know by comparing
// pointers: no text is read and no argument item is made for the many calls that pass it by along a chain.
class KvExprContextNames
{
public:
    explicit KvExprContextNames(const QStringList &texts);

    bool contains(const expressions::KvExprName &name) const;
    // The context's answer by items for a name of the set; none, without making any item, for another name.
    std::optional<expressions::KvExprValue> callIfKnown(expressions::IKvExprContext &context,
                                                        const expressions::KvExprTypeMgr &types,
                                                        const expressions::KvExprName &name,
                                                        const expressions::KvExprArguments &arguments) const;

private:
    std::vector<expressions::KvExprName> m_names;
};

} // namespace orvia::config_toolkit::config_hw::eval
