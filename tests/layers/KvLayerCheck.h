#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace orvia::test {

// The subsystem folders of a source tree form layers: the order in which the tree's CMakeLists.txt files add them,
// lowest first, a folder that adds its own subfolders (kv_add_present_subdirectories) giving one layer per
// subfolder. A source of a lower layer that includes a header of a higher layer is an upward include; the allow
// list names the few that are part of the design, one per line:
//     <including file> <included header> <why the lower subsystem uses the higher one's service>
// Blank lines and lines starting with '#' are comments.
//
// Links follow the same layers. Each layer folder's CMakeLists.txt makes its targets (add_library, add_executable,
// kv_add_subsystem) and names what they link (target_link_libraries, kv_add_subsystem's LIBS): a target may link
// only targets of its own or lower layers, and the targets of a layer together link a target of every lower layer
// whose headers the layer's sources include, and Qt Widgets exactly when they include a Qt Widgets header.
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
    // What breaks the rule of links, each as "<layer>/CMakeLists.txt: <what>". widgetHeaders are the names of the
    // Qt Widgets headers ("QWidget", "QMessageBox", ...), as included with or without the "QtWidgets/" folder.
    static QStringList linkViolations(const QString &root, const QSet<QString> &widgetHeaders);
};

} // namespace orvia::test
