/*
 * Resolves paths against a design file's folder and uses that to fetch the library hint from the
 * root Design element without loading the design.
 */
#include "toolkit/projmgmt/KvDesignFileHintPath.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "base/KvXmlEntityCheck.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace orvia::config_toolkit::projmgmt {

QString resolveRelativePath(const QFileInfo &file, const QString &path)
{
    // Without this check an empty path would resolve to the folder itself. An absolute path passes
    // through absoluteFilePath unchanged, and canonicalFilePath is empty for a missing target,
    // hence the fallback.
    if (path.isEmpty())
        return QString();
    const QFileInfo target(file.absoluteDir().absoluteFilePath(path));
    return target.exists() ? target.canonicalFilePath() : target.absoluteFilePath();
}

QString readLibraryHintPath(const QFileInfo &designFile)
{
    QFile file(designFile.filePath());
    // A file that cannot be read is reported by the design file's own read.
    if (devicedb::openWithinLimits(file).isFailure() || declaresXmlEntities(file))
        return QString();
    QXmlStreamReader reader(&file);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("Design"))
        return QString();
    return resolveRelativePath(designFile,
                               reader.attributes().value(QStringLiteral("device_library_hint_path")).toString());
}

} // namespace orvia::config_toolkit::projmgmt
