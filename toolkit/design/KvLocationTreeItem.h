#pragma once

#include <QList>
#include <QString>

namespace orvia::config_toolkit::config_hw {

// One location of a resource category's tree: the location text, how the user sees it, and the locations below it
// that belong to the same category, in the chip's child order.
struct KvLocationTreeItem
{
    QString id;
    QString displayName;
    QString displayPath;
    QList<KvLocationTreeItem> children;

    bool operator==(const KvLocationTreeItem &other) const
    {
        return id == other.id && displayName == other.displayName && displayPath == other.displayPath
            && children == other.children;
    }
    bool operator!=(const KvLocationTreeItem &other) const { return !(*this == other); }
};

} // namespace orvia::config_toolkit::config_hw
