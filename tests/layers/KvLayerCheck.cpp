#include "tests/layers/KvLayerCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace orvia::test {

namespace {

QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// The folders a CMakeLists.txt adds, in order: add_subdirectory() at the start of a line (conditional ones, such
// as the tests, are indented) and every folder of kv_add_present_subdirectories().
QStringList addedFolders(const QString &cmakeLists, bool *addsSubsystems)
{
    static const QRegularExpression added(QStringLiteral(R"(^add_subdirectory\((\w+)\))"));
    static const QRegularExpression present(QStringLiteral(R"(^\s*kv_add_present_subdirectories\(([^)]*)\))"));
    QStringList folders;
    *addsSubsystems = false;
    for (const QString &line : fileLines(cmakeLists)) {
        if (const auto m = added.match(line); m.hasMatch()) {
            folders << m.captured(1);
        } else if (const auto p = present.match(line); p.hasMatch()) {
            *addsSubsystems = true;
            folders << p.captured(1).split(QRegularExpression(QStringLiteral(R"(\s+)")), Qt::SkipEmptyParts);
        }
    }
    return folders;
}

// The layer a repository path belongs to: the longest layer folder that contains it; empty for none.
QString layerOfPath(const QString &path, const QStringList &layers)
{
    QString best;
    for (const QString &layer : layers) {
        if (path.startsWith(layer + QLatin1Char('/')) && layer.size() > best.size())
            best = layer;
    }
    return best;
}

// Every source and header of the layer (its subfolders included, unless they belong to a layer of their own),
// relative to root.
QStringList layerFiles(const QString &root, const QString &layer, const QStringList &layers)
{
    const QDir rootDir(root);
    QStringList files;
    QDirIterator it(root + QLatin1Char('/') + layer, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = rootDir.relativeFilePath(it.next());
        if (layerOfPath(file, layers) == layer)
            files << file;
    }
    files.sort();
    return files;
}

// The targets a layer's CMakeLists.txt makes and the names they link, in order of appearance.
struct LayerTargets
{
    QStringList targets;
    QStringList links;
};

LayerTargets layerTargets(const QString &cmakeLists)
{
    static const QRegularExpression made(
        QStringLiteral(R"((?:^|\n)\s*(?:add_library|add_executable|kv_add_subsystem)\(\s*([\w-]+))"));
    static const QRegularExpression linked(
        QStringLiteral(R"((?:^|\n)\s*(target_link_libraries|kv_add_subsystem)\(\s*[\w-]+([^)]*)\))"));
    static const QRegularExpression space(QStringLiteral(R"(\s+)"));
    static const QStringList keywords {QStringLiteral("PUBLIC"), QStringLiteral("PRIVATE"),
                                       QStringLiteral("INTERFACE")};
    QFile file(cmakeLists);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    text.remove(QRegularExpression(QStringLiteral("#[^\n]*")));
    LayerTargets result;
    for (auto it = made.globalMatch(text); it.hasNext();)
        result.targets << it.next().captured(1);
    for (auto it = linked.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        QStringList words = m.captured(2).split(space, Qt::SkipEmptyParts);
        if (m.captured(1) == QLatin1String("kv_add_subsystem"))
            words = words.mid(words.indexOf(QStringLiteral("LIBS")) + 1);
        for (const QString &word : words) {
            if (!keywords.contains(word))
                result.links << word;
        }
    }
    return result;
}

struct AllowEntry
{
    QString file;
    QString header;
    QString reason;
    int line = 0;
};

QList<AllowEntry> readAllowList(const QString &path)
{
    QList<AllowEntry> entries;
    const QStringList lines = fileLines(path);
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = line.split(QRegularExpression(QStringLiteral(R"(\s+)")), Qt::SkipEmptyParts);
        AllowEntry entry;
        entry.file = words.value(0);
        entry.header = words.value(1);
        entry.reason = words.mid(2).join(QLatin1Char(' '));
        entry.line = i + 1;
        entries << entry;
    }
    return entries;
}

} // namespace

QStringList KvLayerCheck::layersOf(const QString &root)
{
    QStringList layers;
    bool addsSubsystems = false;
    for (const QString &top : addedFolders(root + QStringLiteral("/CMakeLists.txt"), &addsSubsystems)) {
        const QStringList below = addedFolders(root + QLatin1Char('/') + top + QStringLiteral("/CMakeLists.txt"),
                                               &addsSubsystems);
        if (!addsSubsystems) {
            layers << top;
            continue;
        }
        for (const QString &folder : below)
            layers << top + QLatin1Char('/') + folder;
    }
    return layers;
}

QStringList KvLayerCheck::upwardIncludes(const QString &root)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"));
    const QStringList layers = layersOf(root);
    QStringList found;
    for (int rank = 0; rank < layers.size(); ++rank) {
        for (const QString &file : layerFiles(root, layers.at(rank), layers)) {
            const QStringList lines = fileLines(root + QLatin1Char('/') + file);
            for (int i = 0; i < lines.size(); ++i) {
                const auto m = include.match(lines.at(i));
                if (!m.hasMatch())
                    continue;
                const QString header = m.captured(1);
                if (layers.indexOf(layerOfPath(header, layers)) > rank)
                    found << QStringLiteral("%1:%2: %3").arg(file).arg(i + 1).arg(header);
            }
        }
    }
    return found;
}

QStringList KvLayerCheck::violations(const QString &root, const QString &allowListPath)
{
    const QList<AllowEntry> entries = readAllowList(allowListPath);
    QSet<QString> allowed;
    QStringList problems;
    for (const AllowEntry &entry : entries) {
        if (entry.reason.isEmpty())
            problems << QStringLiteral("%1:%2: an allowed upward include needs its reason").arg(allowListPath).arg(entry.line);
        allowed.insert(entry.file + QLatin1Char(' ') + entry.header);
    }
    QSet<QString> used;
    for (const QString &upward : upwardIncludes(root)) {
        const QString file = upward.section(QLatin1Char(':'), 0, 0);
        const QString header = upward.section(QStringLiteral(": "), 1);
        const QString key = file + QLatin1Char(' ') + header;
        if (allowed.contains(key))
            used.insert(key);
        else
            problems << upward + QStringLiteral(" includes a higher layer's header");
    }
    for (const AllowEntry &entry : entries) {
        if (!used.contains(entry.file + QLatin1Char(' ') + entry.header))
            problems << QStringLiteral("%1:%2: %3 no longer includes %4; drop the entry")
                            .arg(allowListPath).arg(entry.line).arg(entry.file, entry.header);
    }
    return problems;
}

QStringList KvLayerCheck::linkViolations(const QString &root, const QSet<QString> &widgetHeaders)
{
    static const QRegularExpression quoted(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"));
    static const QRegularExpression angled(QStringLiteral(R"(^\s*#\s*include\s+<(?:QtWidgets/)?(\w+)>)"));
    static const QString widgets = QStringLiteral("Qt5::Widgets");
    const QStringList layers = layersOf(root);
    QHash<QString, int> rankOfTarget;
    QList<LayerTargets> targets;
    for (int rank = 0; rank < layers.size(); ++rank) {
        targets << layerTargets(root + QLatin1Char('/') + layers.at(rank) + QStringLiteral("/CMakeLists.txt"));
        for (const QString &target : targets.last().targets)
            rankOfTarget.insert(target, rank);
    }

    QStringList problems;
    for (int rank = 0; rank < layers.size(); ++rank) {
        const QString where = layers.at(rank) + QStringLiteral("/CMakeLists.txt: ");
        QSet<int> linkedRanks;
        for (const QString &link : targets.at(rank).links) {
            const int linkedRank = rankOfTarget.value(link, -1);
            if (linkedRank > rank)
                problems << where + QStringLiteral("links %1 of the higher layer %2").arg(link, layers.at(linkedRank));
            linkedRanks.insert(linkedRank);
        }
        // The first include of each lower layer, and of a Qt Widgets header.
        QMap<int, QString> includedRanks;
        QString widgetInclude;
        for (const QString &file : layerFiles(root, layers.at(rank), layers)) {
            const QStringList lines = fileLines(root + QLatin1Char('/') + file);
            for (int i = 0; i < lines.size(); ++i) {
                const QString at = QStringLiteral("%1:%2").arg(file).arg(i + 1);
                if (const auto m = quoted.match(lines.at(i)); m.hasMatch()) {
                    const int included = layers.indexOf(layerOfPath(m.captured(1), layers));
                    if (included >= 0 && included < rank && !includedRanks.contains(included))
                        includedRanks.insert(included, at + QStringLiteral(" includes ") + m.captured(1));
                } else if (const auto w = angled.match(lines.at(i)); w.hasMatch() && widgetInclude.isEmpty()) {
                    if (widgetHeaders.contains(w.captured(1)))
                        widgetInclude = at + QStringLiteral(" includes <") + w.captured(1) + QLatin1Char('>');
                }
            }
        }
        for (auto it = includedRanks.cbegin(); it != includedRanks.cend(); ++it) {
            if (!targets.at(rank).targets.isEmpty() && !targets.at(it.key()).targets.isEmpty()
                && !linkedRanks.contains(it.key()))
                problems << where
                                + QStringLiteral("links no library of %1, yet %2").arg(layers.at(it.key()), it.value());
        }
        const bool linksWidgets = targets.at(rank).links.contains(widgets);
        if (linksWidgets && widgetInclude.isEmpty())
            problems << where + QStringLiteral("links Qt Widgets, yet includes no Qt Widgets header");
        if (!linksWidgets && !widgetInclude.isEmpty() && !targets.at(rank).targets.isEmpty())
            problems << where + QStringLiteral("links no Qt Widgets, yet %1").arg(widgetInclude);
    }
    return problems;
}

} // namespace orvia::test
