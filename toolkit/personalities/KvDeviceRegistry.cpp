#include "toolkit/personalities/KvDeviceRegistry.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "shell/KvXmlEntityCheck.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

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

} // namespace

void findSupportedKits(KvDeviceRegistry &registry, const QDir &root, const KvErrorSink *sink)
{
    registry.kits = qEnvironmentVariable("KV_SUPPORTED_KITS").split(QLatin1Char(','), Qt::KeepEmptyParts);
    scanDeviceFolder(registry, QDir(root.absolutePath()), sink);
}

void scanDeviceFolder(KvDeviceRegistry &registry, const QDir &folder, const KvErrorSink *sink)
{
    QDirIterator entries(folder.absolutePath());
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        if (entries.fileName() == QLatin1String(".") || entries.fileName() == QLatin1String("..") || !entry.isDir())
            continue;
        const QDir subfolder(entry.absoluteFilePath());
        if (hasInfoFile(subfolder))
            scanDeviceFolder(registry, subfolder, sink);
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
    if (devicedb::openWithinLimits(file).isFailure()) {
        report(sink, trDeviceRegistry("Cannot open file '%1'.").arg(path));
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
