/*
 * Opens the user's settings store and reads positive numeric limits from it, with a fallback for
 * unusable values.
 */
#include "shell/KvSettingsStore.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace orvia::config_toolkit {

std::unique_ptr<QSettings> openSettingsStore()
{
    // Both names are read at each call, so the application must have them before the first.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QCoreApplication::organizationName(),
                                       QGuiApplication::applicationDisplayName());
}

qint64 positiveSetting(const QSettings &settings, const QString &key, qint64 fallback)
{
    bool ok = false;
    const qint64 value = settings.value(key).toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace orvia::config_toolkit
