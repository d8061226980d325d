#pragma once

#include "plexa/ui/KvTreeNode.h"

#include <QString>

namespace orvia::plexa::common {

class KvProperty;

// One row of the property tree: a heading (a group's title property) or a property; the root has no item.
struct KvPropertyNode : KvTreeNode<KvPropertyNode>
{
    KvProperty *item = nullptr;

    // The first child whose item has exactly this id, or null.
    KvPropertyNode *findChild(const QString &id) const;
};

} // namespace orvia::plexa::common
