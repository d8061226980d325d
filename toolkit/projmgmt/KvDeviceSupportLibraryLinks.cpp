/*
 * Implements the links that the finder chains try. Each find gives a non-empty path or the shared
 * no-path error, and that failure is what sends a chain on to its next link. The override link
 * returns its stored text, the hint link reads the design file, the default link climbs to a
 * "Makefile" and searches downwards from its folder, and the SDK link climbs to a folder that
 * holds "tools". The links keep only their starting values, so a repeated search sees the disk as
 * it is then.
 */
#include "toolkit/projmgmt/KvConfirmedLibrary.h"
#include "toolkit/projmgmt/KvDesignFileHintPath.h"
#include "toolkit/projmgmt/KvDeviceSupportLibraryDefaultLink.h"
#include "toolkit/projmgmt/KvDeviceSupportLibraryHintPathLink.h"
#include "toolkit/projmgmt/KvDeviceSupportLibraryOverrideLink.h"
#include "toolkit/projmgmt/KvDeviceSupportLibrarySdkLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <deque>

namespace orvia::config_toolkit::projmgmt {

namespace {

const QString &entryFileName()
{
    static const QString name = QStringLiteral("devicesupport.xml");
    return name;
}

// The helpers report "not found" as an empty string; this turns it into the failure a chain needs
// to move on.
KvResultOrError<QString> foundOrNoPath(const QString &path)
{
    if (path.isEmpty())
        return noLibraryPathError();
    return path;
}

// The "Makefile" at or above the folder, or empty.
QString findMakefileAbove(QDir folder)
{
    static const QStringList filter { QStringLiteral("Makefile") };
    while (true) {
        // The name must match in case, so "makefile" does not end the climb. From /p/app/src the
        // folders looked at are src, app, p and the root, where cdUp fails and the loop ends.
        const QStringList found = folder.entryList(filter, QDir::Files | QDir::Hidden | QDir::CaseSensitive,
                                                   QDir::NoSort);
        if (!found.isEmpty())
            return folder.absoluteFilePath(found.first());
        if (!folder.cdUp())
            return QString();
    }
}

} // namespace

const KvError &noLibraryPathError()
{
    // Built on the first call and then shared, so the text keeps the translation that was in force
    // at that moment.
    static const KvError error(-1, QCoreApplication::translate("KvDeviceSupportLibraryFinder",
                                                               "No 'device support library' path provided."));
    return error;
}

KvDeviceSupportLibraryOverrideLink::KvDeviceSupportLibraryOverrideLink(const QString &path,
                                                                       KvDeviceSupportLibrarySource source)
    : m_path(path)
    , m_source(source)
{
}

KvResultOrError<QString> KvDeviceSupportLibraryOverrideLink::find()
{
    return foundOrNoPath(m_path);
}

KvDeviceSupportLibraryHintPathLink::KvDeviceSupportLibraryHintPathLink(const QString &designFilePath)
    : m_designFilePath(designFilePath)
{
}

KvResultOrError<QString> KvDeviceSupportLibraryHintPathLink::find()
{
    return foundOrNoPath(readLibraryHintPath(QFileInfo(m_designFilePath)));
}

bool KvDeviceSupportLibraryHintPathLink::confirms(const QString &foundPath) const
{
    return KvConfirmedLibrary::isLastConfirmed(foundPath);
}

KvDeviceSupportLibraryDefaultLink::KvDeviceSupportLibraryDefaultLink(const QString &startPath)
    : m_startPath(startPath)
{
}

KvResultOrError<QString> KvDeviceSupportLibraryDefaultLink::find()
{
    // absoluteDir is the folder holding the start path, so for /p/app/board.x the climb begins in
    // /p/app.
    const QString makefile = findMakefileAbove(QFileInfo(m_startPath).absoluteDir());
    if (makefile.isEmpty() || !QFileInfo(makefile).isFile())
        return noLibraryPathError();
    return foundOrNoPath(findDeviceSupportFile(QFileInfo(makefile).absolutePath()));
}

bool KvDeviceSupportLibraryDefaultLink::confirms(const QString &foundPath) const
{
    return KvConfirmedLibrary::isLastConfirmed(foundPath);
}

QString findDeviceSupportFile(const QString &folder)
{
    // The queue makes the search go level by level: subfolders wait at the back, so a match in
    // /p/z is returned before one in /p/a/b.
    std::deque<QString> pending { QDir(folder).absolutePath() };
    while (!pending.empty()) {
        const QDir dir(pending.front());
        pending.pop_front();
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                                        QDir::Name | QDir::DirsLast);
        for (const QFileInfo &entry : entries) {
            // Following links could lead out of the project, or round in circles when a link
            // points to a folder above it.
            if (entry.isSymLink())
                continue;
            if (entry.isDir())
                pending.push_back(entry.absoluteFilePath());
            else if (entry.fileName() == entryFileName() && entry.isFile())
                return entry.absoluteFilePath();
        }
    }
    return QString();
}

KvDeviceSupportLibrarySdkLink::KvDeviceSupportLibrarySdkLink(const QString &startFolder, const QString &stopFolder)
    : m_startFolder(startFolder)
    , m_stopFolder(stopFolder)
{
}

KvResultOrError<QString> KvDeviceSupportLibrarySdkLink::find()
{
    QDir folder(m_startFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_startFolder);
    // The test comes before the look for "tools", so the stop folder itself is not examined: from
    // /s/bin/x with stop /s, only x and bin are. The comparison is of text, so the stop folder
    // must be written as absolutePath gives it. An empty one matches no folder, and the failing
    // cdUp at the root ends the loop.
    while (folder.absolutePath() != m_stopFolder) {
        const QFileInfo tools(folder, QStringLiteral("tools"));
        if (tools.isDir())
            return folder.absolutePath();
        if (!folder.cdUp())
            break;
    }
    return noLibraryPathError();
}

} // namespace orvia::config_toolkit::projmgmt
