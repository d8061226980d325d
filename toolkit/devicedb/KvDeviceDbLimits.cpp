/*
 * Builds the limits from the settings store on first use and keeps them in one static object
 * shared by reading and replacing. Callers of current() get a reference to that object, so a later
 * replacement shows through references they already hold. Lookups and messages spell setting names
 * through the same function.
 */
#include "toolkit/devicedb/KvDeviceDbLimits.h"

#include "base/KvSettingsStore.h"

#include <QCoreApplication>
#include <QSettings>

namespace orvia::config_toolkit::devicedb {

namespace {

qint64 positiveSetting(const QSettings &settings, const char *key, qint64 fallback)
{
    // Qualified because the plain name would find this function instead of the toolkit's own.
    return config_toolkit::positiveSetting(settings, KvDeviceDbLimits::settingName(key), fallback);
}

KvDeviceDbLimits configuredLimits()
{
    const auto store = openSettingsStore();
    const QSettings &settings = *store;
    // Starts with the defaults, so each field passes its own default as the fallback.
    KvDeviceDbLimits limits;
    limits.maxFileSize = positiveSetting(settings, "maxFileSize", limits.maxFileSize);
    limits.maxInflatedSize = positiveSetting(settings, "maxInflatedSize", limits.maxInflatedSize);
    limits.maxElementsPerFile = positiveSetting(settings, "maxElementsPerFile", limits.maxElementsPerFile);
    limits.maxConnectivityFiles = positiveSetting(settings, "maxConnectivityFiles", limits.maxConnectivityFiles);
    limits.maxConnectivityElements
        = positiveSetting(settings, "maxConnectivityElements", limits.maxConnectivityElements);
    limits.maxElementDepth = positiveSetting(settings, "maxElementDepth", limits.maxElementDepth);
    limits.maxDrawingShapes = positiveSetting(settings, "maxDrawingShapes", limits.maxDrawingShapes);
    limits.maxPackageExtent = positiveSetting(settings, "maxPackageExtent", limits.maxPackageExtent);
    return limits;
}

KvDeviceDbLimits &limitsInForce()
{
    // Also runs when the limits are replaced before any read: the settings are read first, then
    // overwritten.
    static KvDeviceDbLimits limits = configuredLimits();
    return limits;
}

} // namespace

QString KvDeviceDbLimits::settingName(const char *key)
{
    return QLatin1String("KvDeviceDatabase/") + QLatin1String(key);
}

QString KvDeviceDbLimits::maxFileSizeSetting()
{
    return settingName("maxFileSize");
}

QString KvDeviceDbLimits::refusal(const QString &what, const QString &setting)
{
    // Both places are filled in one pass, so a "%1" inside the first text stays as it is.
    return QCoreApplication::translate("orvia::config_toolkit::devicedb::KvDeviceDbLimits",
                                       "%1, the limit set by the setting \"%2\".")
        .arg(what, setting);
}

const KvDeviceDbLimits &KvDeviceDbLimits::current()
{
    return limitsInForce();
}

void KvDeviceDbLimits::setCurrent(const KvDeviceDbLimits &limits)
{
    limitsInForce() = limits;
}

} // namespace orvia::config_toolkit::devicedb
