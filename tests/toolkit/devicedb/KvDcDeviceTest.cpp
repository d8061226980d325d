/*
 * Opens device folders, from the example library or written into temporary folders, and checks
 * what can be derived from them: parameters, availability, pin packages, woundings, IP
 * connectivity and block profiles. A device is opened from its part folder and finds shared data
 * in the die folder above it and the family folder above that. Files are loaded through a cache
 * which the device refers to by pointer, so the tests declare the cache before the devices. Many
 * faults in the library data show up only when the dependent data is first asked for, so several
 * tests open a device successfully and expect the error later.
 */
#include "toolkit/devicedb/KvDcDevice.h"

#include "KvDeviceDbTestSupport.h"
#include "toolkit/devicedb/KvDeviceWoundings.h"
#include "toolkit/devicedb/KvHwBlockProfileLookup.h"
#include "toolkit/devicedb/KvHwIpBlocks.h"
#include "toolkit/devicedb/KvModulePinPackage.h"

#include <QDirIterator>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::devicedb;
using fitter::fitlib::KvFitChipLocation;

namespace {

// Returns null after recording a failure, because an ASSERT cannot be used in a function that
// returns a value. The cache must outlive the device, which keeps the pointer.
std::unique_ptr<KvDcDevice> openExample(const char *part, KvDeviceDbCache &cache)
{
    auto result = KvDcDevice::open(QDir(orvia::test::exampleDiePath(QString::fromUtf8(part))), &cache);
    EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
    return result.isSuccess() ? std::move(result.value()) : nullptr;
}

// A null string leaves the file out, while an empty one still writes it with empty content.
// Callers therefore pass QString() for a missing file and QStringLiteral("") for a device without
// parameters.
void writeDevice(const QTemporaryDir &dir, const QString &part, const QString &params, const QString &vendor)
{
    if (!params.isNull())
        orvia::test::writeText(dir, part + QStringLiteral("/studio/view.xml"),
                               QStringLiteral("<Parameters xml_version=\"1\">%1</Parameters>").arg(params));
    // The nested vendor "x" comes first on purpose: a reader that took the first vendor element at
    // any depth would find the wrong one and the device would count as unavailable.
    if (!vendor.isNull())
        orvia::test::writeText(
            dir, part + QStringLiteral("/base/view.xml"),
            QStringLiteral("<baseview><other><vendor>x</vendor></other><vendor>%1</vendor></baseview>").arg(vendor));
}

bool wounded(const KvDeviceWoundings &woundings, const char *location)
{
    return woundings.isWounded(KvFitChipLocation(QString::fromUtf8(location)));
}

} // namespace

TEST(KvDcDevice, OpensExampleDevices)
{
    KvDeviceDbCache cache;
    auto device = openExample("TVK52A-32QFN", cache);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->name, QStringLiteral("TVK52A-32QFN"));
    EXPECT_TRUE(device->available);
    EXPECT_EQ(device->params.value(QStringLiteral("Package")), QStringLiteral("32-QFN"));
    // The two paths lie at different levels: the wexel view belongs to the die folder that holds
    // the part, the studio arch view to the family folder one level higher. They are cleaned
    // before comparing so that only the place they lead to matters.
    EXPECT_EQ(QDir::cleanPath(device->wexelViewPath), orvia::test::exampleDiePath(QStringLiteral("wexel/view.xml")));
    EXPECT_EQ(QDir::cleanPath(device->studioArchViewPath),
              orvia::test::exampleDevicesPath() + QStringLiteral("/tvk5/studio/view.xml"));
    EXPECT_EQ(device->cache, &cache);

    // Every view and layout of the die loads through the cache, the protected IP blocks file included.
    const auto ipBlocks = device->loadViaWexelDieView<korpa_arch::KvHwIpBlocks>(
        device->wexelViewPath, false, [](const korpa_arch::KvHwKorpaWexelDieView &v) { return v.ipBlocksFile; },
        korpa_arch::readHwKorpaWexelDieView, korpa_arch::readHwIpBlocks, nullptr);
    ASSERT_TRUE(ipBlocks.isSuccess()) << ipBlocks.message().toStdString();
    EXPECT_EQ(ipBlocks.value()->blocks.at(QStringLiteral("zedo")).at(0).parameters.value(QStringLiteral("CHANNELS")),
              2);
    // The size is taken before the second part is opened. Both parts share a die, so neither
    // opening the second nor loading its IP blocks may add an entry.
    const int loaded = cache.size();
    auto again = openExample("TVK52B-24QFN", cache);
    again->loadViaWexelDieView<korpa_arch::KvHwIpBlocks>(
        again->wexelViewPath, false, [](const korpa_arch::KvHwKorpaWexelDieView &v) { return v.ipBlocksFile; },
        korpa_arch::readHwKorpaWexelDieView, korpa_arch::readHwIpBlocks, nullptr);
    EXPECT_EQ(cache.size(), loaded);
}

TEST(KvDcDevice, OpenFailuresAndAvailability)
{
    QTemporaryDir dir;
    KvDeviceDbCache cache;
    // Only the base view exists here, so the error has to name the studio view. A folder that does
    // not exist at all gives the same kind of message.
    writeDevice(dir, QStringLiteral("nostudio"), QString(), QStringLiteral("Varnel"));
    EXPECT_EQ(KvDcDevice::open(QDir(dir.filePath(QStringLiteral("nostudio"))), &cache).message(),
              QStringLiteral("Cannot open file '%1'").arg(dir.filePath(QStringLiteral("nostudio/studio/view.xml"))));
    EXPECT_EQ(KvDcDevice::open(QDir(dir.filePath(QStringLiteral("none"))), &cache).message(),
              QStringLiteral("Cannot open file '%1'").arg(dir.filePath(QStringLiteral("none/studio/view.xml"))));
    // With the studio view in place the missing base view is the next obstacle, and its message
    // adds that the vendor is not loaded.
    writeDevice(dir, QStringLiteral("nobase"), QStringLiteral("<Param name=\"a\" value=\"1\"/>"), QString());
    EXPECT_EQ(KvDcDevice::open(QDir(dir.filePath(QStringLiteral("nobase"))), &cache).message(),
              QStringLiteral("Cannot open file '%1'. Device vendor not loaded.")
                  .arg(dir.filePath(QStringLiteral("nobase/base/view.xml"))));
    // The unclosed Param element makes the XML malformed. Only the failure is checked, not the
    // wording of the parser's message.
    writeDevice(dir, QStringLiteral("broken"), QStringLiteral("<Param name=\"a\""), QStringLiteral("Varnel"));
    EXPECT_TRUE(KvDcDevice::open(QDir(dir.filePath(QStringLiteral("broken"))), &cache).isFailure());

    // The first of two parameters with the same name wins. If the second did, "Deleted" would make
    // the device unavailable. The vendor in capitals and the lower-case "none" also show that case
    // is ignored.
    writeDevice(dir, QStringLiteral("dup"),
                QStringLiteral(
                    "<Param name=\"PartAvailability\" value=\"x\"/><Param name=\"PartAvailability\" value=\"Deleted\"/>"
                    "<Param name=\"Next_Best_Alt_Part\" value=\"none\"/>"),
                QStringLiteral("VARNEL"));
    const auto dup = KvDcDevice::open(QDir(dir.filePath(QStringLiteral("dup"))), &cache);
    ASSERT_TRUE(dup.isSuccess());
    EXPECT_EQ(dup.value()->params.value(QStringLiteral("PartAvailability")), QStringLiteral("x"));
    EXPECT_TRUE(dup.value()->available);

    // A device is available only if three things hold together: an availability is given and is
    // not "deleted", the alternative part is given and is "none", and the vendor matches. A null
    // pointer in the table means that the parameter is absent.
    const struct
    {
        const char *availability;
        const char *alternative;
        const char *vendor;
        bool available;
    } cases[] = {
        { "Production", "None", "varnel", true },    { "deleted", "None", "Varnel", false },
        { nullptr, "None", "Varnel", false },        { "Production", nullptr, "Varnel", false },
        { "Production", "TVK52B", "Varnel", false }, { "Production", "None", "Other", false },
    };
    for (const auto &c : cases) {
        // Absent parameters are not inserted at all, since an empty value would be a different
        // case from a missing one.
        QHash<QString, QString> params;
        if (c.availability)
            params.insert(QStringLiteral("PartAvailability"), QString::fromUtf8(c.availability));
        if (c.alternative)
            params.insert(QStringLiteral("Next_Best_Alt_Part"), QString::fromUtf8(c.alternative));
        EXPECT_EQ(KvDcDevice::partAvailability(params, QString::fromUtf8(c.vendor)), c.available);
    }
}

TEST(KvDcDevice, PinPackagesAndDisplayNames)
{
    KvDeviceDbCache cache;
    auto a = openExample("TVK52A-32QFN", cache);
    auto b = openExample("TVK52B-24QFN", cache);
    auto m = openExample("TVK52M-MOD20", cache);
    const auto packageA = a->pinPackage();
    ASSERT_TRUE(packageA.isSuccess()) << packageA.message().toStdString();
    EXPECT_EQ(packageA.value()->name(), QStringLiteral("32-QFN"));
    EXPECT_EQ(packageA.value()->pins().size(), 32u);
    EXPECT_EQ(packageA.value()->size(), std::make_pair(8, 8));
    // The results are pointers, so equality means that the second call returns the same package
    // object instead of building another.
    EXPECT_EQ(packageA.value(), a->pinPackage().value());
    EXPECT_EQ(packageA.value()->padDisplayName(1, 3), QStringLiteral("P1[3]"));
    // A pad that the package does not have gives an empty name, not an error.
    EXPECT_TRUE(packageA.value()->padDisplayName(9, 9).isEmpty());

    // The pointer is used after the temporary result is gone, so it relies on the package not
    // being owned by that result.
    const KvPinPackage *packageB = b->pinPackage().value();
    // Port pins 6 and 7 of port 1 share one package pin here. Both names start with the pin's name
    // P1[6], and the part in brackets tells which pad was asked for.
    EXPECT_EQ(packageB->padDisplayName(1, 6), QStringLiteral("P1[6] (pad: P1[6])"));
    EXPECT_EQ(packageB->padDisplayName(1, 7), QStringLiteral("P1[6] (pad: P1[7])"));
    EXPECT_TRUE(packageB->padDisplayName(2, 5).isEmpty());
    // A supply pin has a pad type but no port pins, so code that walks port pins must cope with an
    // empty list.
    const auto &vdd = packageB->pins().front();
    EXPECT_EQ(packageB->padTypes(vdd), std::set<int>({ int(korpa_arch::KvHwPad::PadType::PWR) }));
    EXPECT_TRUE(packageB->portPins(vdd).empty());
    const auto &p00 = packageB->pins().at(3);
    EXPECT_EQ(packageB->portPins(p00), (std::vector<std::pair<int, int>> { { 0, 0 } }));
    EXPECT_EQ(packageB->padFunctions(p00).size(), 2u); // bus A on its analog line, and SWD

    const auto module = m->pinPackage();
    ASSERT_TRUE(module.isSuccess()) << module.message().toStdString();
    // A module part gets its own package class through the same call, and callers see it only as
    // the common base type.
    EXPECT_NE(dynamic_cast<const KvModulePinPackage *>(module.value()), nullptr);
    EXPECT_EQ(module.value()->name(), QStringLiteral("MOD20"));
    EXPECT_EQ(module.value()->layout(), korpa_arch::KvHwPinPackage::LayoutType::PERIMETER_2_SIDE_OUTER);
    EXPECT_EQ(module.value()->pins().size(), 20u);
    EXPECT_EQ(module.value()->padDisplayName(0, 2), QStringLiteral("MP0.2"));
    for (const auto &pin : module.value()->pins()) {
        // This pin has no pads, yet it still reports the ground type, so its type cannot come from
        // a pad list.
        if (pin.name == QStringLiteral("SHIELD_GND")) {
            EXPECT_TRUE(pin.pads.empty());
            EXPECT_EQ(module.value()->padTypes(pin), std::set<int>({ int(korpa_arch::KvHwPad::PadType::GND) }));
        }
        // One module pin can join several pads, so a pin must not be assumed to stand for a single
        // pad.
        if (pin.name == QStringLiteral("MP1.6")) {
            EXPECT_EQ(pin.pads.size(), 2u);
        }
    }
}

// Missing parameters or names in the library data are failures naming the file, never exceptions.
TEST(KvDcDevice, BrokenPackageDataIsReported)
{
    QTemporaryDir dir;
    const QString die = dir.filePath(QStringLiteral("fam/die"));
    orvia::test::writeText(dir, QStringLiteral("fam/die/wexel/view.xml"),
                           QStringLiteral("<Files xml_version=\"1\"><Pins file=\"pins\"/></Files>"));
    // The real pins file is copied so that it loads properly; the "99-BGA" case then fails at the
    // package lookup and not at reading the file.
    orvia::test::writeFile(die + QStringLiteral("/wexel/pins.kvdata"),
                           orvia::test::readFile(orvia::test::exampleDiePath(QStringLiteral("wexel/pins.kvdata"))));
    orvia::test::writeText(dir, QStringLiteral("fam/die/studio/view.xml"), QStringLiteral("<View xml_version=\"1\"/>"));
    // In the error texts %1 stands for the die folder. The first two messages name the part's own
    // view, the third the shared pins file and the last the die's studio view, that is, the file
    // in which the data is missing.
    const struct
    {
        const char *part;
        const char *params;
        const char *error;
    } cases[] = {
        { "nopkg", "<Param name=\"DeviceDie\" value=\"d\"/>",
          "%1/nopkg/studio/view.xml: the device parameter 'Package' is missing." },
        { "nodie", "<Param name=\"Package\" value=\"32-QFN\"/>",
          "%1/nodie/studio/view.xml: the device parameter 'DeviceDie' is missing." },
        { "badpkg", "<Param name=\"Package\" value=\"99-BGA\"/><Param name=\"DeviceDie\" value=\"d\"/>",
          "%1/wexel/pins.kvdata: the package '99-BGA' is not in the pins file." },
        { "badmod",
          "<Param name=\"Package\" value=\"M\"/><Param name=\"DeviceDie\" value=\"d\"/><Param name=\"Module\" "
          "value=\"1\"/>",
          "%1/studio/view.xml: the module package 'M' is not listed." },
    };
    KvDeviceDbCache cache;
    for (const auto &c : cases) {
        const QString part = QStringLiteral("fam/die/") + QString::fromUtf8(c.part);
        writeDevice(dir, part, QString::fromUtf8(c.params), QStringLiteral("Varnel"));
        auto device = KvDcDevice::open(QDir(dir.filePath(part)), &cache);
        // Opening succeeds in these cases, because the package parameters are not checked until
        // the package is needed.
        ASSERT_TRUE(device.isSuccess());
        const auto package = device.value()->pinPackage();
        EXPECT_EQ(QDir::cleanPath(package.message()), QString::fromUtf8(c.error).arg(die)) << c.part;
        // This constructor has no way to return an error, so with a broken package it must simply
        // report the pin as not wounded.
        KvDeviceWoundings woundings(*device.value());
        EXPECT_FALSE(woundings.isWounded(KvFitChipLocation(QStringLiteral("ioss[0].port[0].pin[0]"))));
        KvDeviceWoundings collected;
        // collectWoundings does the same work but hands back the package error, and the pin stays
        // unwounded in the collection it was given.
        const KvError collecting = device.value()->collectWoundings(collected);
        EXPECT_EQ(QDir::cleanPath(collecting.message()), QString::fromUtf8(c.error).arg(die)) << c.part;
        EXPECT_FALSE(collected.isWounded(KvFitChipLocation(QStringLiteral("ioss[0].port[0].pin[0]"))));
    }
}

TEST(KvDcDevice, WoundingsOfExampleParts)
{
    KvDeviceDbCache cache;
    auto a = openExample("TVK52A-32QFN", cache);
    auto b = openExample("TVK52B-24QFN", cache);
    const KvDeviceWoundings full(*a);
    const KvDeviceWoundings small(*b);
    // Collecting into an empty object must agree with the constructor: port 2 pin 7 is wounded for
    // the 24-pin part both ways.
    KvDeviceWoundings collected;
    EXPECT_TRUE(b->collectWoundings(collected).isSuccess());
    EXPECT_TRUE(collected.isWounded(KvFitChipLocation(QStringLiteral("ioss[0].port[2].pin[7]"))));
    // The columns are the 32-pin part and the 24-pin part. A wounding does not spread upwards:
    // port 2 itself stays usable in the smaller part although its pin 7 is wounded. Pin 7 of port
    // 1 is not wounded either, since sharing a package pin still counts as bonded.
    const struct
    {
        const char *location;
        bool a;
        bool b;
    } cases[] = {
        { "tcpwm[0]", false, true }, // HAS_TCPWM = N
        { "tcpwm[0].cnt[1]", false, true }, // also listed by REMOVED_TCPWM_COUNTERS = 1
        { "tcpwm[0].cnt[0]", false, true },
        { "zedo[0].mibo[0]", false, true }, // ZEDO_MIBO = NA
        { "zedo[0].zedo[1]", false, true }, // ZEDO_DISABLED_CHANNELS lists 1
        { "zedo[0].zedo[0]", false, false },
        { "ioss[0].port[2].pin[7]", false, true }, // not bonded in 24-QFN
        { "ioss[0].port[1].pin[7]", false, false }, // bonded together with pin 6
        { "ioss[0].port[3].pin[2]", false, true },
        { "ioss[0].port[3].pin[4]", true, true }, // no such pad in any package
        { "ioss[0].port[2]", false, false },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(wounded(full, c.location), c.a) << c.location;
        EXPECT_EQ(wounded(small, c.location), c.b) << c.location;
    }
}

TEST(KvDeviceWoundings, PredicatesAndLookupOrder)
{
    KvDeviceWoundings woundings;
    // A key without indices is a type path and covers every instance. The predicate then looks at
    // the index of the location asked for, so "3;5" wounds unit[3] and unit[5] but not unit[4].
    woundings.entry(QStringLiteral("alpha.unit"))
        .push_back(KvDeviceWoundings::valueListsLocation(QStringLiteral("3;5")));
    // Here the index is fixed when the entry is made and the location's own index plays no part. 2
    // is in the list "0x0;0x2", so list values may be hexadecimal.
    woundings.entry(QStringLiteral("B[0]")).push_back(KvDeviceWoundings::valueListsIndex(2, QStringLiteral("0x0;0x2")));
    // "ALL" is not a wildcard for this predicate: index 2 is not found in it and C[0] stays
    // unwounded.
    woundings.entry(QStringLiteral("C[0]")).push_back(KvDeviceWoundings::valueListsIndex(2, QStringLiteral("ALL")));
    woundings.entry(QStringLiteral("x")).push_back(KvDeviceWoundings::always());
    // The full text is looked up before the type path. For x[1] this entry answers no, as 1 is not
    // in "0", and the unconditional entry under "x" is not consulted; x[0] has no entry of its own
    // and falls back to it.
    woundings.entry(QStringLiteral("x[1]")).push_back(KvDeviceWoundings::valueListsLocation(QStringLiteral("0")));
    EXPECT_TRUE(wounded(woundings, "alpha[0].unit[3]"));
    EXPECT_TRUE(wounded(woundings, "alpha[0].unit[5]"));
    EXPECT_FALSE(wounded(woundings, "alpha[0].unit[4]"));
    EXPECT_TRUE(wounded(woundings, "B[0]"));
    EXPECT_FALSE(wounded(woundings, "C[0]"));
    EXPECT_TRUE(wounded(woundings, "x[0]"));
    EXPECT_FALSE(wounded(woundings, "x[1]")); // an entry under the full text hides the type path
}

TEST(KvDcDevice, IpConnectivityAndProfiles)
{
    KvDeviceDbCache cache;
    auto a = openExample("TVK52A-32QFN", cache);
    const auto zedo = a->ipConnectivity(QStringLiteral("zedo"), 1);
    ASSERT_TRUE(zedo.isSuccess()) << zedo.message().toStdString();
    EXPECT_EQ(zedo.value()->type, QStringLiteral("zedo"));
    EXPECT_TRUE(a->ipConnectivity(QStringLiteral("gpio_port"), 1).isSuccess());
    // A known name with an unknown version is reported as not found, with no fallback to version
    // 1.
    EXPECT_EQ(a->ipConnectivity(QStringLiteral("zedo"), 7).message(),
              QStringLiteral("IP Connectivity with name 'zedo', version '7' not found."));
    // The name contains a placeholder on purpose. Filling in the name and the version one after
    // the other would turn 'z%2' into 'z7', so they have to be inserted in a single step.
    EXPECT_EQ(a->ipConnectivity(QStringLiteral("z%2"), 7).message(),
              QStringLiteral("IP Connectivity with name 'z%2', version '7' not found."));

    const auto profile = findHwBlockProfile(*a, QStringLiteral("zedo[0].zedo[0]"));
    ASSERT_TRUE(profile.isSuccess());
    EXPECT_EQ(profile.value().displayName, QStringLiteral("Touch Sensing"));
    // A block without a profile of its own is not an error; the lookup succeeds with the default
    // profile.
    EXPECT_EQ(findHwBlockProfile(*a, QStringLiteral("zedo[0]")).value(), KvHwBlockProfile::defaultProfile());
    QList<KvHwBlockProfile> profiles;
    appendArchViewProfiles(profiles, *a);
    // The temporary device lives until the end of the full statement, which is long enough for the
    // call; the profiles in the list are used after it is gone.
    appendArchViewProfiles(profiles, *openExample("TVK52B-24QFN", cache));
    EXPECT_EQ(profiles.size(), 6);
    // The CPU subsystem writes the board's peripheral configuration.
    EXPECT_EQ(findHwBlockProfile(*a, QStringLiteral("cpuss[0]")).value().fileName, QStringLiteral("peripherals"));
}

TEST(KvDcDevice, ConnectivityTableSkipsBrokenFiles)
{
    QTemporaryDir dir;
    // The connectivity folder is given relative to the view's own folder, so "../conn" in
    // fam/studio leads to fam/conn.
    orvia::test::writeText(dir, QStringLiteral("fam/studio/view.xml"),
                           QStringLiteral("<View xml_version=\"1\"><Connectivity location=\"../conn\"/></View>"));
    orvia::test::writeText(dir, QStringLiteral("fam/conn/a.xml"),
                           QStringLiteral("<ArchIP xml_version=\"1\" type=\"a\" sas_name=\"a\" sas_version=\"1\"/>"));
    // The broken file sits in a subfolder and its element is never closed. It must be passed over
    // without spoiling the entry from a.xml.
    orvia::test::writeText(dir, QStringLiteral("fam/conn/sub/b.xml"),
                           QStringLiteral("<ArchIP xml_version=\"1\" sas_name=\"b\""));
    writeDevice(dir, QStringLiteral("fam/die/dev"), QStringLiteral(""), QStringLiteral("Varnel"));
    KvDeviceDbCache cache;
    auto device = KvDcDevice::open(QDir(dir.filePath(QStringLiteral("fam/die/dev"))), &cache);
    ASSERT_TRUE(device.isSuccess());
    EXPECT_TRUE(device.value()->ipConnectivity(QStringLiteral("a"), 1).isSuccess());
    // The broken file is not mentioned in the error: its entry is just not there, so the lookup
    // fails like that of any unknown name.
    EXPECT_EQ(device.value()->ipConnectivity(QStringLiteral("b"), 0).message(),
              QStringLiteral("IP Connectivity with name 'b', version '0' not found."));

    // This family has no studio view. The device opens all the same, and the missing file is
    // reported only when connectivity is asked for.
    writeDevice(dir, QStringLiteral("other/die/dev"), QStringLiteral(""), QStringLiteral("Varnel"));
    auto noArch = KvDcDevice::open(QDir(dir.filePath(QStringLiteral("other/die/dev"))), &cache);
    EXPECT_EQ(noArch.value()->ipConnectivity(QStringLiteral("a"), 1).message(),
              QStringLiteral("%1: No such file or directory").arg(noArch.value()->studioArchViewPath));
}

// A corrupt port number in the pins file must not send the package woundings through billions of port pins.
TEST(KvDcDevice, HugePortNumberIsReportedNotWalked)
{
    QTemporaryDir dir;
    const QString family = dir.filePath(QStringLiteral("tvk5"));
    // The example family is copied file by file with its folder structure, because the device
    // finds the die and family data by their place relative to the part.
    QDirIterator files(orvia::test::exampleDevicesPath() + QStringLiteral("/tvk5"), QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString relative
            = QDir(orvia::test::exampleDevicesPath() + QStringLiteral("/tvk5")).relativeFilePath(source);
        QByteArray content = orvia::test::readFile(source);
        if (relative == QStringLiteral("tvk52/wexel/pins.kvdata")) {
            // Without this check a change in the example data would make the replacement do
            // nothing, and the test would run on an intact copy.
            ASSERT_TRUE(content.contains("port=\"0\" port_pin=\"0\""));
            content.replace("port=\"0\" port_pin=\"0\"", "port=\"2000000000\" port_pin=\"0\"");
        }
        orvia::test::writeFile(family + QLatin1Char('/') + relative, content);
    }
    KvDeviceDbCache cache;
    auto device = KvDcDevice::open(QDir(family + QStringLiteral("/tvk52/TVK52A-32QFN")), &cache);
    ASSERT_TRUE(device.isSuccess()) << device.message().toStdString();
    KvDeviceWoundings collected;
    // The replacement touched port pin 0 only, yet the message names pin 7, so the port and the
    // port pin in it need not belong to the same pad. Both are held against the limit of 1023
    // before any port pins are walked.
    const KvError error = device.value()->collectWoundings(collected);
    // Only the end of the message is compared, since it begins with the path of the temporary
    // folder.
    EXPECT_TRUE(error.message().endsWith(
        QStringLiteral("wexel/pins.kvdata: the port 2000000000 or port pin 7 is out of range (at most 1023).")))
        << error.message().toStdString();
}
