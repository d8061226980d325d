#pragma once

#include "toolkit/design/KvHwBlockProfileHash.h"
#include "toolkit/design/KvLocationTreeItem.h"
#include "toolkit/devicedb/KvHwBlockProfile.h"

#include <QList>
#include <QRegularExpression>

#include <unordered_map>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::devicedb {
class KvLocationNode;
}

namespace orvia::config_toolkit::config_hw {

// The hardware locations of one device grouped by resource category: per category profile, the top-level items of
// its location trees. A location whose category differs from its parent's starts a tree of its own category.
class KvLocationCategories
{
public:
    // Each category profile with the expression that picks its locations, in the architecture view's order.
    using ResourcePatterns = std::vector<std::pair<devicedb::KvHwBlockProfile, QRegularExpression>>;
    using Trees = std::unordered_map<devicedb::KvHwBlockProfile, QList<KvLocationTreeItem>, KvHwBlockProfileHash>;

    // Rebuilds the trees from the chip's location tree; the root itself is never an item. A location that no
    // pattern matches goes to the category "Other".
    void categorizeLocations(const devicedb::KvLocationNode &root, const ResourcePatterns &patterns);

    // The top-level items of the category; empty for a category without locations.
    QList<KvLocationTreeItem> locations(const devicedb::KvHwBlockProfile &profile) const;
    const Trees &trees() const { return m_trees; }

private:
    QList<KvLocationTreeItem> categorizeLocationNodes(const devicedb::KvLocationNode &parent,
                                                      const devicedb::KvHwBlockProfile *parentCategory,
                                                      const ResourcePatterns &patterns);

    Trees m_trees;
};

} // namespace orvia::config_toolkit::config_hw
