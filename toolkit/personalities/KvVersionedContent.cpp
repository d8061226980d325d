/*
 * Finds the newest version of a content folder by listing a directory's sub-folders, ranking those
 * whose names fit and picking the highest version. findVersionedContent() chains the two steps and
 * passes the first failure on to its caller. The name helpers split at the last dash, so a content
 * name may hold dashes itself.
 */
#include "toolkit/personalities/KvVersionedContent.h"

#include "toolkit/personalities/IKvLocalPathUtils.h"
#include "base/KvSimplePattern.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace orvia::config_toolkit::content {

namespace {

QString trVersionedContent(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::content::KvVersionedContent", text);
}

// Without a dash lastIndexOf() gives -1, so mid(0) returns the whole entry.
QString textAfterLastDash(const QString &entry)
{
    return entry.mid(entry.lastIndexOf(QLatin1Char('-')) + 1);
}

} // namespace

KvResultOrError<std::vector<KvVersionedContent>> versionedContentCandidates(const QDir &dir, const QString &name)
{
    // Escaping keeps characters such as a dot literal: for the name 'a.b' the folder 'a.b-1.2'
    // matches and 'axb-1.2' does not. 'a.b-3' is left out as well, since at least two numbers are
    // needed.
    const QRegularExpression pattern(QStringLiteral("^%1-\\d+(\\.\\d+){1,3}$").arg(QRegularExpression::escape(name)));
    std::vector<KvVersionedContent> candidates;
    for (const QString &entry : dir.entryList(QDir::Dirs, QDir::NoSort)) {
        const auto version = KvVersion::fromString(textAfterLastDash(entry));
        // A folder named exactly as asked stays a candidate without a readable version; it then
        // ranks as 0.0.0.0.
        if (entry == name) {
            candidates.push_back(
                { QDir(dir.absoluteFilePath(entry)), version.isSuccess() ? version.value() : KvVersion(0, 0, 0, 0) });
        } else if (patternMatches(pattern, entry)) {
            // Only digits that overflow the parser get here; the folder cannot be ranked, so nothing is chosen.
            if (version.isFailure())
                return version.error();
            candidates.push_back({ QDir(dir.absoluteFilePath(entry)), version.value() });
        }
    }
    return candidates;
}

KvResultOrError<QDir> selectNewestContent(const QString &name, const QDir &dir,
                                          const std::vector<KvVersionedContent> &candidates)
{
    if (candidates.empty())
        return KvError(
            trVersionedContent("Did not find any content matching '%1' under '%2'").arg(name, dir.absolutePath()));
    const KvVersionedContent *best = &candidates.front();
    for (const auto &candidate : candidates) {
        if (candidate.version > best->version)
            best = &candidate;
    }
    return best->folder;
}

KvResultOrError<QDir> findVersionedContent(const QDir &dir, const QString &name)
{
    const auto candidates = versionedContentCandidates(dir, name);
    if (candidates.isFailure())
        return candidates.error();
    return selectNewestContent(name, dir, candidates.value());
}

QString libraryNameOf(const QFileInfo &file, const IKvLocalPathUtils &paths)
{
    // With the libraries in /libs, the file /libs/lib-1.2/sub/x.xml gives 'lib-1.2/sub' and so
    // 'lib-1.2'.
    return paths.librariesDir().relativeFilePath(file.absolutePath()).split(QLatin1Char('/')).first();
}

KvResultOrError<std::pair<QString, KvVersion>> parseContentItemName(const QString &item)
{
    const int dash = item.lastIndexOf(QLatin1Char('-'));
    // Zero is refused as well as -1, since a leading dash would leave the name empty; 'a-b-1.2'
    // gives 'a-b' and 1.2.
    if (dash <= 0)
        return KvError(trVersionedContent("The content item '%1' is not named by the rule '<name>-<ver>'").arg(item));
    const auto version = KvVersion::fromString(item.mid(dash + 1));
    if (version.isFailure())
        return version.error();
    return std::make_pair(item.left(dash), version.value());
}

} // namespace orvia::config_toolkit::content
