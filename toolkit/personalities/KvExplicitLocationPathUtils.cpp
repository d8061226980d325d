#include "toolkit/personalities/KvExplicitLocationPathUtils.h"

#include "toolkit/personalities/KvVersionedContent.h"

#include <QDirIterator>

namespace orvia::config_toolkit::content {

namespace {

// Where an SDK root was found; the value of the library sources' SDK entry.
constexpr int sdkLocationKind = 3;

const QString &deviceDatabaseName()
{
    static const QString name = QStringLiteral("korpa");
    return name;
}

bool hasWildcard(const QString &text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?')) || text.contains(QLatin1Char('['))
        || text.contains(QLatin1Char(']')) || text.contains(QLatin1Char('\\'));
}

QDir absolute(QDir dir)
{
    dir.makeAbsolute();
    return dir;
}

} // namespace

KvExplicitLocationPathUtils::KvExplicitLocationPathUtils(QDir librariesDir, QDir toolsDir, int kind)
    : m_libraries(absolute(std::move(librariesDir)))
    , m_tools(absolute(std::move(toolsDir)))
    , m_kind(kind)
{
}

KvExplicitLocationPathUtils::KvExplicitLocationPathUtils(const QDir &root)
    : KvExplicitLocationPathUtils(QDir(root.absoluteFilePath(QStringLiteral("libraries"))),
                                  QDir(root.absoluteFilePath(QStringLiteral("tools"))), sdkLocationKind)
{
}

int KvExplicitLocationPathUtils::locationKind() const
{
    return m_kind;
}

QDir KvExplicitLocationPathUtils::librariesDir() const
{
    return m_libraries;
}

QDir KvExplicitLocationPathUtils::toolsDir() const
{
    return m_tools;
}

KvResultOrError<QDir> KvExplicitLocationPathUtils::deviceDatabaseDir()
{
    const auto library = findLibrary(deviceDatabaseName());
    if (library.isFailure())
        return library;
    QDir dir = library.value();
    // The folder is entered where a listing of the library would show it (a listing needs a readable folder); asked
    // of the file system directly, which spares the listing the expression it compiles for its name filter.
    if (QFileInfo(dir.absolutePath()).isReadable() && QFileInfo(dir.filePath(deviceDatabaseName())).isDir())
        dir.cd(deviceDatabaseName());
    dir.makeAbsolute();
    return dir;
}

KvResultOrError<QDir> KvExplicitLocationPathUtils::findLibrary(const QString &name)
{
    return findMemoised(m_libraryCache, m_libraries, name);
}

KvResultOrError<QDir> KvExplicitLocationPathUtils::findTool(const QString &name)
{
    return findMemoised(m_toolCache, m_tools, name);
}

KvResultOrError<QDir> KvExplicitLocationPathUtils::findMemoised(Cache &cache, const QDir &dir, const QString &name)
{
    auto found = cache.find(name);
    if (found == cache.end())
        found = cache.emplace(name, findVersionedContent(dir, name)).first;
    return found->second;
}

void KvExplicitLocationPathUtils::forEachFile(const QString &folder, const QString &extension,
                                              std::function<void(const QFileInfo &)> callback)
{
    QDir probe = m_libraries;
    const QStringList libraries = probe.cd(folder)
        ? QStringList { QStringLiteral(".") }
        : m_libraries.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &library : libraries) {
        QDir dir = m_libraries;
        if (!dir.cd(library) || !dir.cd(folder))
            continue;
        // A plain extension is compared with each file name as the name filter "*.extension" would (in any
        // letter case), sparing the iterator the expression it compiles for a name filter.
        const bool byName = !extension.isEmpty() && !hasWildcard(extension);
        if (!extension.isEmpty() && !byName)
            dir.setNameFilters({ QStringLiteral("*.%1").arg(extension) });
        dir.setFilter(QDir::Files | QDir::Hidden);
        const QString suffix = QLatin1Char('.') + extension;
        QDirIterator files(dir, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (!byName || files.fileName().endsWith(suffix, Qt::CaseInsensitive))
                callback(QFileInfo(path));
        }
    }
}

} // namespace orvia::config_toolkit::content
