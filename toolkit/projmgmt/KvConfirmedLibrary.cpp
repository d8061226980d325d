/*
 * Keeps one library path in the settings store and compares paths in canonical form, so that two
 * spellings of a path, or a link and its target, count as the same library.
 */
#include "toolkit/projmgmt/KvConfirmedLibrary.h"
#include "base/KvSettingsStore.h"

#include <QFileInfo>
#include <QSettings>

namespace orvia::config_toolkit::projmgmt {

namespace {
const char *const settingsKey = "KvBackendWrapper/hint";

QString canonical(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.canonicalFilePath() : QString();
}
} // namespace

QString KvConfirmedLibrary::lastConfirmed()
{
    return openSettingsStore()->value(QLatin1String(settingsKey)).toString();
}

void KvConfirmedLibrary::remember(const QString &libraryPath)
{
    const QString path = canonical(libraryPath);
    // A library that does not exist leaves the earlier choice in place.
    if (!path.isEmpty())
        openSettingsStore()->setValue(QLatin1String(settingsKey), path);
}

bool KvConfirmedLibrary::isLastConfirmed(const QString &libraryPath)
{
    const QString path = canonical(libraryPath);
    // Without the empty test, a missing library would match whenever the stored one is missing
    // too.
    return !path.isEmpty() && path == canonical(lastConfirmed());
}

} // namespace orvia::config_toolkit::projmgmt
