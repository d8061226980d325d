/*
 * Looks up a row's direct child by property id with a linear scan, skipping children without an
 * item.
 */
#include "plexa/ui/KvPropertyNode.h"

#include "plexa/model/KvProperty.h"

namespace orvia::plexa::common {

KvPropertyNode *KvPropertyNode::findChild(const QString &id) const
{
    for (const auto &child : children) {
        if (child->item && child->item->id() == id)
            return child.get();
    }
    return nullptr;
}

} // namespace orvia::plexa::common
