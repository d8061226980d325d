/*
 * Holds the ordered device list of a design and derives ids from it, so an id follows from list
 * order and can change when the list does. Listings of stored and of planned devices share one
 * numbering helper, which makes their ids comparable. When the device selection changes, the
 * stored list is matched against the new one and each new device takes over the configuration of
 * one old device at most. The element counts as modified when its own flag is set, as after a list
 * change, or when a device reports a change.
 */
#include "toolkit/projmgmt/KvDesignFileElementDevices.h"

#include "toolkit/devicedb/KvDcDevice.h"

#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>

namespace orvia::config_toolkit::projmgmt {

namespace {

QString deviceId(const QString &mpn, int index)
{
    return QStringLiteral("%1[%2]").arg(mpn).arg(index);
}

// Ids and display names of a list given by its MPNs; fill completes each entry.
std::vector<KvDesignFileDeviceEntry> listEntries(const std::vector<QString> &mpns,
                                                 const std::function<void(size_t, KvDesignFileDeviceEntry &)> &fill)
{
    // Counting needs a full pass first, because the display name of a first occurrence depends on
    // whether another follows. The MPNs A, A, B give the ids "A[0]", "A[1]", "B[0]" and the
    // display names "A (0)", "A (1)", "B".
    QHash<QString, int> counts;
    for (const QString &mpn : mpns)
        ++counts[mpn];
    QHash<QString, int> passed;
    std::vector<KvDesignFileDeviceEntry> entries;
    entries.reserve(mpns.size());
    for (size_t i = 0; i < mpns.size(); ++i) {
        const QString &mpn = mpns[i];
        const int n = passed[mpn]++;
        KvDesignFileDeviceEntry entry;
        entry.id = deviceId(mpn, n).toStdString();
        // In a list of one device the display name stays empty; the id is set regardless.
        if (mpns.size() >= 2)
            entry.displayName = (counts[mpn] == 1 ? mpn : QStringLiteral("%1 (%2)").arg(mpn).arg(n)).toStdString();
        fill(i, entry);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The stored entry to take over the new entry's configuration: the same id at once, else the first whose
// library device has the same MPN, else the same die, else the same family.
std::vector<KvDesignFileDeviceEntry>::iterator findPartner(std::vector<KvDesignFileDeviceEntry> &old,
                                                           const KvDesignFileDeviceEntry &entry)
{
    const devicedb::KvDcDevice *wanted = entry.libraryDevice;
    auto byName = old.end();
    auto byDie = old.end();
    auto byFamily = old.end();
    for (auto candidate = old.begin(); candidate != old.end(); ++candidate) {
        // An id match may come later in the list than a weaker match, so the weaker ones are only
        // remembered until the scan ends.
        if (candidate->id == entry.id)
            return candidate;
        const devicedb::KvDcDevice *have = candidate->libraryDevice;
        // Name, die and family come from the library, so when either side has no library device
        // only the id can match.
        if (!have || !wanted)
            continue;
        // A candidate fills at most one slot, and the first to fill a slot keeps it, so ties go to
        // the earlier stored device.
        if (byName == old.end() && have->name == wanted->name)
            byName = candidate;
        else if (byDie == old.end() && have->studioDieViewPath == wanted->studioDieViewPath)
            byDie = candidate;
        else if (byFamily == old.end() && have->studioArchViewPath == wanted->studioArchViewPath)
            byFamily = candidate;
    }
    if (byName != old.end())
        return byName;
    return byDie != old.end() ? byDie : byFamily;
}

} // namespace

KvDesignFileElementDevices::KvDesignFileElementDevices(const std::vector<QString> &mpns,
                                                       personalities::IKvPersonalityTemplateMgr *templateManager)
    : m_templateManager(templateManager)
{
    for (const QString &mpn : mpns)
        m_devices.push_back(makeDevice(mpn));
}

std::shared_ptr<KvDesignFileElementDevice_v2> KvDesignFileElementDevices::makeDevice(const QString &mpn) const
{
    return std::make_shared<KvDesignFileElementDevice_v2>(
        mpn, std::make_shared<KvDesignFileElementPersonalities>(m_templateManager),
        std::make_shared<KvDesignFileElementNetlist>());
}

void KvDesignFileElementDevices::readXml(QXmlStreamReader &reader, int fileVersion)
{
    m_devices.clear();
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Device")) {
            reader.skipCurrentElement();
            continue;
        }
        // The empty MPN is a placeholder that readXml replaces from the element's attribute. Each
        // device gets its own configuration and netlist, so nothing is shared between devices that
        // were read.
        auto device = makeDevice(QString());
        device->readXml(reader, fileVersion);
        m_devices.push_back(std::move(device));
    }
    setModified(false);
}

void KvDesignFileElementDevices::writeXml(QXmlStreamWriter &writer)
{
    writer.writeStartElement(elementName());
    for (const auto &device : m_devices)
        device->writeXml(writer);
    writer.writeEndElement();
    setModified(false);
}

bool KvDesignFileElementDevices::isModified() const
{
    // The own flag covers changes to the list itself; edits inside a device are seen only by
    // asking the devices.
    if (IKvDesignFileElement::isModified())
        return true;
    for (const auto &device : m_devices) {
        if (device->isModified())
            return true;
    }
    return false;
}

std::vector<KvDesignFileDeviceEntry> KvDesignFileElementDevices::deviceIds(const KvLibraryDeviceRegistry &registry) const
{
    std::vector<QString> mpns;
    for (const auto &device : m_devices)
        mpns.push_back(device->mpn());
    return listEntries(mpns, [&](size_t i, KvDesignFileDeviceEntry &entry) {
        const auto found = registry.find(mpns[i]);
        entry.libraryDevice = found == registry.end() ? nullptr : found->second;
        entry.device = m_devices[i];
    });
}

std::vector<KvDesignFileDeviceEntry>
KvDesignFileElementDevices::makeDeviceIds(const std::vector<const devicedb::KvDcDevice *> &devices)
{
    std::vector<QString> mpns;
    for (const devicedb::KvDcDevice *device : devices)
        mpns.push_back(device->name);
    return listEntries(mpns, [&](size_t i, KvDesignFileDeviceEntry &entry) { entry.libraryDevice = devices[i]; });
}

std::map<QString, QString> KvDesignFileElementDevices::deviceIdsByMpn(const std::vector<QString> &mpns)
{
    std::map<QString, int> counts;
    std::map<QString, QString> ids;
    // Later occurrences overwrite earlier ones while the counter goes on: A, B, A ends with A as
    // "A[1]" and B as "B[0]".
    for (const QString &mpn : mpns)
        ids[mpn] = deviceId(mpn, counts[mpn]++);
    return ids;
}

KvDesignFileElementDevice_v2 *KvDesignFileElementDevices::device(const QString &id) const
{
    const std::string wanted = id.toStdString();
    // An empty registry is enough here because only the id and the stored element are used. The
    // returned pointer stays owned by this list and must not be kept across a call that replaces
    // the devices.
    for (const KvDesignFileDeviceEntry &entry : deviceIds({})) {
        if (entry.id == wanted)
            return entry.device.get();
    }
    return nullptr;
}

std::vector<KvDesignFileElementDevice_v2 *> KvDesignFileElementDevices::deviceList() const
{
    std::vector<KvDesignFileElementDevice_v2 *> list;
    for (const auto &device : m_devices)
        list.push_back(device.get());
    return list;
}

bool KvDesignFileElementDevices::hasSameMpns(const std::vector<const devicedb::KvDcDevice *> &devices) const
{
    if (devices.size() != m_devices.size())
        return false;
    for (size_t i = 0; i < devices.size(); ++i) {
        // Compares position by position, so the same MPNs in another order count as different.
        if (m_devices[i]->mpn() != devices[i]->name)
            return false;
    }
    return true;
}

std::unordered_map<std::string, std::string>
KvDesignFileElementDevices::mapDeviceIds(const std::vector<const devicedb::KvDcDevice *> &newDevices,
                                         const KvLibraryDeviceRegistry &registry, bool dryRun)
{
    std::unordered_map<std::string, std::string> mapping;
    // This is a local listing, so taking matched entries out of it below leaves the stored devices
    // alone, also in a dry run.
    std::vector<KvDesignFileDeviceEntry> old = deviceIds(registry);
    if (hasSameMpns(newDevices)) {
        // With an unchanged list every id maps to itself, and the stored devices and the modified
        // flag are left as they are.
        for (const KvDesignFileDeviceEntry &entry : old)
            mapping.emplace(entry.id, entry.id);
        return mapping;
    }
    std::vector<std::shared_ptr<KvDesignFileElementDevice_v2>> built;
    for (const KvDesignFileDeviceEntry &entry : makeDeviceIds(newDevices)) {
        const QString mpn = entry.libraryDevice->name;
        const auto partner = findPartner(old, entry);
        // A new device without a partner starts with an empty configuration and does not appear in
        // the mapping. An old device that nobody takes is missing from it as well.
        if (partner == old.end()) {
            built.push_back(makeDevice(mpn));
            continue;
        }
        mapping.emplace(partner->id, entry.id);
        built.push_back(std::make_shared<KvDesignFileElementDevice_v2>(mpn, *partner->device));
        // Removal keeps a second new device from taking the same configuration. It comes last
        // because it invalidates the iterator used in the two lines above.
        old.erase(partner);
    }
    if (!dryRun) {
        m_devices = std::move(built);
        setModified();
    }
    return mapping;
}

void KvDesignFileElementDevices::setFromLegacy(const KvDesignFileElementDevice_v1 &device,
                                               std::shared_ptr<KvDesignFileElementPersonalities> blockConfig,
                                               std::shared_ptr<KvDesignFileElementNetlist> netlist)
{
    m_devices.clear();
    m_devices.push_back(
        std::make_shared<KvDesignFileElementDevice_v2>(device.mpn(), std::move(blockConfig), std::move(netlist)));
    // The given parts are taken over without copying, and the flag marks that the list was
    // replaced.
    setModified();
}

} // namespace orvia::config_toolkit::projmgmt
