/*
 * Checks that a source tree keeps to its layers, in what its files include and in what its
 * libraries link. The order in which the CMakeLists.txt files add folders gives each layer its
 * rank, its index in layersOf(), and a later folder is a higher layer. violations() compares the
 * includes that go upwards with an allow list; linkViolations() compares the link graph with the
 * includes, with the symbols the libraries need, and with a list of those that may reach Qt
 * Widgets. Both return one text for each problem, and an empty list when the tree keeps the rules.
 */
#include "tests/layers/KvLayerCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace orvia::test {

namespace {

// An unreadable file gives no lines, so a missing CMakeLists.txt adds no folders. The line at
// index i is line i + 1 of the file, which is how the callers report it.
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
    // Matching goes line by line, so the call has to open and close on one line.
    static const QRegularExpression present(QStringLiteral(R"(^\s*kv_add_present_subdirectories\(([^)]*)\))"));
    QStringList folders;
    *addsSubsystems = false;
    for (const QString &line : fileLines(cmakeLists)) {
        if (const auto m = added.match(line); m.hasMatch()) {
            folders << m.captured(1);
        } else if (const auto p = present.match(line); p.hasMatch()) {
            *addsSubsystems = true;
            // A call naming "base shell" adds base and then shell, and that order becomes their
            // rank.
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
        // The slash keeps a layer "base" from claiming "baseline/a.h". With the layers "src" and
        // "src/shell", the file "src/shell/a.h" belongs to the longer one.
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
    QDirIterator it(root + QLatin1Char('/') + layer, { QStringLiteral("*.h"), QStringLiteral("*.cpp") }, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = rootDir.relativeFilePath(it.next());
        // A file in a nested folder that is a layer itself is left to that layer, so no file is
        // checked under two ranks.
        if (layerOfPath(file, layers) == layer)
            files << file;
    }
    // The iterator promises no order; sorting keeps the reports the same from run to run.
    files.sort();
    return files;
}

// The targets a layer's CMakeLists.txt makes, in order of appearance.
QStringList madeTargets(const QString &cmakeLists)
{
    // Matched against the whole text and not line by line, so a target name on the line after the
    // opening bracket is found too.
    static const QRegularExpression made(
        QStringLiteral(R"((?:^|\n)\s*(?:add_library|add_executable|kv_add_subsystem)\(\s*([\w-]+))"));
    QFile file(cmakeLists);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // Comments go first, so that a call which is commented out makes no target.
    text.remove(QRegularExpression(QStringLiteral("#[^\n]*")));
    QStringList targets;
    for (auto it = made.globalMatch(text); it.hasNext();)
        targets << it.next().captured(1);
    return targets;
}

// An entry of an allow list: its first words name what is allowed, the rest of the line says why.
struct AllowEntry
{
    QStringList keys;
    QString reason;
    int line = 0;
};

// With two keys, the line "a/x.h b/y.h needed for now" gives the keys a/x.h and b/y.h and the
// reason "needed for now". A shorter line gives fewer keys and an empty reason, so callers read a
// key with value(), which returns an empty text for one that is not there.
QList<AllowEntry> readAllowList(const QString &path, int keyCount)
{
    QList<AllowEntry> entries;
    const QStringList lines = fileLines(path);
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = line.split(QRegularExpression(QStringLiteral(R"(\s+)")), Qt::SkipEmptyParts);
        AllowEntry entry;
        entry.keys = words.mid(0, keyCount);
        entry.reason = words.mid(keyCount).join(QLatin1Char(' '));
        entry.line = i + 1;
        entries << entry;
    }
    return entries;
}

QString entryWhere(const QString &listPath, const AllowEntry &entry)
{
    return QStringLiteral("%1:%2: ").arg(listPath).arg(entry.line);
}

// "<count> of its symbols (<first few>, and <n> more)", or "none of its symbols".
QString symbolsText(const QStringList &symbols)
{
    constexpr int shown = 5;
    if (symbols.isEmpty())
        return QStringLiteral("none of its symbols");
    QString text = QStringLiteral("%1 of its symbols (%2")
                       .arg(symbols.size())
                       .arg(symbols.mid(0, shown).join(QStringLiteral(", ")));
    // Seven symbols show five names and "and 2 more"; exactly five show no remainder.
    if (symbols.size() > shown)
        text += QStringLiteral(", and %1 more").arg(symbols.size() - shown);
    return text + QLatin1Char(')');
}

} // namespace

QStringList KvLayerCheck::layersOf(const QString &root)
{
    QStringList layers;
    bool addsSubsystems = false;
    for (const QString &top : addedFolders(root + QStringLiteral("/CMakeLists.txt"), &addsSubsystems)) {
        // addedFolders() resets the flag on each call, so from here on it speaks of this top
        // folder and no longer of the root.
        const QStringList below
            = addedFolders(root + QLatin1Char('/') + top + QStringLiteral("/CMakeLists.txt"), &addsSubsystems);
        // A folder that does not call kv_add_present_subdirectories() is one layer as a whole;
        // otherwise each folder it adds is a layer of its own, named with the top folder in front.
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
    // Includes in angle brackets are not looked at. The quoted path is taken as relative to the
    // root, the form in which the layers are named.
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
                // A header outside every layer has index -1, which is never above a rank. With the
                // layers base and shell, a file of base (0) that includes "shell/a.h" (1) is
                // reported. violations() takes the text built here apart again, so the two must
                // change together.
                if (layers.indexOf(layerOfPath(header, layers)) > rank)
                    found << QStringLiteral("%1:%2: %3").arg(file).arg(i + 1).arg(header);
            }
        }
    }
    return found;
}

QStringList KvLayerCheck::violations(const QString &root, const QString &allowListPath)
{
    const QList<AllowEntry> entries = readAllowList(allowListPath, 2);
    QSet<QString> allowed;
    QStringList problems;
    for (const AllowEntry &entry : entries) {
        // An entry without a reason is reported but still allows its include, so one mistake does
        // not show up twice.
        if (entry.reason.isEmpty())
            problems << entryWhere(allowListPath, entry) + QStringLiteral("an allowed upward include needs its reason");
        allowed.insert(entry.keys.join(QLatin1Char(' ')));
    }
    QSet<QString> used;
    for (const QString &upward : upwardIncludes(root)) {
        // Takes "file:line: header" apart and drops the line number, so an entry still fits after
        // the include has moved within its file. Two includes of one header in a file share an
        // entry.
        const QString file = upward.section(QLatin1Char(':'), 0, 0);
        const QString header = upward.section(QStringLiteral(": "), 1);
        const QString key = file + QLatin1Char(' ') + header;
        if (allowed.contains(key))
            used.insert(key);
        else
            problems << upward + QStringLiteral(" includes a higher layer's header");
    }
    // An entry that matched nothing is reported, which keeps the list from allowing an include
    // that has gone and might come back unnoticed.
    for (const AllowEntry &entry : entries) {
        if (!used.contains(entry.keys.join(QLatin1Char(' '))))
            problems << entryWhere(allowListPath, entry)
                    + QStringLiteral("%1 no longer includes %2; drop the entry")
                          .arg(entry.keys.value(0), entry.keys.value(1));
    }
    return problems;
}

// The link graph and the table of symbols are both asked for Qt Widgets by this name, so both have
// to know it under this spelling.
const QString &KvLayerCheck::qtWidgets()
{
    static const QString name = QStringLiteral("Qt5::Widgets");
    return name;
}

// Reads the CMakeLists.txt of each layer folder itself, not those of folders below it. Should two
// layers make a target of the same name, the higher layer is kept.
QHash<QString, QString> KvLayerCheck::layerOfTargets(const QString &root)
{
    QHash<QString, QString> layerOf;
    for (const QString &layer : layersOf(root)) {
        for (const QString &target : madeTargets(root + QLatin1Char('/') + layer + QStringLiteral("/CMakeLists.txt")))
            layerOf.insert(target, layer);
    }
    return layerOf;
}

namespace {

// The links of each layer's targets: none to a higher layer, and one to every lower layer whose headers the layer
// includes.
QStringList layerLinkViolations(const QString &root, const KvLinkGraph &graph)
{
    static const QRegularExpression quoted(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"));
    const QStringList layers = KvLayerCheck::layersOf(root);
    const QHash<QString, QString> layerOf = KvLayerCheck::layerOfTargets(root);
    QStringList problems;
    for (int rank = 0; rank < layers.size(); ++rank) {
        const QString where = layers.at(rank) + QStringLiteral("/CMakeLists.txt: ");
        // The hash returns its keys in no fixed order, so they are sorted for a steady report.
        QStringList targets = layerOf.keys(layers.at(rank));
        targets.sort();
        QSet<int> linkedRanks;
        for (const QString &target : targets) {
            for (const QString &link : graph.linksOf(target)) {
                // A link that no layer makes, such as a Qt library, gets -1. It is not higher than
                // any rank, and it matches no included layer later.
                const int linkedRank = layers.indexOf(layerOf.value(link));
                if (linkedRank > rank)
                    problems << where
                            + QStringLiteral("links %1 of the higher layer %2").arg(link, layers.at(linkedRank));
                // Gathered over the layer's targets together: one of them linking the lower layer
                // is enough here. unlinkedNeedViolations() looks at each library by itself.
                linkedRanks.insert(linkedRank);
            }
        }
        // The first include of each lower layer.
        QMap<int, QString> includedRanks;
        for (const QString &file : layerFiles(root, layers.at(rank), layers)) {
            const QStringList lines = fileLines(root + QLatin1Char('/') + file);
            for (int i = 0; i < lines.size(); ++i) {
                const auto m = quoted.match(lines.at(i));
                const int included = m.hasMatch() ? layers.indexOf(layerOfPath(m.captured(1), layers)) : -1;
                // Includes of the layer itself, of higher layers and of no layer are passed over;
                // upwardIncludes() finds the higher ones. The first include found is kept as the
                // example for the report.
                if (included >= 0 && included < rank && !includedRanks.contains(included))
                    includedRanks.insert(included,
                                         QStringLiteral("%1:%2 includes %3").arg(file).arg(i + 1).arg(m.captured(1)));
            }
        }
        for (auto it = includedRanks.cbegin(); it != includedRanks.cend(); ++it) {
            // Nothing can be linked where this layer makes no target or the lower one makes none,
            // as with a folder of headers alone, so such pairs are not reported.
            if (!targets.isEmpty() && !layerOf.keys(layers.at(it.key())).isEmpty() && !linkedRanks.contains(it.key()))
                problems << where
                        + QStringLiteral("links no library of %1, yet %2").arg(layers.at(it.key()), it.value());
        }
    }
    return problems;
}

// The links of the library through which it reaches Qt Widgets (Qt Widgets itself among them when it names it),
// each as "through <link>, for <the symbols the library needs of it>"; false in needsSomething when the library
// needs nothing of Qt Widgets or of any of these links.
QStringList waysToQtWidgets(const QString &library, const KvLinkGraph &graph,
                            const QHash<QString, KvLibrarySymbols> &symbols, bool *needsSomething)
{
    const QString &widgets = KvLayerCheck::qtWidgets();
    const KvLibrarySymbols &own = symbols.value(library);
    *needsSomething = !own.neededOf(symbols.value(widgets)).isEmpty();
    QStringList ways;
    for (const QString &link : graph.linksOf(library)) {
        // A link counts as a way when it is Qt Widgets or leads there, however many links lie
        // between.
        if (link != widgets && !graph.reaches(link, widgets))
            continue;
        // A way of which nothing is needed is still listed, as "for none of its symbols", so the
        // report shows which link could go. A single needed link is enough to set needsSomething.
        const QStringList needed = own.neededOf(symbols.value(link));
        ways << QStringLiteral("through %1, for %2").arg(link, symbolsText(needed));
        *needsSomething = *needsSomething || !needed.isEmpty();
    }
    return ways;
}

// The libraries the layers make, sorted, each with the layer folder that makes it.
QList<QPair<QString, QString>> layerLibraries(const QString &root, const KvLinkGraph &graph)
{
    QList<QPair<QString, QString>> libraries;
    const QHash<QString, QString> layerOf = KvLayerCheck::layerOfTargets(root);
    for (auto it = layerOf.cbegin(); it != layerOf.cend(); ++it) {
        // Executables and other targets are passed over. The pairs sort by library name first,
        // which gives the checks below a fixed order.
        if (graph.isStaticLibrary(it.key()))
            libraries.append({ it.key(), it.value() });
    }
    std::sort(libraries.begin(), libraries.end());
    return libraries;
}

// A library links each library of the tree whose symbols it needs, itself: where another target of its layer links
// that library (the configurator links the shell), the layer's links alone would not tell that this library uses it
// without saying so, nor would a program that links both. What a library it links defines too is no need.
QStringList unlinkedNeedViolations(const QString &root, const KvLinkGraph &graph,
                                   const QHash<QString, KvLibrarySymbols> &symbols)
{
    const QList<QPair<QString, QString>> libraries = layerLibraries(root, graph);
    QStringList problems;
    for (const auto &[library, layer] : libraries) {
        const QStringList links = graph.linksOf(library);
        // Symbols that linked libraries define are handed to neededOf() as already met. If a links
        // b, and both b and c define a symbol that a needs, a is not told to link c for it.
        QSet<QString> definedByLinks;
        for (const QString &link : links)
            definedByLinks.unite(symbols.value(link).defined());
        // Each library is compared with each other one in both directions, since a needing b says
        // nothing of b needing a.
        for (const auto &[other, otherLayer] : libraries) {
            if (other == library || links.contains(other))
                continue;
            const QStringList needed = symbols.value(library).neededOf(symbols.value(other), definedByLinks);
            if (!needed.isEmpty())
                problems << layer + QStringLiteral("/CMakeLists.txt: %1 needs %2, for %3, yet does not link it")
                                        .arg(library, other, symbolsText(needed));
        }
    }
    return problems;
}

// Qt Widgets is reached by the libraries the list allows, each for what it needs, and by every library that needs it.
QStringList widgetViolations(const QString &root, const KvLinkGraph &graph,
                             const QHash<QString, KvLibrarySymbols> &symbols, const QString &listPath)
{
    const QString &widgets = KvLayerCheck::qtWidgets();
    const QString listName = QFileInfo(listPath).fileName();
    QStringList problems;
    const QList<AllowEntry> entries = readAllowList(listPath, 1);
    QHash<QString, AllowEntry> allowed;
    for (const AllowEntry &entry : entries) {
        if (entry.reason.isEmpty())
            problems << entryWhere(listPath, entry)
                    + QStringLiteral("a library that reaches Qt Widgets needs its reason");
        // When a library is listed twice, the later entry is the one kept for it.
        allowed.insert(entry.keys.value(0), entry);
    }

    // Collects the names seen, so that the last loop can tell entries for libraries which the tree
    // does not make.
    QSet<QString> libraries;
    for (const auto &[library, layer] : layerLibraries(root, graph)) {
        libraries.insert(library);
        const QString where = layer + QStringLiteral("/CMakeLists.txt: ") + library;
        const QString entry = allowed.contains(library) ? entryWhere(listPath, allowed.value(library)) : QString();
        // Comes first because without symbols a library would seem to need nothing, and the
        // branches below would judge it wrongly.
        if (!symbols.contains(library)) {
            problems << where + QStringLiteral(" has no symbols to check: is it built?");
        } else if (!graph.reaches(library, widgets)) {
            // The library has no path to Qt Widgets. Needing its symbols is then one problem and a
            // leftover entry another, and both can be reported for the same library.
            const QStringList needed = symbols.value(library).neededOf(symbols.value(widgets));
            if (!needed.isEmpty())
                problems << where
                        + QStringLiteral(" needs Qt Widgets, for %1, yet reaches it through none of its links")
                              .arg(symbolsText(needed));
            if (!entry.isEmpty())
                problems << entry + QStringLiteral("%1 no longer reaches Qt Widgets; drop the entry").arg(library);
        } else {
            // The library does reach Qt Widgets. It passes when it has an entry and needs
            // something of at least one way there; without an entry the report names the ways, so
            // the reader can choose between dropping a link and adding an entry.
            bool needsSomething = false;
            const QString ways = waysToQtWidgets(library, graph, symbols, &needsSomething).join(QStringLiteral("; "));
            if (entry.isEmpty())
                problems << where
                        + QStringLiteral(" reaches Qt Widgets, which no entry of %1 allows it: %2").arg(listName, ways);
            else if (!needsSomething)
                problems << entry
                        + QStringLiteral("%1 needs nothing on its way to Qt Widgets (%2); drop the links")
                              .arg(library, ways);
        }
    }
    for (const AllowEntry &entry : entries) {
        if (!libraries.contains(entry.keys.value(0)))
            problems << entryWhere(listPath, entry)
                    + QStringLiteral("%1 is no library of the tree; drop the entry").arg(entry.keys.value(0));
    }
    return problems;
}

} // namespace

// The three checks run independently and their problems are joined in this order, so a finding of
// one does not hide those of the next.
QStringList KvLayerCheck::linkViolations(const QString &root, const KvLinkGraph &graph,
                                         const QHash<QString, KvLibrarySymbols> &symbols, const QString &widgetListPath)
{
    return layerLinkViolations(root, graph) + unlinkedNeedViolations(root, graph, symbols)
        + widgetViolations(root, graph, symbols, widgetListPath);
}

} // namespace orvia::test
