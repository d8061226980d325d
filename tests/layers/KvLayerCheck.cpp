#include "tests/layers/KvLayerCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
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
    const QDir rootDir(root);
    QStringList found;
    for (int rank = 0; rank < layers.size(); ++rank) {
        QStringList files;
        QDirIterator it(root + QLatin1Char('/') + layers.at(rank), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << rootDir.relativeFilePath(it.next());
        files.sort();
        for (const QString &file : files) {
            if (layerOfPath(file, layers) != layers.at(rank))
                continue;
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

} // namespace orvia::test
