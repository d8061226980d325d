/*
 * Keeps a shape's looks by state name in a small list that is searched from the front, for writing
 * and reading alike.
 */
#include "toolkit/schematic/KvShape.h"

#include "toolkit/schematic/KvSchematicStyles.h"

#include <utility>

namespace orvia::config_toolkit::schematic {

KvShape::KvShape(std::string id, std::string tooltip, double zOrder, std::string tags)
    : id(std::move(id))
    , tooltip(std::move(tooltip))
    , zOrder(zOrder)
    , tags(std::move(tags))
{
}

KvShape::~KvShape() = default;

void KvShape::setStyleSet(const std::string &state, const KvShapeStyleSet &set)
{
    setStyleSet(state, std::make_shared<const KvShapeStyleSet>(set));
}

void KvShape::setStyleSet(const std::string &state, std::shared_ptr<const KvShapeStyleSet> set)
{
    // The aliasing constructor with an empty owner points at the static empty set without a
    // reference count, so releasing it deletes nothing. It also keeps the pointers stored here
    // non-null, which styleSet relies on when it dereferences them.
    if (!set)
        set = std::shared_ptr<const KvShapeStyleSet>(std::shared_ptr<void>(), &emptyStyleSet());
    for (KvStateStyleSet &entry : stateStyles) {
        if (entry.state == state) {
            entry.set = std::move(set);
            return;
        }
    }
    stateStyles.push_back(KvStateStyleSet { state, std::move(set) });
}

const KvShapeStyleSet &KvShape::styleSet(const std::string &state) const
{
    for (const KvStateStyleSet &entry : stateStyles) {
        if (entry.state == state)
            return *entry.set;
    }
    return emptyStyleSet();
}

std::shared_ptr<const KvShapeStyleSet> KvShape::sharedStyleSet(const std::string &state) const
{
    for (const KvStateStyleSet &entry : stateStyles) {
        if (entry.state == state)
            return entry.set;
    }
    // Null means the state was not set; a state set with null returns the empty set's address
    // instead.
    return nullptr;
}

} // namespace orvia::config_toolkit::schematic
