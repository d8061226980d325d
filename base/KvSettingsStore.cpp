/*
 * Opens the native per-user settings store and reads whole numbers from it, giving the caller's
 * fallback for a value that is missing or unusable. positiveSetting goes through numericSetting,
 * which reports an unusable value through warnUnusable. The pairs already reported are shared by
 * the whole process, behind a mutex.
 */
#include "base/KvSettingsStore.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtDebug>

#include <mutex>
#include <set>
#include <utility>

namespace orvia::config_toolkit {

namespace {

// Tells once per setting and value that the value is not used, so that a setting read on every file read does not
// repeat the warning.
void warnUnusable(const QString &key, const QString &value, qint64 fallback, qint64 minimum, qint64 maximum)
{
    static std::mutex mutex;
    static std::set<std::pair<QString, QString>> warned;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // The pair is the key, so a setting changed from one bad value to another is told again.
        // The lock ends with this block, before the message is built.
        if (!warned.emplace(key, value).second)
            return;
    }
    const QString range = maximum == std::numeric_limits<qint64>::max()
        ? QCoreApplication::translate("KvSettingsStore", "a whole number of at least %1").arg(minimum)
        : QCoreApplication::translate("KvSettingsStore", "a whole number from %1 to %2").arg(minimum).arg(maximum);
    qWarning().noquote() << QCoreApplication::translate("KvSettingsStore",
                                                        "The setting \"%1\" is \"%2\", not %3; %4 is used instead.")
                                .arg(key, value, range)
                                .arg(fallback);
}

} // namespace

std::unique_ptr<QSettings> openSettingsStore()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QCoreApplication::organizationName(),
                                       QGuiApplication::applicationDisplayName());
}

qint64 numericSetting(const QSettings &settings, const QString &key, qint64 fallback, qint64 minimum, qint64 maximum)
{
    const QVariant stored = settings.value(key);
    if (!stored.isValid())
        return fallback;
    // Surrounding spaces are allowed and only base 10 is read: " 12 " gives 12, while "0x10",
    // "1.5" or a number too large for qint64 leaves ok false.
    const QString text = stored.toString().trimmed();
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (ok && value >= minimum && value <= maximum)
        return value;
    const QString name = settings.group().isEmpty() ? key : settings.group() + QLatin1Char('/') + key;
    warnUnusable(name, stored.toString(), fallback, minimum, maximum);
    return fallback;
}

qint64 positiveSetting(const QSettings &settings, const QString &key, qint64 fallback)
{
    return numericSetting(settings, key, fallback, 1);
}

} // namespace orvia::config_toolkit
