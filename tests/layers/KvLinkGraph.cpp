#include "tests/layers/KvLinkGraph.h"

#include <QRegularExpression>
#include <QSet>

namespace orvia::test {

namespace {

// A Qt module linked by its file ("/usr/lib/…/libQt5Widgets.so.5", "-lQt5Widgets", "Qt5Widgets") is the same link as
// its imported target ("Qt5::Widgets"): the check must see it whichever way a link list names it.
QString linkName(const QString &label)
{
    static const QRegularExpression qtFile(
        QStringLiteral(R"re(^(?:.*/)?(?:-l|lib)?Qt5(\w+?)(?:_debug)?(?:\.so(?:\.[0-9.]*)?|\.a)?$)re"));
    const auto m = qtFile.match(label);
    return m.hasMatch() ? QStringLiteral("Qt5::") + m.captured(1) : label;
}

} // namespace

KvLinkGraph KvLinkGraph::fromDot(const QString &text)
{
    // "node3" [ label = "Qt5::Widgets", shape = doubleoctagon ];
    static const QRegularExpression node(QStringLiteral(R"re(^\s*"(\w+)" \[ label = "([^"]*)", shape = (\w+))re"));
    // "node14" -> "node3" [ style = dotted ] // kv_shell -> Qt5::Widgets
    static const QRegularExpression edge(QStringLiteral(R"re(^\s*"(\w+)" -> "(\w+)")re"));
    KvLinkGraph graph;
    QHash<QString, QString> names;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (const auto m = node.match(line); m.hasMatch()) {
            const QString name = linkName(m.captured(2));
            names.insert(m.captured(1), name);
            // The imported target's shape wins over its file's, which CMake draws as a library it does not know.
            if (!graph.m_shapes.contains(name) || name == m.captured(2))
                graph.m_shapes.insert(name, m.captured(3));
        }
    }
    for (const QString &line : lines) {
        if (const auto m = edge.match(line); m.hasMatch() && names.contains(m.captured(1)))
            graph.m_links[names.value(m.captured(1))] << names.value(m.captured(2));
    }
    return graph;
}

bool KvLinkGraph::isStaticLibrary(const QString &target) const
{
    return m_shapes.value(target) == QLatin1String("octagon");
}

bool KvLinkGraph::isProgram(const QString &target) const
{
    const QString shape = m_shapes.value(target);
    return shape == QLatin1String("egg") || shape == QLatin1String("box");
}

bool KvLinkGraph::reaches(const QString &from, const QString &to) const
{
    QSet<QString> seen { from };
    QStringList pending { from };
    while (!pending.isEmpty()) {
        for (const QString &link : m_links.value(pending.takeLast())) {
            if (isProgram(link) || seen.contains(link))
                continue;
            if (link == to)
                return true;
            seen.insert(link);
            pending << link;
        }
    }
    return false;
}

} // namespace orvia::test
