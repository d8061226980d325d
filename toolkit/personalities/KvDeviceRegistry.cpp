#include "toolkit/personalities/KvDeviceRegistry.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "base/KvXmlEntityCheck.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>

#include <vector>

namespace orvia::config_toolkit::content {

namespace {

QString trDeviceRegistry(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::content::KvDeviceRegistry", text);
}

const QString &infoFileName()
{
    static const QString name = QStringLiteral("info.xml");
    return name;
}

void report(const KvErrorSink *sink, const QString &message)
{
    if (sink && *sink)
        (*sink)(message);
}

bool isSupported(const devicedb::KvDcDevice &device, const QStringList &kits)
{
    const auto kit = device.params.constFind(QStringLiteral("REQUIRED_KITS"));
    if (!device.available || kit == device.params.constEnd())
        return false;
    return kit->compare(QLatin1String("None"), Qt::CaseInsensitive) == 0 || kits.contains(*kit, Qt::CaseInsensitive);
}

void registerDevice(KvDeviceRegistry &registry, const QString &name, std::shared_ptr<devicedb::KvDcDevice> device)
{
    // A later folder of the same name replaces the earlier one in both maps, so no supported entry outlives its
    // device.
    registry.supportedDevices.erase(name);
    if (isSupported(*device, registry.kits))
        registry.supportedDevices[name] = device.get();
    registry.devices[name] = std::move(device);
}

// The folders one walk has entered, by the path they resolve to. Folder links could otherwise make the walk
// endless or exponential (two links "a -> ." in a folder double it at every level): a folder is entered once,
// and a link that resolves into the walked tree is not followed, since the folder it names is walked under its own
// name; a link out of the tree is followed once.
struct DeviceWalk
{
    explicit DeviceWalk(const QDir &root)
        : rootPath(QFileInfo(root.absolutePath()).canonicalFilePath())
    {
    }
    bool isInsideRoot(const QString &canonicalPath) const
    {
        return canonicalPath == rootPath || canonicalPath.startsWith(rootPath + QLatin1Char('/'));
    }

    QString rootPath;
    QSet<QString> entered;
};

// The sub-folders holding an "info.xml" that the walk has yet to enter, in iterator order.
std::vector<QDir> subfoldersToEnter(const QDir &folder, const DeviceWalk &walk)
{
    std::vector<QDir> subfolders;
    QDirIterator entries(folder.absolutePath());
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        if (entries.fileName() == QLatin1String(".") || entries.fileName() == QLatin1String("..") || !entry.isDir())
            continue;
        const QString target = entry.canonicalFilePath();
        if (walk.entered.contains(target) || (entry.isSymLink() && walk.isInsideRoot(target)))
            continue;
        const QDir subfolder(entry.absoluteFilePath());
        if (hasInfoFile(subfolder))
            subfolders.push_back(subfolder);
    }
    return subfolders;
}

void scanFolder(KvDeviceRegistry &registry, const QDir &folder, const KvErrorSink *sink, DeviceWalk &walk)
{
    walk.entered.insert(QFileInfo(folder.absolutePath()).canonicalFilePath());
    for (const QDir &subfolder : subfoldersToEnter(folder, walk)) {
        // An earlier sibling's walk may have reached it through a link.
        if (!walk.entered.contains(QFileInfo(subfolder.absolutePath()).canonicalFilePath()))
            scanFolder(registry, subfolder, sink, walk);
    }
    if (!isPartFolder(folder, sink))
        return;
    auto device = devicedb::KvDcDevice::open(folder, &registry.cache);
    if (device.isFailure()) {
        report(sink, device.message());
        return;
    }
    registerDevice(registry, folder.dirName(), std::shared_ptr<devicedb::KvDcDevice>(std::move(device.value())));
}

} // namespace

void findSupportedKits(KvDeviceRegistry &registry, const QDir &root, const KvErrorSink *sink)
{
    registry.kits = qEnvironmentVariable("KV_SUPPORTED_KITS").split(QLatin1Char(','), Qt::KeepEmptyParts);
    scanDeviceFolder(registry, QDir(root.absolutePath()), sink);
}

void scanDeviceFolder(KvDeviceRegistry &registry, const QDir &folder, const KvErrorSink *sink)
{
    DeviceWalk walk(folder);
    scanFolder(registry, folder, sink, walk);
}

bool hasInfoFile(const QDir &folder)
{
    return QFileInfo(folder.filePath(infoFileName())).isFile();
}

bool isPartFolder(const QDir &folder, const KvErrorSink *sink)
{
    const QString path = folder.filePath(infoFileName());
    if (!QFileInfo::exists(path))
        return false;
    QFile file(path);
    const KvError opened = devicedb::openWithinLimits(file);
    if (opened.isFailure()) {
        report(sink,
               opened.code == devicedb::kLimitExceededCode ? opened.message()
                                                           : trDeviceRegistry("Cannot open file '%1'.").arg(path));
        return false;
    }
    if (declaresXmlEntities(file)) {
        report(sink, xmlEntitiesRefusedMessage(path));
        return false;
    }
    QXmlStreamReader reader(&file);
    if (!reader.readNextStartElement()) {
        report(sink, reader.errorString());
        return false;
    }
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("part"))
            return reader.readElementText().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        if (reader.name() != QLatin1String("info"))
            reader.skipCurrentElement();
    }
    if (reader.hasError())
        report(sink, reader.errorString());
    return false;
}

} // namespace orvia::config_toolkit::content
