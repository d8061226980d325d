#pragma once

#include <QString>
#include <QStringList>

namespace orvia::test {

// The subsystem folders of a source tree form layers: the order in which the tree's CMakeLists.txt files add them,
// lowest first, a folder that adds its own subfolders (kv_add_present_subdirectories) giving one layer per
// subfolder. A source of a lower layer that includes a header of a higher layer is an upward include; the allow
// list names the few that are part of the design, one per line:
//     <including file> <included header> <why the lower subsystem uses the higher one's service>
// Blank lines and lines starting with '#' are comments.
class KvLayerCheck
{
public:
    // The layer folders of the tree at root, lowest first (for example "shell", "toolkit/devicedb", "app").
    static QStringList layersOf(const QString &root);
    // Every upward include of the tree's sources as "<file>:<line>: <header>", paths relative to root.
    static QStringList upwardIncludes(const QString &root);
    // What breaks the rule: each upward include the allow list does not name, each entry of the list without a
    // reason, and each entry whose include is gone (so that the list stays as short as the tree needs).
    static QStringList violations(const QString &root, const QString &allowListPath);
};

} // namespace orvia::test
