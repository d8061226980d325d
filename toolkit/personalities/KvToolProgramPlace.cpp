#include "toolkit/personalities/KvToolProgramPlace.h"

#include <QFileInfo>

#include <algorithm>

namespace orvia::config_toolkit::content {

namespace {

// Whether the canonical path lies inside the folder (links of both resolved).
bool liesInside(const QString &canonicalPath, const QDir &folder)
{
    const QString root = folder.canonicalPath();
    return !root.isEmpty() && canonicalPath.startsWith(root + QLatin1Char('/'));
}

} // namespace

KvToolProgramPlace::Verdict KvToolProgramPlace::check(const QDir &base, const QString &path,
                                                      const std::vector<QDir> &folders, QString &resolved)
{
    const QFileInfo file(base, path);
    const QString canonical = file.canonicalFilePath();
    // A missing program is placed where its folder really is, or, in a missing folder, where its path leads.
    const QString folder = file.absoluteDir().canonicalPath();
    const QString place = !canonical.isEmpty() ? canonical
        : folder.isEmpty()                     ? QDir::cleanPath(file.absoluteFilePath())
                                               : QDir(folder).filePath(file.fileName());
    const bool inside = !place.isEmpty()
        && std::any_of(folders.begin(), folders.end(), [&](const QDir &root) { return liesInside(place, root); });
    if (!inside)
        return Verdict::Refused;
    if (canonical.isEmpty())
        return Verdict::Missing;
    if (!QFileInfo(canonical).isFile())
        return Verdict::Refused;
    resolved = canonical;
    return Verdict::Inside;
}

} // namespace orvia::config_toolkit::content
