/*
 * Checks how device folders are found below a library folder and sorted into a registry. The walk
 * enters a folder only if it holds an info.xml, takes it as a device when that file marks it as a
 * part, and loads its parameters. Devices whose required kit is met by the kits variable go into a
 * second map as well. The tests write small trees into temporary folders or use the example
 * library, run the walk and compare the names in the two maps; a test of the supported map has to
 * set the variable before the walk.
 */
#include "toolkit/personalities/KvDeviceRegistry.h"

#include "tests/common/KvKitsVariable.h"
#include "tests/toolkit/personalities/KvContentTestSupport.h"

#include <QFile>

#include <algorithm>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::content;
using orvia::test::writeText;

namespace {

// A null part leaves the element out, which is a different case from a part with some other text.
QString infoFile(const char *part)
{
    return part ? QStringLiteral("<info><mpn>x</mpn><part>%1</part></info>").arg(QString::fromUtf8(part))
                : QStringLiteral("<info><mpn>x</mpn></info>");
}

// A device folder that opens: an "info.xml", its parameters with the kit it needs, and its vendor.
void writeDevice(const QTemporaryDir &root, const QString &folder, const char *part, const char *kit,
                 const char *availability = "Production")
{
    writeText(root, folder + QStringLiteral("/info.xml"), infoFile(part));
    QString params = QStringLiteral("<Parameters><Param name=\"PartAvailability\" value=\"%1\"/>"
                                    "<Param name=\"Next_Best_Alt_Part\" value=\"None\"/>")
                         .arg(QString::fromUtf8(availability));
    // A null kit writes no REQUIRED_KITS at all, while an empty one writes it with an empty value.
    // SupportedKitsFromTheEnvironment relies on the two being different.
    if (kit)
        params += QStringLiteral("<Param name=\"REQUIRED_KITS\" value=\"%1\"/>").arg(QString::fromUtf8(kit));
    writeText(root, folder + QStringLiteral("/studio/view.xml"), params + QStringLiteral("</Parameters>"));
    writeText(root, folder + QStringLiteral("/base/view.xml"),
              QStringLiteral("<baseview><vendor>Varnel</vendor></baseview>"));
}

QStringList namesOf(const KvDeviceRegistry &registry, bool supported)
{
    QStringList names;
    if (supported) {
        for (const auto &entry : registry.supportedDevices)
            names << entry.first;
    } else {
        for (const auto &entry : registry.devices)
            names << entry.first;
    }
    names.sort();
    return names;
}

} // namespace

TEST(KvDeviceRegistry, WalksFoldersWithInfoFilesDepthFirst)
{
    QTemporaryDir root;
    // The root and familyA need an info.xml of their own, or the walk would stop before it reached
    // the devices. Their "false" marks them as plain folders.
    writeText(root, QStringLiteral("info.xml"), infoFile("false"));
    writeText(root, QStringLiteral("familyA/info.xml"), infoFile("false"));
    // Only the word true counts, whatever its letter case: dev1 and dev2 are found, while 1, yes
    // and a missing part are not.
    writeDevice(root, QStringLiteral("familyA/dev1"), "true", "None");
    writeDevice(root, QStringLiteral("familyA/dev2"), "TRUE", "None");
    writeDevice(root, QStringLiteral("familyA/dev3"), "1", "None");
    writeDevice(root, QStringLiteral("familyA/dev4"), "yes", "None");
    writeDevice(root, QStringLiteral("familyA/dev5"), nullptr, "None");
    // No "info.xml": neither this folder nor the device below it is looked at.
    writeDevice(root, QStringLiteral("hidden/dev6"), "true", "None");
    QFile::remove(root.filePath("hidden/info.xml"));
    writeDevice(root, QStringLiteral("hidden/deeper/dev7"), "true", "None");

    orvia::test::KvKitsVariable kits(nullptr);
    KvDeviceRegistry registry;
    findSupportedKits(registry, QDir(root.path()), nullptr);
    EXPECT_EQ(namesOf(registry, false), QStringList({ "dev1", "dev2" }));
    EXPECT_EQ(namesOf(registry, true), QStringList({ "dev1", "dev2" }));
    // A device points at the cache inside its registry, so it must not use that cache after the
    // registry is gone.
    EXPECT_EQ(registry.devices.at(QStringLiteral("dev1"))->cache, &registry.cache);
}

TEST(KvDeviceRegistry, PartMarkerInsideAnInfoElement)
{
    // The marker counts only inside an info element, and the first one decides: false followed by
    // true gives false. A file that ends early is not a part, although its text already reads
    // true. Declaring an entity is enough to refuse the file, even where the marker does not use
    // it, but a bare DOCTYPE is accepted.
    const struct
    {
        const char *text;
        bool part;
        bool declaresEntities = false;
    } cases[] = {
        { "<device><info><part>True</part></info></device>", true },
        { "<device><other><part>true</part></other></device>", false },
        { "<device><info><x/></info><part>true</part></device>", false },
        { "<info><part>false</part><part>true</part></info>", false },
        { "<info><mpn>a</mpn><part>true</part></info>", true },
        { "", false },
        { "<info><part>true", false },
        { "<!DOCTYPE info [<!ENTITY t \"true\">]><info><part>&t;</part></info>", false, true },
        { "<!DOCTYPE info [<!ENTITY t \"true\">]><info a=\"&t;\"><part>true</part></info>", false, true },
        { "<!DOCTYPE info><info><part>true</part></info>", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QTemporaryDir root;
        writeText(root, QStringLiteral("info.xml"), QString::fromUtf8(c.text));
        QStringList errors;
        const KvErrorSink sink = [&](const QString &message) { errors << message; };
        EXPECT_EQ(isPartFolder(QDir(root.path()), &sink), c.part);
        // The answer must not depend on a sink being there. Only the call above fills errors, so
        // the checks below see the messages of a single run.
        EXPECT_EQ(isPartFolder(QDir(root.path()), nullptr), c.part);
        if (QByteArray(c.text).isEmpty()) {
            EXPECT_EQ(errors.size(), 1);
        }
        if (c.declaresEntities) {
            EXPECT_EQ(errors, QStringList({ root.filePath(QStringLiteral("info.xml"))
                                            + QStringLiteral(": The file declares XML entities, which this file "
                                                             "type does not use.") }));
        }
    }
}

TEST(KvDeviceRegistry, ReportsUnreadableFilesOnlyToASink)
{
    QTemporaryDir root;
    // The root is itself marked as a part but has no studio/view.xml, so loading fails: nothing
    // enters the map, and the one message names that file.
    writeText(root, QStringLiteral("info.xml"), infoFile("true"));
    QStringList errors;
    const KvErrorSink sink = [&](const QString &message) { errors << message; };
    KvDeviceRegistry registry;
    findSupportedKits(registry, QDir(root.path()), &sink);
    EXPECT_TRUE(registry.devices.empty());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(QStringLiteral("studio/view.xml"))) << errors.front().toStdString();

    KvDeviceRegistry silent;
    findSupportedKits(silent, QDir(root.path()), nullptr);
    EXPECT_TRUE(silent.devices.empty());

    // A folder that does not exist is simply no part and is not reported: the count is still the 1
    // from the walk above.
    EXPECT_FALSE(isPartFolder(QDir(root.filePath("nowhere")), &sink));
    EXPECT_EQ(errors.size(), 1);
}

TEST(KvDeviceRegistry, SupportedKitsFromTheEnvironment)
{
    // The variable is a comma-separated list, compared without regard to letter case but with
    // spaces kept: in "kit1, kit2" the second entry is " kit2", which does not match kit2. An
    // empty kit is met by an empty entry, so "a,,b" supports it and "a,b" does not. The kit "none"
    // is met even with the variable unset, but a device with no REQUIRED_KITS at all is not
    // supported.
    const struct
    {
        const char *variable;
        const char *kit;
        bool supported;
    } cases[] = {
        { nullptr, "none", true },     { nullptr, "kit2", false },
        { "kit1,KIT2", "kit2", true }, { "kit1, kit2", "kit2", false },
        { nullptr, "", true },         { "a,,b", "", true },
        { "a,b", "", false },          { "kit1", nullptr, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.variable ? c.variable : "(unset)") + " / " + (c.kit ? c.kit : "(none)"));
        QTemporaryDir root;
        writeText(root, QStringLiteral("info.xml"), infoFile("false"));
        writeDevice(root, QStringLiteral("dev"), "true", c.kit);
        orvia::test::KvKitsVariable kits(c.variable);
        KvDeviceRegistry registry;
        findSupportedKits(registry, QDir(root.path()), nullptr);
        EXPECT_EQ(registry.devices.size(), 1u);
        EXPECT_EQ(registry.supportedDevices.count(QStringLiteral("dev")), c.supported ? 1u : 0u);
    }
}

TEST(KvDeviceRegistry, ReleasedDevicesAreNotSupported)
{
    QTemporaryDir root;
    writeText(root, QStringLiteral("info.xml"), infoFile("false"));
    // The kit None would be met, so it is the availability Deleted alone that keeps the device out
    // of the supported map.
    writeDevice(root, QStringLiteral("dev"), "true", "None", "Deleted");
    orvia::test::KvKitsVariable kits(nullptr);
    KvDeviceRegistry registry;
    findSupportedKits(registry, QDir(root.path()), nullptr);
    EXPECT_EQ(registry.devices.size(), 1u);
    EXPECT_TRUE(registry.supportedDevices.empty());
}

TEST(KvDeviceRegistry, RootThatIsADevice)
{
    QTemporaryDir root;
    writeDevice(root, QStringLiteral("top"), "true", "None");
    // The start folder is checked like the folders below it and is keyed by its own name. The kits
    // variable is not set here, so only the map that does not depend on it is compared.
    KvDeviceRegistry registry;
    findSupportedKits(registry, QDir(root.filePath("top")), nullptr);
    EXPECT_EQ(namesOf(registry, false), QStringList({ "top" }));
}

TEST(KvDeviceRegistry, LaterSameNamedFolderReplacesTheEarlierInBothMaps)
{
    QTemporaryDir root;
    writeText(root, QStringLiteral("info.xml"), infoFile("false"));
    writeText(root, QStringLiteral("a/info.xml"), infoFile("false"));
    writeText(root, QStringLiteral("b/info.xml"), infoFile("false"));
    // Both folders give the key dev, but only a/dev is supported while the variable is unset. If
    // b/dev comes last, the supported entry of a/dev has to go as well, or that map would refer to
    // a device that the registry no longer lists.
    writeDevice(root, QStringLiteral("a/dev"), "true", "None");
    writeDevice(root, QStringLiteral("b/dev"), "true", "kit9");
    orvia::test::KvKitsVariable kits(nullptr);
    KvDeviceRegistry registry;
    findSupportedKits(registry, QDir(root.path()), nullptr);
    ASSERT_EQ(registry.devices.size(), 1u);
    const auto *kept = registry.devices.at(QStringLiteral("dev")).get();
    const auto supported = registry.supportedDevices.find(QStringLiteral("dev"));
    // Whichever folder came last, the supported entry (if any) is that same device.
    if (supported != registry.supportedDevices.end()) {
        EXPECT_EQ(supported->second, kept);
    } else {
        EXPECT_EQ(kept->params.value(QStringLiteral("REQUIRED_KITS")), QStringLiteral("kit9"));
    }
}

TEST(KvDeviceRegistry, ExampleLibraryKits)
{
    // TVK5-EVK adds three devices to the two that need no kit, and TVK5-MOD-KIT then adds
    // TVK52M-MOD20. The last row writes the first kit in lower case, which must still match.
    const struct
    {
        const char *variable;
        QStringList supported;
    } cases[] = {
        // The parts of the example designs need no kit; the others keep theirs, so the rule stays exercised.
        { nullptr, { "TVK52A-32QFN", "TVK52B-24QFN" } },
        { "TVK5-EVK", { "TVK52A-32QFN", "TVK52B-24QFN", "TVK52G-25BGA", "TVK52M-LBWA1UZ1GC", "TVK53C-24QFN" } },
        { "tvk5-evk,TVK5-MOD-KIT",
          { "TVK52A-32QFN", "TVK52B-24QFN", "TVK52G-25BGA", "TVK52M-LBWA1UZ1GC", "TVK52M-MOD20", "TVK53C-24QFN" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.variable ? c.variable : "(unset)");
        orvia::test::KvKitsVariable kits(c.variable);
        KvDeviceRegistry registry;
        QStringList errors;
        const KvErrorSink sink = [&](const QString &message) { errors << message; };
        findSupportedKits(
            registry, QDir(orvia::test::exampleLibraryRoot() + QStringLiteral("/libraries/korpa-1.0/devices")), &sink);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        // The full list is the same for each setting, because the kits decide only about the
        // supported map.
        EXPECT_EQ(namesOf(registry, false), QStringList({ "TVK52A-32QFN", "TVK52B-24QFN", "TVK52G-25BGA",
                                                        "TVK52M-LBWA1UZ1GC", "TVK52M-MOD20", "TVK53C-24QFN" }));
        EXPECT_EQ(namesOf(registry, true), c.supported);
    }
}

TEST(KvDeviceRegistry, FolderLinksAreFollowedOnceAndNeverBackIntoTheTree)
{
    // Links to "." or ".." would send a plain recursive walk round in circles. In the sibling row,
    // a second visit to dev1 through its link would show as an extra device named alias.
    const struct
    {
        const char *label;
        // Links to make, as (link below the root, target); a target starting with "outside/" lies outside it.
        std::vector<std::pair<const char *, const char *>> links;
        QStringList devices;
    } cases[] = {
        { "links to the folder itself and to its parent",
          { { "familyA/a", "." }, { "familyA/b", "." }, { "familyA/up", ".." } },
          { "dev1", "dev2" } },
        { "a link to a sibling device folder", { { "familyA/alias", "dev1" } }, { "dev1", "dev2" } },
        { "a link to a folder elsewhere in the tree", { { "familyB/copy", "../familyA" } }, { "dev1", "dev2" } },
        { "two links out of the tree to one folder",
          { { "familyA/ext1", "outside/familyX" }, { "familyB/ext2", "outside/familyX" } },
          { "dev1", "dev2", "devX" } },
        { "a link out of the tree that links back in",
          { { "familyA/ext", "outside/familyX" }, { "outside/familyX/back", "root/familyA" } },
          { "dev1", "dev2", "devX" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir base;
        // The root is a folder inside the temporary one, which leaves room for outside/familyX
        // beside it. devX can be reached only through a link.
        const QDir root(base.filePath(QStringLiteral("root")));
        writeText(base, QStringLiteral("root/info.xml"), infoFile("false"));
        writeText(base, QStringLiteral("root/familyA/info.xml"), infoFile("false"));
        writeDevice(base, QStringLiteral("root/familyA/dev1"), "true", "None");
        writeText(base, QStringLiteral("root/familyB/info.xml"), infoFile("false"));
        writeDevice(base, QStringLiteral("root/familyB/dev2"), "true", "None");
        writeText(base, QStringLiteral("outside/familyX/info.xml"), infoFile("false"));
        writeDevice(base, QStringLiteral("outside/familyX/devX"), "true", "None");
        for (const auto &[link, target] : c.links) {
            const QString linkPath = QString::fromUtf8(link).startsWith(QLatin1String("outside/"))
                ? base.filePath(QString::fromUtf8(link))
                : root.filePath(QString::fromUtf8(link));
            const QString targetText = QString::fromUtf8(target);
            // Targets that begin with outside/ or root/ become full paths below the base. Others
            // stay as written and are resolved from the folder that holds the link: ../familyA in
            // root/familyB leads to root/familyA.
            const QString resolved
                = targetText.startsWith(QLatin1String("outside/")) || targetText.startsWith(QLatin1String("root/"))
                ? base.filePath(targetText)
                : targetText;
            // The first argument is the existing folder, the second the link to make. The folder
            // that will hold the link must exist already, which is why the tree is written first.
            ASSERT_TRUE(QFile::link(resolved, linkPath)) << link;
        }
        orvia::test::KvKitsVariable kits(nullptr);
        KvDeviceRegistry registry;
        findSupportedKits(registry, root, nullptr);
        EXPECT_EQ(namesOf(registry, false), c.devices);
    }
}
