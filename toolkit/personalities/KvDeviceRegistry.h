#pragma once

#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvDeviceDbCache.h"

#include <QDir>
#include <QHash>
#include <QString>
#include <QStringList>

#include <boost/noncopyable.hpp>
#include <functional>
#include <memory>
#include <unordered_map>

namespace orvia::config_toolkit::content {

// Receives the error texts of the device walk; without one they are dropped.
using KvErrorSink = std::function<void(const QString &)>;

// The devices of a device database, by folder name, and those of them that are supported: parts whose required
// kit is none or one of the kits named by KV_SUPPORTED_KITS. Every device shares the registry's file cache, so
// the registry outlives every query of its devices.
struct KvDeviceRegistry : private boost::noncopyable
{
    devicedb::KvDeviceDbCache cache;
    std::unordered_map<QString, std::shared_ptr<devicedb::KvDcDevice>> devices;
    // Points into devices; a name is here only while devices holds the same device under it.
    std::unordered_map<QString, devicedb::KvDcDevice *> supportedDevices;
    QStringList kits;
};

// Fills a fresh registry: the kits from the environment, then the depth-first walk of the folders that hold an
// "info.xml", starting at root.
void findSupportedKits(KvDeviceRegistry &registry, const QDir &root, const KvErrorSink *sink);
// The walk from one folder. Each folder is entered once, and a folder link that resolves into the walked tree is
// not followed, so links cannot make the walk loop or repeat itself.
void scanDeviceFolder(KvDeviceRegistry &registry, const QDir &folder, const KvErrorSink *sink);
bool hasInfoFile(const QDir &folder);
// Whether the folder's "info.xml" says "part" is true, directly below its root or inside an "info" element.
bool isPartFolder(const QDir &folder, const KvErrorSink *sink);

} // namespace orvia::config_toolkit::content
