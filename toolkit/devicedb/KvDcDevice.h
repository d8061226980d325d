#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvDeviceDbCache.h"
#include "toolkit/devicedb/KvHwKorpaWexelDieView.h"
#include "toolkit/devicedb/KvHwPins.h"
#include "toolkit/devicedb/KvIpConnectivity.h"
#include "toolkit/devicedb/KvKorpaStudioArchView.h"
#include "toolkit/devicedb/KvKorpaStudioDieView.h"
#include "toolkit/devicedb/KvKorpaWoundingResourceMap.h"

#include <QDir>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace orvia::config_toolkit::devicedb {

class KvDeviceWoundings;
class KvPinPackage;

// One part of the device database: one device folder with its parameters, availability and view paths. Every
// file it reads goes through the cache of the scan that opened it.
class KvDcDevice
{
public:
    static KvResultOrError<std::unique_ptr<KvDcDevice>> open(const QDir &folder, KvDeviceDbCache *cache);

    template<typename T>
    KvResultOrError<const T *> getOrLoad(const QString &key, bool validate, KvDeviceDbCache::Loader<T> loader) const
    {
        return cache->getOrLoad<T>(key, validate, loader);
    }

    // Loads a view, asks it for an item's file and loads the item; an empty path gives the default item.
    template<typename Item>
    KvResultOrError<const Item *>
    loadViaWexelDieView(const QString &viewPath, bool validate,
                        const std::function<QString(const korpa_arch::KvHwKorpaWexelDieView &)> &itemPath,
                        KvDeviceDbCache::Loader<korpa_arch::KvHwKorpaWexelDieView> viewLoader,
                        KvDeviceDbCache::Loader<Item> itemLoader, const Item *defaultItem) const
    {
        return loadViaView(viewPath, validate, itemPath, viewLoader, itemLoader, defaultItem);
    }
    template<typename Item>
    KvResultOrError<const Item *>
    loadViaStudioDieView(const QString &viewPath, bool validate,
                         const std::function<QString(const KvKorpaStudioDieView &)> &itemPath,
                         KvDeviceDbCache::Loader<KvKorpaStudioDieView> viewLoader,
                         KvDeviceDbCache::Loader<Item> itemLoader, const Item *defaultItem) const
    {
        return loadViaView(viewPath, validate, itemPath, viewLoader, itemLoader, defaultItem);
    }
    template<typename Item>
    KvResultOrError<const Item *>
    loadViaStudioArchView(const QString &viewPath, bool validate,
                          const std::function<QString(const KvKorpaStudioArchView &)> &itemPath,
                          KvDeviceDbCache::Loader<KvKorpaStudioArchView> viewLoader,
                          KvDeviceDbCache::Loader<Item> itemLoader, const Item *defaultItem) const
    {
        return loadViaView(viewPath, validate, itemPath, viewLoader, itemLoader, defaultItem);
    }

    // The vendor is "Varnel", "PartAvailability" is not "Deleted" and "Next_Best_Alt_Part" is "None".
    static bool partAvailability(const QHash<QString, QString> &params, const QString &vendor);
    static KvResultOrError<QHash<QString, QString>> readDeviceParams(const QString &path);
    static KvResultOrError<QString> readDeviceVendor(const QString &path);
    static QString wexelViewPathOf(QDir folder);
    static QString studioDieViewPathOf(QDir folder);
    static QString studioArchViewPathOf(QDir folder);

    KvResultOrError<const korpa_arch::KvHwPins *> hwPins() const;
    // The device's package, built once per die and package; missing parameters or names of the library data are
    // failures naming the file that lacks them.
    KvResultOrError<const KvPinPackage *> pinPackage() const;
    KvResultOrError<const korpa_orvia::KvIpConnectivity *> ipConnectivity(const QString &name, int version) const;
    KvResultOrError<const KvKorpaWoundingResourceMap *> woundingResourceMap() const;
    KvResultOrError<const KvKorpaStudioArchView *> archView() const;

    // Parameter then package woundings. A package that cannot be built from pins that did load adds nothing and
    // its failure, naming the file that lacks the data, is returned; other load failures stay quiet.
    KvError collectWoundings(KvDeviceWoundings &woundings) const;
    void parameterWoundings(KvDeviceWoundings &woundings) const;
    void packageWoundings(KvDeviceWoundings &woundings) const;

    QString name;
    QString wexelViewPath;
    QString studioDieViewPath;
    QString studioArchViewPath;
    QHash<QString, QString> params;
    bool available = false;
    KvDeviceDbCache *cache = nullptr;

private:
    KvDcDevice() = default;

    template<typename View, typename Item>
    KvResultOrError<const Item *> loadViaView(const QString &viewPath, bool validate,
                                              const std::function<QString(const View &)> &itemPath,
                                              KvDeviceDbCache::Loader<View> viewLoader,
                                              KvDeviceDbCache::Loader<Item> itemLoader, const Item *defaultItem) const
    {
        const auto view = cache->getOrLoad<View>(viewPath, validate, viewLoader);
        if (view.isFailure())
            return view.error();
        const QString path = itemPath(*view.value());
        if (path.isEmpty())
            return defaultItem;
        return cache->getOrLoad<Item>(path, validate, itemLoader);
    }

    QString parameterFilePath() const;
    KvError addPackageWoundings(KvDeviceWoundings &woundings) const;
    // The die's pins file as its view names it, or the view's own path when the view cannot be read.
    QString pinsFilePath() const;
    KvResultOrError<QString> requiredParam(const QString &key) const;
};

} // namespace orvia::config_toolkit::devicedb
