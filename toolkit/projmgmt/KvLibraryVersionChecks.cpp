/*
 * Reads versions from "version.xml" files and compares them with the supported bounds. A check is
 * a function object, so one path of code serves both directions: bound ties a limit to the newer
 * or the older test, and checkVersionIn finds the file and hands it to that check with the folder
 * names for the message. checkLibraryVersion uses the maximums, checkLibraryVersionForServer the
 * minimums. A folder that is not found, or a file that cannot be opened or has the wrong root
 * element, is returned as an error before any comparison.
 */
#include "toolkit/projmgmt/KvLibraryVersionChecks.h"
#include "toolkit/devicedb/KvRegularFile.h"

#include "base/KvXmlEntityCheck.h"
#include "toolkit/personalities/IKvLocalPathUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace orvia::config_toolkit::projmgmt {

namespace {

// The element's text up to its first child element or its end.
QString leadingText(QXmlStreamReader &reader)
{
    // The reader may deliver text in several pieces, for example around a comment, so they are
    // joined: "1.<!-- x -->2" gives "1.2". A parse error also ends the loop, since atEnd is then
    // true, and the text read so far is returned.
    QString text;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::Characters)
            text += reader.text();
        else if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::EndElement)
            break;
    }
    return text;
}

QFileInfo versionFileIn(const QDir &folder)
{
    return QFileInfo(folder.absoluteFilePath(QStringLiteral("version.xml")));
}

KvError checkVersionIn(const KvResultOrError<QDir> &folder, content::IKvLocalPathUtils &paths,
                       const KvLibraryVersionCheck &check)
{
    // A failed folder lookup keeps its own error, and the check is not called.
    if (folder.isFailure())
        return folder.error();
    return check(versionFileIn(folder.value()), paths.librariesDir().absolutePath(), paths.toolsDir().absolutePath());
}

KvResultOrError<KvVersion> versionIn(const KvResultOrError<QDir> &folder)
{
    if (folder.isFailure())
        return folder.error();
    return readLibraryVersion(versionFileIn(folder.value()));
}

KvLibraryVersionCheck bound(KvError (*check)(const KvVersion &, const QFileInfo &, const QString &, const QString &),
                            const KvVersion &limit)
{
    // The lambda holds its own copy of the limit, so it does not depend on the caller's object
    // staying alive.
    return [check, limit](const QFileInfo &file, const QString &library, const QString &tools) {
        return check(limit, file, library, tools);
    };
}

} // namespace

KvResultOrError<KvVersion> readLibraryVersion(const QFileInfo &versionFile)
{
    QFile file(versionFile.filePath());
    const KvError opened = devicedb::openWithinLimits(file);
    // A file refused for its size says so and names the setting, rather than seeming missing.
    if (opened.code == devicedb::kLimitExceededCode)
        return KvError(-1, opened.message());
    if (opened.isFailure())
        return KvError(-1, QStringLiteral("Cannot open file, '%1'.").arg(versionFile.filePath()));
    // Tested before the XML reader is created, so a file that declares entities is refused without
    // being parsed by it.
    if (declaresXmlEntities(file))
        return KvError(-1, xmlEntitiesRefusedMessage(versionFile.filePath()));
    QXmlStreamReader reader(&file);
    // An empty file or one that is not XML fails here as well, because no start element is found.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("version"))
        return KvError(-1, QStringLiteral("Malformed file contents, '%1'.").arg(versionFile.filePath()));
    return KvVersion::fromString(leadingText(reader));
}

KvError checkLibraryNotNewer(const KvVersion &bound, const QFileInfo &versionFile, const QString &libraryFolder,
                             const QString &toolsFolder)
{
    const auto version = readLibraryVersion(versionFile);
    if (version.isFailure())
        return version.error();
    // Masking leaves only the components the bound gives. With a bound of 1, version 1.7 counts as
    // 1 and passes, while 2.0 counts as 2 and is refused. Without it 1.7 would seem newer than the
    // bound.
    if (!(bound < KvVersion::maskedBy(bound, version.value())))
        return KvError::success();
    return KvError(-1, QCoreApplication::translate(
                           "KvLibraryVersionChecks",
                           "The referenced 'device support library' is newer than the supported version. Either "
                           "downgrade the version of the 'device support library' referenced or upgrade the "
                           "version of tools being used.\n\nCurrent library:\n%1\n\nCurrent tools:\n%2")
                           .arg(libraryFolder, toolsFolder));
}

KvError checkLibraryNotOlder(const KvVersion &bound, const QFileInfo &versionFile, const QString &libraryFolder,
                             const QString &toolsFolder)
{
    const auto version = readLibraryVersion(versionFile);
    if (version.isFailure())
        return version.error();
    if (!(KvVersion::maskedBy(bound, version.value()) < bound))
        return KvError::success();
    return KvError(-1, QCoreApplication::translate(
                           "KvLibraryVersionChecks",
                           "The referenced 'device support library' is older than the supported version. Either "
                           "upgrade the referenced library or downgrade the tools being used.\n\nCurrent "
                           "library:\n%1\n\nCurrent tools:\n%2")
                           .arg(libraryFolder, toolsFolder));
}

const KvVersion &maximumPersonalitiesVersion()
{
    // A component of -1 is left open, so every version with major number 1 is within this maximum.
    static const KvVersion bound(1, -1, -1, -1);
    return bound;
}

const KvVersion &maximumDeviceDatabaseVersion()
{
    static const KvVersion bound(1, -1, -1, -1);
    return bound;
}

const KvVersion &minimumPersonalitiesVersion()
{
    static const KvVersion bound(1, 0, -1, -1);
    return bound;
}

const KvVersion &minimumDeviceDatabaseVersion()
{
    static const KvVersion bound(1, 1, 2, -1);
    return bound;
}

KvError checkPersonalitiesLibraryVersion(content::IKvLocalPathUtils &paths, const KvLibraryVersionCheck &check)
{
    return checkVersionIn(paths.findLibrary(QStringLiteral("personalities")), paths, check);
}

KvError checkDeviceDatabaseVersion(content::IKvLocalPathUtils &paths, const KvLibraryVersionCheck &check)
{
    return checkVersionIn(paths.deviceDatabaseDir(), paths, check);
}

KvError checkLibraryVersion(content::IKvLocalPathUtils &paths)
{
    const KvError personalities
        = checkPersonalitiesLibraryVersion(paths, bound(checkLibraryNotNewer, maximumPersonalitiesVersion()));
    // Any failure stops here, an unreadable version file as much as a version that is too new, so
    // the device database is checked only after the personalities library has passed.
    if (personalities.isFailure())
        return personalities;
    return checkDeviceDatabaseVersion(paths, bound(checkLibraryNotNewer, maximumDeviceDatabaseVersion()));
}

KvError checkLibraryVersionForServer(content::IKvLocalPathUtils &paths)
{
    const KvError personalities
        = checkPersonalitiesLibraryVersion(paths, bound(checkLibraryNotOlder, minimumPersonalitiesVersion()));
    if (personalities.isFailure())
        return personalities;
    return checkDeviceDatabaseVersion(paths, bound(checkLibraryNotOlder, minimumDeviceDatabaseVersion()));
}

KvResultOrError<KvVersion> libraryVersionOf(content::IKvLocalPathUtils &paths)
{
    // Reads the file directly in the libraries folder, not the one in the "personalities" folder,
    // so this version can differ from that of libraryVersionForPaths. No lookup result is tested
    // here; a missing file shows up as the error of opening it.
    return readLibraryVersion(versionFileIn(paths.librariesDir()));
}

KvResultOrError<KvVersion> libraryVersionForPaths(content::IKvLocalPathUtils &paths)
{
    // Looks up the same folder as checkPersonalitiesLibraryVersion, so the version given is the
    // one that check judges.
    return versionIn(paths.findLibrary(QStringLiteral("personalities")));
}

KvResultOrError<KvVersion> deviceDatabaseVersionOf(content::IKvLocalPathUtils &paths)
{
    return versionIn(paths.deviceDatabaseDir());
}

} // namespace orvia::config_toolkit::projmgmt
