/*
 * Sorts a device's location tree into one forest per category by a depth-first walk. Each location
 * takes the profile of the first pattern that matches its text. An item either nests under its
 * parent or becomes a top-level tree in the shared map, which each new categorization clears
 * first.
 */
#include "toolkit/design/KvLocationCategories.h"

#include "toolkit/devicedb/KvLocationNode.h"
#include "base/KvSimplePattern.h"

namespace orvia::config_toolkit::config_hw {

using devicedb::KvHwBlockProfile;
using devicedb::KvLocationNode;

namespace {

KvHwBlockProfile categoryOf(const QString &location, const KvLocationCategories::ResourcePatterns &patterns)
{
    // Order decides here: when two patterns match the same text, the earlier pair wins.
    for (const auto &[profile, pattern] : patterns) {
        if (patternMatches(pattern, location))
            return profile;
    }
    return KvHwBlockProfile::defaultProfile();
}

} // namespace

void KvLocationCategories::categorizeLocations(const KvLocationNode &root, const ResourcePatterns &patterns)
{
    m_trees.clear();
    // With no parent category, each child of the root is filed as a top-level item, so the
    // returned list is empty and can be dropped.
    categorizeLocationNodes(root, nullptr, patterns);
}

QList<KvLocationTreeItem> KvLocationCategories::locations(const KvHwBlockProfile &profile) const
{
    const auto found = m_trees.find(profile);
    return found == m_trees.end() ? QList<KvLocationTreeItem>() : found->second;
}

// Children are walked before their own item is filed, so a tree found below a node of the same category is listed
// before that node's tree.
QList<KvLocationTreeItem> KvLocationCategories::categorizeLocationNodes(const KvLocationNode &parent,
                                                                        const KvHwBlockProfile *parentCategory,
                                                                        const ResourcePatterns &patterns)
{
    QList<KvLocationTreeItem> sameCategory;
    for (const auto &child : parent.children) {
        const QString text = child->location.text;
        const KvHwBlockProfile category = categoryOf(text, patterns);
        KvLocationTreeItem item { text, child->displayName, child->displayPath,
                                  categorizeLocationNodes(*child, &category, patterns) };
        // For A in X, its child B in Y and B's child C in X, C is not nested under A: X lists C,
        // then A, and Y lists B.
        if (parentCategory && *parentCategory == category)
            sameCategory.append(std::move(item));
        else
            m_trees[category].append(std::move(item));
    }
    return sameCategory;
}

} // namespace orvia::config_toolkit::config_hw
