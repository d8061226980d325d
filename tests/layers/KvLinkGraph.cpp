#include "tests/layers/KvLinkGraph.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>

namespace orvia::test {

namespace {

// A Qt module linked by its file ("/usr/lib/…/libQt5Widgets.so.5", "-lQt5Widgets", "Qt5Widgets") is the same link as
// its imported target ("Qt5::Widgets"): the check must see it whichever way a link list names it.
QString linkName(const QString &library)
{
    static const QRegularExpression qtFile(
        QStringLiteral(R"re(^(?:.*/)?(?:-l|lib)?Qt5(\w+?)(?:_debug)?(?:\.so(?:\.[0-9.]*)?|\.a)?$)re"));
    const auto m = qtFile.match(library);
    return m.hasMatch() ? QStringLiteral("Qt5::") + m.captured(1) : library;
}

// What a link list holds besides libraries: the empty items that a generator expression leaves where it names
// nothing for this build type, and the marks CMake sets around the links that another folder added
// ("::@(<folder>)" ... "::@").
bool isLibrary(const QString &item)
{
    return !item.isEmpty() && !item.startsWith(QLatin1String("::@"));
}

} // namespace

KvLinkGraph KvLinkGraph::fromLinkLists(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    const QJsonValue targets = document.object().value(QLatin1String("targets"));
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("the link lists cannot be read: %1 at offset %2")
                     .arg(parseError.errorString())
                     .arg(parseError.offset);
        return {};
    }
    if (!targets.isArray()) {
        *error = QStringLiteral("the link lists hold no list of targets");
        return {};
    }
    KvLinkGraph graph;
    for (const QJsonValue &value : targets.toArray()) {
        const QJsonObject target = value.toObject();
        const QString name = target.value(QLatin1String("name")).toString();
        if (name.isEmpty()) {
            *error = QStringLiteral("the link lists hold a target without a name");
            return {};
        }
        graph.addTarget(name, target.value(QLatin1String("type")).toString(),
                        target.value(QLatin1String("file")).toString());
        for (const QJsonValue &link : target.value(QLatin1String("links")).toArray()) {
            if (isLibrary(link.toString()))
                graph.addLink(name, link.toString());
        }
    }
    return graph;
}

void KvLinkGraph::addTarget(const QString &target, const QString &type, const QString &file)
{
    m_types.insert(target, type);
    if (!file.isEmpty())
        m_files.insert(target, file);
}

void KvLinkGraph::addLink(const QString &target, const QString &library)
{
    QStringList &links = m_links[target];
    const QString name = linkName(library);
    if (!links.contains(name))
        links << name;
}

bool KvLinkGraph::isStaticLibrary(const QString &target) const
{
    return m_types.value(target) == QLatin1String("STATIC_LIBRARY");
}

bool KvLinkGraph::isProgram(const QString &target) const
{
    return m_types.value(target) == QLatin1String("EXECUTABLE");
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
