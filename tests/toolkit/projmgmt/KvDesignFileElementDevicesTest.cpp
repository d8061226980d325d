/*
 * Tests the stored device list of a design: how ids and display names follow from the MPNs, how
 * changes are tracked across reading and writing, and how stored devices are matched to a new list
 * of library parts. The plain tests use made-up MPNs and no template manager. The fixture tests
 * need real parts, so set-up builds a small library in a temporary folder, opens each part through
 * one cache and registers it by name. The mapping test then runs each case twice on fresh
 * elements, once dry and once for real, and compares object identities before and after.
 */
#include "toolkit/projmgmt/KvDesignFileElementDevices.h"

#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvDeviceDbCache.h"

#include "tests/toolkit/projmgmt/KvDesignFileTestSupport.h"
#include "tests/toolkit/projmgmt/KvProjMgmtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::projmgmt;
using orvia::test::readElement;
using orvia::test::writeElement;

namespace {

// The example library's parts, copied with their die and family folders; A, B and M share the TVK52 die, and a
// TVK53A part is added on a second die of the same family.
class ExampleParts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString family = m_dir.filePath(QStringLiteral("tvk5"));
        for (const char *part : { "tvk52/TVK52A-32QFN", "tvk52/TVK52B-24QFN", "tvk52/TVK52M-MOD20" })
            copyPart(QString::fromUtf8(part), family + QLatin1Char('/') + QString::fromUtf8(part));
        // The second-die part reuses the files of TVK52B-24QFN; only the die name inside
        // studio/view.xml is changed, while its info.xml and base/view.xml stay those of the
        // source part.
        const QString other = family + QStringLiteral("/tvk53/TVK53A-16QFN");
        copyPart(QStringLiteral("tvk52/TVK52B-24QFN"), other);
        QFile view(other + QStringLiteral("/studio/view.xml"));
        ASSERT_TRUE(view.open(QIODevice::ReadOnly));
        // The quotes belong to the search text, so only a value that is exactly TVK52 changes; a
        // longer one such as TVK52B-24QFN is left alone.
        const QByteArray params = view.readAll().replace("\"TVK52\"", "\"TVK53\"");
        view.close();
        orvia::test::writeFile(view.fileName(), params);
        for (const char *part : { "tvk52/TVK52A-32QFN", "tvk52/TVK52B-24QFN", "tvk52/TVK52M-MOD20", "tvk53/TVK53A-16QFN" }) {
            auto device = devicedb::KvDcDevice::open(QDir(family + QLatin1Char('/') + QString::fromUtf8(part)), &m_cache);
            ASSERT_TRUE(device.isSuccess()) << device.message().toStdString();
            // The raw pointer must be registered before the next line moves the owner away, after
            // which the result holds null. Moving the unique_ptr does not move the device, so the
            // registered pointer stays valid.
            m_registry.emplace(device.value()->name, device.value().get());
            m_devices.push_back(std::move(device.value()));
        }
    }

    static void copyPart(const QString &part, const QString &to)
    {
        const QString from = orvia::test::exampleDevicesPath() + QStringLiteral("/tvk5/") + part;
        for (const char *file : { "info.xml", "base/view.xml", "studio/view.xml" })
            orvia::test::writeFile(to + QLatin1Char('/') + QString::fromUtf8(file),
                                   orvia::test::readFile(from + QLatin1Char('/') + QString::fromUtf8(file)));
    }

    const devicedb::KvDcDevice *part(const char *mpn) const { return m_registry.at(QString::fromUtf8(mpn)); }

    // Members are destroyed in reverse order: the registry's raw pointers go before the devices
    // they point to, the devices before the cache they were opened with, and the folder with their
    // files last.
    QTemporaryDir m_dir;
    devicedb::KvDeviceDbCache m_cache;
    std::vector<std::unique_ptr<devicedb::KvDcDevice>> m_devices;
    KvLibraryDeviceRegistry m_registry;
    orvia::test::DesignEnvironment m_environment;
};

std::vector<QString> texts(std::initializer_list<const char *> items)
{
    std::vector<QString> out;
    for (const char *item : items)
        out.push_back(QString::fromUtf8(item));
    return out;
}

} // namespace

// An id is the MPN plus a counter that runs separately for each MPN in list order, so X, X, Y
// gives X[0], X[1], Y[0]. The display name shows the counter only for a repeated MPN, and is empty
// when the list holds a single device.
TEST(KvDesignFileElementDevices, IdsAndDisplayNames)
{
    const struct
    {
        std::vector<QString> mpns;
        std::vector<std::string> ids;
        std::vector<std::string> names;
    } cases[] = {
        { texts({ "X", "X", "Y" }), { "X[0]", "X[1]", "Y[0]" }, { "X (0)", "X (1)", "Y" } },
        { texts({ "X" }), { "X[0]" }, { "" } },
        { texts({ "Y", "X", "Y" }), { "Y[0]", "X[0]", "Y[1]" }, { "Y (0)", "X", "Y (1)" } },
    };
    for (const auto &c : cases) {
        KvDesignFileElementDevices devices(c.mpns, nullptr);
        // With an empty registry no MPN can be resolved, hence the null library devices expected
        // below.
        const auto entries = devices.deviceIds({});
        ASSERT_EQ(entries.size(), c.ids.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].id, c.ids[i]);
            EXPECT_EQ(entries[i].displayName, c.names[i]);
            EXPECT_EQ(entries[i].libraryDevice, nullptr);
            EXPECT_EQ(entries[i].device.get(), devices.deviceList()[i]);
        }
    }
    KvDesignFileElementDevices devices(texts({ "X", "X" }), nullptr);
    // A bare MPN is not an id, so the lookup returns null instead of picking the first X.
    EXPECT_EQ(devices.device(QStringLiteral("X")), nullptr);
    EXPECT_EQ(devices.device(QStringLiteral("X[1]")), devices.deviceList()[1]);
    // There is one id per MPN and the last occurrence wins: X, Y, X leaves X[1], not X[0].
    const auto byMpn = KvDesignFileElementDevices::deviceIdsByMpn(texts({ "X", "Y", "X" }));
    EXPECT_EQ(byMpn.at(QStringLiteral("X")), QStringLiteral("X[1]"));
    EXPECT_EQ(byMpn.at(QStringLiteral("Y")), QStringLiteral("Y[0]"));
}

TEST(KvDesignFileElementDevices, ReadSkipsOtherChildrenAndDeviceTracksItsParts)
{
    // Reading replaces the earlier list: OLD is gone afterwards and only A remains.
    KvDesignFileElementDevices devices(texts({ "OLD" }), nullptr);
    ASSERT_EQ(orvia::test::readElement(devices, QStringLiteral("<Devices><Library name=\"x\"/><Device mpn=\"A\"><Other/>"
                                                               "<Netlist/></Device></Devices>")),
              QString());
    ASSERT_EQ(devices.deviceList().size(), 1u);
    auto *device = devices.deviceList()[0];
    EXPECT_EQ(device->mpn(), QStringLiteral("A"));
    EXPECT_FALSE(devices.isModified());
    // A change deep in the netlist must show on the device and on the whole list, since both
    // report the state of their parts.
    device->netlist()->setModified();
    EXPECT_TRUE(device->isModified());
    EXPECT_TRUE(devices.isModified());
    // Writing clears the flags down to the netlist, which gives the MPN checks below a clean
    // start.
    writeElement(devices);
    EXPECT_FALSE(device->netlist()->isModified());
    // Setting the MPN it already has is not a change; only a different value sets the flag.
    device->setMpn(QStringLiteral("A"));
    EXPECT_FALSE(device->isModified());
    device->setMpn(QStringLiteral("B"));
    EXPECT_TRUE(device->isModified());
}

TEST_F(ExampleParts, MapsDevicesByIdMpnDieAndFamily)
{
    const struct
    {
        const char *name;
        std::vector<const char *> stored;
        std::vector<const char *> wanted;
        // Pairs run from stored id to new id. An added device has no pair, and neither has a
        // stored device that nothing takes over: "mpn before die" stores two devices but expects
        // one pair.
        std::vector<std::pair<std::string, std::string>> mapping;
        // In "mpn without id" the wanted TVK52B-24QFN takes stored position 0 through the shared
        // die, and the wanted TVK52A-32QFN takes position 1 through its MPN, so stored id [1]
        // becomes [0].
        std::vector<int> sharedFrom; // per new device, the stored position whose configuration it takes, or -1
    } cases[] = {
        { "same list", { "TVK52A-32QFN" }, { "TVK52A-32QFN" }, { { "TVK52A-32QFN[0]", "TVK52A-32QFN[0]" } }, { 0 } },
        { "same die", { "TVK52A-32QFN" }, { "TVK52B-24QFN" }, { { "TVK52A-32QFN[0]", "TVK52B-24QFN[0]" } }, { 0 } },
        { "same family", { "TVK52A-32QFN" }, { "TVK53A-16QFN" }, { { "TVK52A-32QFN[0]", "TVK53A-16QFN[0]" } }, { 0 } },
        { "added device", { "TVK52A-32QFN" }, { "TVK52A-32QFN", "TVK52B-24QFN" },
          { { "TVK52A-32QFN[0]", "TVK52A-32QFN[0]" } }, { 0, -1 } },
        // The same MPN wins over the earlier entry of the same die; the id match wins over everything.
        { "mpn before die", { "TVK52B-24QFN", "TVK52A-32QFN" }, { "TVK52A-32QFN" },
          { { "TVK52A-32QFN[0]", "TVK52A-32QFN[0]" } }, { 1 } },
        { "mpn without id", { "TVK52A-32QFN", "TVK52A-32QFN" }, { "TVK52B-24QFN", "TVK52A-32QFN" },
          { { "TVK52A-32QFN[0]", "TVK52B-24QFN[0]" }, { "TVK52A-32QFN[1]", "TVK52A-32QFN[0]" } }, { 0, 1 } },
        { "reordered", { "TVK52A-32QFN", "TVK52B-24QFN" }, { "TVK52B-24QFN", "TVK52A-32QFN" },
          { { "TVK52B-24QFN[0]", "TVK52B-24QFN[0]" }, { "TVK52A-32QFN[0]", "TVK52A-32QFN[0]" } }, { 1, 0 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> stored;
        for (const char *mpn : c.stored)
            stored.push_back(QString::fromUtf8(mpn));
        std::vector<const devicedb::KvDcDevice *> wanted;
        for (const char *mpn : c.wanted)
            wanted.push_back(part(mpn));
        for (bool dryRun : { true, false }) {
            KvDesignFileElementDevices devices(stored, m_environment.templateManager());
            const auto before = devices.deviceList();
            // These addresses are only compared later, never followed, because a device that is
            // not taken over may be gone after the mapping.
            std::vector<KvDesignFileElementPersonalities *> configs;
            for (auto *device : before)
                configs.push_back(device->blockConfig().get());
            const auto mapping = devices.mapDeviceIds(wanted, m_registry, dryRun);
            EXPECT_EQ(mapping.size(), c.mapping.size());
            // The size check above catches surplus pairs; a missing key shows up here as "none".
            for (const auto &[from, to] : c.mapping)
                EXPECT_EQ(mapping.count(from) ? mapping.at(from) : std::string("none"), to) << from;
            // Mapping a list onto itself changes nothing even in a real run, so the same device
            // objects must still be there.
            const bool unchanged = dryRun || c.stored == c.wanted;
            EXPECT_EQ(devices.isModified(), !unchanged);
            if (unchanged) {
                EXPECT_EQ(devices.deviceList(), before);
                continue;
            }
            const auto after = devices.deviceList();
            ASSERT_EQ(after.size(), c.wanted.size());
            for (size_t i = 0; i < after.size(); ++i) {
                EXPECT_EQ(after[i]->mpn(), QString::fromUtf8(c.wanted[i]));
                // A matched device takes over the very configuration object of the stored one, not
                // a copy. An added device must have one that belonged to no stored device.
                if (c.sharedFrom[i] >= 0)
                    EXPECT_EQ(after[i]->blockConfig().get(), configs[c.sharedFrom[i]]);
                else
                    EXPECT_TRUE(std::find(configs.begin(), configs.end(), after[i]->blockConfig().get()) == configs.end());
            }
        }
    }
}

TEST_F(ExampleParts, DeviceIdsNameTheLibraryDevice)
{
    KvDesignFileElementDevices devices(texts({ "TVK52A-32QFN", "UNKNOWN" }), nullptr);
    const auto entries = devices.deviceIds(m_registry);
    EXPECT_EQ(entries[0].libraryDevice, part("TVK52A-32QFN"));
    EXPECT_EQ(entries[1].libraryDevice, nullptr);
    // Both lists have two entries and start with the same MPN, yet they differ, because the second
    // entry counts too.
    EXPECT_TRUE(devices.hasSameMpns({ part("TVK52A-32QFN"), part("TVK52A-32QFN") }) == false);
    // Ids can also be made from library parts alone. The counter works as for stored devices, but
    // there is no stored device to refer to, so that field stays empty.
    const auto made = KvDesignFileElementDevices::makeDeviceIds({ part("TVK52B-24QFN"), part("TVK52B-24QFN") });
    EXPECT_EQ(made[1].id, "TVK52B-24QFN[1]");
    EXPECT_EQ(made[1].displayName, "TVK52B-24QFN (1)");
    EXPECT_EQ(made[1].libraryDevice, part("TVK52B-24QFN"));
    EXPECT_FALSE(made[1].device);
}
