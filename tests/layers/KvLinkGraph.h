#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace orvia::test {

// The targets of a build and what each links, as CMake draws them (cmake --graphviz): a node for every target,
// imported libraries such as Qt5::Widgets included, and an edge from each target to each library of its link list,
// whether it links it publicly, privately or for its users only.
class KvLinkGraph
{
public:
    // Reads the graph as CMake writes it; lines that are no node or edge of a target (the legend) are skipped.
    static KvLinkGraph fromDot(const QString &text);

    bool contains(const QString &target) const { return m_shapes.contains(target); }
    bool isStaticLibrary(const QString &target) const;
    // What the target names in its link list, in CMake's order.
    QStringList linksOf(const QString &target) const { return m_links.value(target); }
    // Whether the target reaches the other through links, the links of the libraries it links and so on. A program
    // (a target of the code generators, such as Qt's moc) is something the build runs, never a link.
    bool reaches(const QString &from, const QString &to) const;

private:
    bool isProgram(const QString &target) const;

    // Each target's shape, which is how CMake tells its kind.
    QHash<QString, QString> m_shapes;
    QHash<QString, QStringList> m_links;
};

} // namespace orvia::test
