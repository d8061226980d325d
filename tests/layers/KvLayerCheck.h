#pragma once

#include "tests/layers/KvLibrarySymbols.h"
#include "tests/layers/KvLinkGraph.h"

#include <QHash>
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
// Links follow the same layers, as the build's own graph has them (KvLinkGraph). Each layer folder's CMakeLists.txt
// makes its targets (add_library, add_executable, kv_add_subsystem): a target may link only targets of its own or
// lower layers, the targets of a layer together link a target of every lower layer whose headers the layer's
// sources include, and a library links itself every library of the tree whose symbols it needs. Only the libraries
// that a second list names, each with its reason, may reach Qt Widgets through their links, one line each:
//     <library> <why it reaches Qt Widgets>
// Every other library draws no window. The symbols each library needs (KvLibrarySymbols) are the proof: a library
// that reaches Qt Widgets where it may not is told with what it needs of each link on its way there, and a library
// that needs Qt Widgets must reach it.
class KvLayerCheck
{
public:
    // The name of Qt Widgets in the graph and in the symbols given to linkViolations.
    static const QString &qtWidgets();

    // The layer folders of the tree at root, lowest first (for example "shell", "toolkit/devicedb", "app").
    static QStringList layersOf(const QString &root);
    // The layer folder of each target that the layers' CMakeLists.txt files make.
    static QHash<QString, QString> layerOfTargets(const QString &root);
    // Every upward include of the tree's sources as "<file>:<line>: <header>", paths relative to root.
    static QStringList upwardIncludes(const QString &root);
    // What breaks the rule: each upward include the allow list does not name, each entry of the list without a
    // reason, and each entry whose include is gone (so that the list stays as short as the tree needs).
    static QStringList violations(const QString &root, const QString &allowListPath);
    // What breaks the rule of links, each as "<layer>/CMakeLists.txt: <what>" or "<list>:<line>: <what>". symbols
    // holds those of every library the layers make and of Qt Widgets (qtWidgets()); widgetListPath is the list of
    // the libraries that may reach Qt Widgets.
    static QStringList linkViolations(const QString &root, const KvLinkGraph &graph,
                                      const QHash<QString, KvLibrarySymbols> &symbols, const QString &widgetListPath);
};

} // namespace orvia::test
