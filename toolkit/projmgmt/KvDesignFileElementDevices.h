#pragma once

#include "toolkit/projmgmt/IKvDesignFileElement.h"
#include "toolkit/projmgmt/KvDesignFileDeviceEntry.h"
#include "toolkit/projmgmt/KvDesignFileElementDevice_v1.h"
#include "toolkit/projmgmt/KvDesignFileElementDevice_v2.h"

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::personalities {
class IKvPersonalityTemplateMgr;
}

namespace orvia::config_toolkit::projmgmt {

// The devices of the design, in order. A device's id is its MPN and its position among the devices of that MPN,
// "X[0]", "X[1]"; ids are computed from the list, never stored.
class KvDesignFileElementDevices : public IKvDesignFileElement
{
public:
    KvDesignFileElementDevices(const std::vector<QString> &mpns,
                               personalities::IKvPersonalityTemplateMgr *templateManager);

    QString elementName() const override { return QStringLiteral("Devices"); }
    void readXml(QXmlStreamReader &reader, int fileVersion) override;
    void writeXml(QXmlStreamWriter &writer) override;
    bool isModified() const override;

    std::vector<KvDesignFileDeviceEntry> deviceIds(const KvLibraryDeviceRegistry &registry) const;
    static std::vector<KvDesignFileDeviceEntry> makeDeviceIds(const std::vector<const devicedb::KvDcDevice *> &devices);
    // Each MPN's id of its last occurrence in the list.
    static std::map<QString, QString> deviceIdsByMpn(const std::vector<QString> &mpns);
    KvDesignFileElementDevice_v2 *device(const QString &id) const;
    std::vector<KvDesignFileElementDevice_v2 *> deviceList() const;
    bool hasSameMpns(const std::vector<const devicedb::KvDcDevice *> &devices) const;
    // Moves the stored devices' configuration onto a new device list, matching by id, MPN, die and family; gives
    // old id -> new id. A dry run changes nothing.
    std::unordered_map<std::string, std::string> mapDeviceIds(const std::vector<const devicedb::KvDcDevice *> &newDevices,
                                                              const KvLibraryDeviceRegistry &registry, bool dryRun);
    void setFromLegacy(const KvDesignFileElementDevice_v1 &device,
                       std::shared_ptr<KvDesignFileElementPersonalities> blockConfig,
                       std::shared_ptr<KvDesignFileElementNetlist> netlist);

private:
    std::shared_ptr<KvDesignFileElementDevice_v2> makeDevice(const QString &mpn) const;

    std::vector<std::shared_ptr<KvDesignFileElementDevice_v2>> m_devices;
    personalities::IKvPersonalityTemplateMgr *m_templateManager;
};

} // namespace orvia::config_toolkit::projmgmt
