/*
 * Checks how KvLockedResourcesManager turns the reservation list of a design folder into locks,
 * routing reservations, errors and notices. Each test points a manager at a folder, either stored
 * test data or a temporary one written beforehand, and then queries it by device id and location.
 * Problems found in the list are expected in errors() and, through addNotices, as notices. The
 * last test also hands over devices with placed personalities, so that reserved blocks in use are
 * reported too.
 */
#include "toolkit/design/KvLockedResourcesManager.h"

#include "KvTestPlacedPersonalities.h"
#include "tests/common/KvTestSupport.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

using namespace orvia::config_toolkit;
using config_hw::KvLockedResourcesDevice;
using config_hw::KvLockedResourcesManager;
using config_hw::KvLockOwner;
using config_hw::KvReservedRoutingEntry;
using fitter::fitlib::KvFitChipLocation;
using personalities::KvDesignNotice;
using personalities::KvFixupRecord;
using personalities::KvPersonality;

namespace {

// The placeholder takes the absolute path of the list, so a test must fill it in with its own
// folder before comparing it with a lock reason.
const QString reservedLockText = QStringLiteral(
    "This resource is being managed by the BSP using the HAL. To modify, edit the reservation file and corresponding "
    "source code.\n%1");

// A design folder holding the given reservation list.
struct ReservationFolder
{
    // The list has to be on disk before a manager is created for the folder, so it is written here
    // in the constructor. The temporary folder is removed together with this struct, which the
    // tests therefore keep in scope while they use the manager.
    explicit ReservationFolder(const QByteArray &content)
    {
        orvia::test::writeFile(dir.filePath(QStringLiteral("kvreservedresources.list")), content);
    }
    // Built as an absolute path, because the messages under test quote the list that way.
    QString listPath() const { return QDir(dir.path()).absoluteFilePath(QStringLiteral("kvreservedresources.list")); }

    QTemporaryDir dir;
};

KvFitChipLocation at(const char *text)
{
    return KvFitChipLocation::fromString(QString::fromUtf8(text));
}

// Keeps the order of the notices, so comparing the result with a list checks their number and
// sequence as well as their texts.
QStringList messagesOf(const std::vector<KvDesignNotice> &notices)
{
    QStringList messages;
    for (const KvDesignNotice &notice : notices)
        messages << notice.message;
    return messages;
}

} // namespace

TEST(KvLockedResourcesManager, NoListReservesNothing)
{
    // The folder stays empty: a missing list is a normal state that gives no error, no notice and
    // no lock, while path() still names the place where the list would be.
    QTemporaryDir folder;
    const KvLockedResourcesManager manager { QDir(folder.path()) };
    std::vector<KvDesignNotice> notices;
    // The device comes without placed personalities or a chip tree, so with nothing reserved the
    // call has to manage with both pointers null.
    manager.addNotices(notices,
                       { KvLockedResourcesDevice { QStringLiteral("TVK52[0]"), QString(), nullptr, nullptr } });
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(manager.errors().isEmpty());
    EXPECT_EQ(manager.getLockReason(QStringLiteral("TVK52[0]"), at("zedo[0]")), QString());
    EXPECT_FALSE(manager.isLocked(QStringLiteral("TVK52[0]"), at("zedo[0]")));
    // Comparing addresses, not contents, shows that two devices without reservations are answered
    // with one and the same object.
    EXPECT_EQ(&manager.getReservedRoutingResources(QStringLiteral("a[0]")),
              &manager.getReservedRoutingResources(QStringLiteral("b[0]")));
    EXPECT_EQ(manager.path(), QDir(folder.path()).absoluteFilePath(QStringLiteral("kvreservedresources.list")));
}

TEST(KvLockedResourcesManager, ReadsSectionsEntriesAndComments)
{
    const QDir folder(orvia::test::dataPath(QStringLiteral("reserved/mixed")));
    const KvLockedResourcesManager manager { folder };
    const QString reason = reservedLockText.arg(folder.absoluteFilePath(QStringLiteral("kvreservedresources.list")));
    EXPECT_TRUE(manager.errors().isEmpty()) << manager.errors().value(0).message().toStdString();

    // Headers in the list give only a name, while lookups use a name with an index. The index
    // counts the sections of the same name from zero, so the second TVK52 section is "TVK52[1]",
    // and scb[1] is locked there but not on "TVK52[0]". Letter case of the device name makes no
    // difference.
    const struct
    {
        const char *device, *block;
        bool locked;
    } blocks[] = {
        { "TVK52[0]", "zedo[0].zedo[0]", true }, // blanks before and a comment after
        { "tvk52[0]", "ioss[0].port[3].pin[1]", true }, // comment right after the token
        { "TVK52[0]", "tcpwm[0].cnt[2]", true }, // words after a blank are ignored
        { "TVK52[1]", "scb[1]", true }, // second section of the same name, keyword in small letters
        { "TVK52[0]", "scb[1]", false },
        { "TVK52[1]", "ioss[0].port[0].pin[0]", false }, // a routing entry: the subsection outlived the header
        { "TVK52[0]", "anything[0]", false }, // under a section of no meaning
        { "Companio[0]", "dma[0]", true }, // a header without "]" loses its last character
        { "Companion[0]", "dma[0]", false },
        { "OTHER[0]", "zedo[0].zedo[0]", false },
    };
    for (const auto &c : blocks) {
        SCOPED_TRACE(std::string(c.device) + " " + c.block);
        EXPECT_EQ(manager.isLocked(QString::fromUtf8(c.device), at(c.block)), c.locked);
        // An unlocked block has to give an empty reason, so isLocked and getLockReason are held to
        // the same answer in each row.
        EXPECT_EQ(manager.getLockReason(QString::fromUtf8(c.device), at(c.block)), c.locked ? reason : QString());
    }

    // Neither location nor switch name depends on letter case, so the first two rows find the same
    // entry. Together with bare_switch that makes the two entries counted after the loop. The last
    // two rows show that sw_b belongs to the second device alone.
    const struct
    {
        const char *device, *location, *name;
        bool reserved;
    } routing[] = {
        { "tvk52[0]", "amux[0].bus[0]", "sw_a", true },
        { "tvk52[0]", "AMUX[0].bus[0]", "Sw_A", true },
        { "tvk52[0]", "", "bare_switch", true },
        { "tvk52[1]", "ioss[0].port[0].pin[0]", "sw_b", true },
        { "tvk52[0]", "ioss[0].port[0].pin[0]", "sw_b", false },
    };
    for (const auto &c : routing) {
        SCOPED_TRACE(std::string(c.device) + " " + c.location + " " + c.name);
        KvReservedRoutingEntry entry;
        // An empty text leaves the location of the entry as constructed, which is how a switch
        // listed without any location is looked up.
        if (*c.location)
            entry.location = at(c.location);
        entry.name = QString::fromUtf8(c.name);
        // A routing lock names its owner as well as the reason, and both are empty when the switch
        // is not reserved.
        const KvLockOwner owner = manager.getRoutingLockReason(QString::fromUtf8(c.device), entry);
        EXPECT_EQ(owner.owner, c.reserved ? QStringLiteral("BSP") : QString());
        EXPECT_EQ(owner.reason, c.reserved ? reason : QString());
    }
    // The two spellings of sw_a are one entry.
    EXPECT_EQ(manager.getReservedRoutingResources(QStringLiteral("TVK52[0]")).size(), 2u);
}

TEST(KvLockedResourcesManager, ProblemsOfTheListBecomeErrorNotices)
{
    // The %1 in each message stands for the path of the list, which is known only once the folder
    // exists. The parser's part of a message is fetched from KvFitChipLocation::parse, so the
    // expected text follows its wording. For a routing entry only the part before the switch name
    // goes to the parser: "bus[x].sw" fails on "bus[x]".
    const struct
    {
        const char *what;
        QByteArray content;
        QStringList messages;
    } cases[] = {
        { "an entry before any device",
          "zedo[0]\n[Device=X]\n[Blocks]\nscb[0]\n",
          { QStringLiteral("Resource is not under a device entry.\nzedo[0]\n%1") } },
        { "an entry before any device, with its blanks and comment",
          "  \tpin[0]   # early\n",
          { QStringLiteral("Resource is not under a device entry.\n  \tpin[0]   # early\n%1") } },
        { "a block that does not parse",
          "[Device=X]\n[Blocks]\nzedo\nscb[0]\n",
          { QStringLiteral("Invalid resource entry.\nText: zedo\nFile: %1\nError: ")
            + KvFitChipLocation::parse(QStringLiteral("zedo")).message() } },
        { "a routing location that does not parse",
          "[Device=X]\n[RoutingResources]\nbus[x].sw\nscb[0].sw\n",
          { QStringLiteral("Invalid resource entry.\nText: bus[x].sw\nFile: %1\nError: ")
            + KvFitChipLocation::parse(QStringLiteral("bus[x]")).message() } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ReservationFolder folder(c.content);
        const KvLockedResourcesManager manager { QDir(folder.dir.path()) };
        QStringList expected;
        for (const QString &message : c.messages)
            expected << message.arg(folder.listPath());
        std::vector<KvDesignNotice> notices;
        // No devices are passed, so whatever notices appear come from the errors of the list
        // alone.
        manager.addNotices(notices, {});
        EXPECT_EQ(messagesOf(notices), expected);
        for (const KvDesignNotice &notice : notices) {
            // An error of the list belongs to no device or block, hence two empty path parts and
            // the file name as display text.
            EXPECT_EQ(notice.ownerPath, (QStringList { QString(), QString() }));
            EXPECT_EQ(notice.ownerPathDisplay, QStringLiteral("kvreservedresources.list"));
            EXPECT_EQ(notice.severity, 0);
            EXPECT_TRUE(notice.isRootCause);
            EXPECT_TRUE(notice.fixups.isEmpty());
        }
        // Reading goes on after a bad line.
        const bool later = manager.isLocked(QStringLiteral("x[0]"), at("scb[0]"))
            || !manager.getReservedRoutingResources(QStringLiteral("x[0]")).empty();
        // The entry scb[0] serves as the marker for reading on: where the content has it after the
        // bad line, it must be found as a block or as routing. The case with only "pin[0]" has no
        // such entry and must reserve nothing. The lookup by "x[0]" also matches the header's
        // capital X.
        EXPECT_EQ(later, QByteArray(c.content).contains("scb[0]"));
    }
}

TEST(KvLockedResourcesManager, AnUnreadableOrOversizedListIsOneError)
{
    QTemporaryDir withFolder;
    // A directory with the name of the list makes the path exist without being readable as a file.
    QDir(withFolder.path()).mkdir(QStringLiteral("kvreservedresources.list"));
    // The filler alone is as long as the limit, so the 28 bytes of valid entries in front push the
    // file over it. Since zedo[0] must not be locked afterwards, an oversized list has to be
    // refused as a whole, not read up to the limit.
    const ReservationFolder oversized(QByteArray("[Device=X]\n[Blocks]\nzedo[0]\n")
                                      + QByteArray(int(KvLockedResourcesManager::maxFileSize), '#'));
    for (const QString &path : { withFolder.path(), oversized.dir.path() }) {
        SCOPED_TRACE(path.toStdString());
        const KvLockedResourcesManager manager { QDir(path) };
        // Must stop the test on any other count, because first() below needs an element.
        ASSERT_EQ(manager.errors().size(), 1);
        EXPECT_EQ(manager.errors().first().message(), QStringLiteral("Failed to open file '%1'.").arg(manager.path()));
        EXPECT_EQ(manager.errors().first().code, -1);
        EXPECT_FALSE(manager.isLocked(QStringLiteral("x[0]"), at("zedo[0]")));
    }
}

TEST(KvLockedResourcesManager, ReadsTheListAsUtf8)
{
    // The device name has two characters outside ASCII, each stored as two bytes in UTF-8. Reading
    // the list in a one-byte encoding would split them, and the lookup would miss.
    const ReservationFolder folder(QStringLiteral("[Device=Zédo\u00b5]\n[Blocks]\nzedo[0]\n").toUtf8());
    const KvLockedResourcesManager manager { QDir(folder.dir.path()) };
    // Lowering the capital É gives "zédoµ[0]", so the lookup differs from the header "Zédoµ" in
    // the case of the first letter only.
    EXPECT_TRUE(manager.isLocked(QStringLiteral("ZÉDO\u00b5[0]").toLower(), at("zedo[0]")));
}

TEST(KvLockedResourcesManager, NoticesOfUsedBlocksAndReservedRouting)
{
    // Two sections of the same name stand for two devices: the blocks are reserved on "TVK52[0]"
    // and the routing entry on "TVK52[1]".
    const ReservationFolder folder("[Device=TVK52]\n[Blocks]\nzedo[0]\nscb[0]\n"
                                   "[Device=TVK52]\n[RoutingResources]\namux[0].sw\n");
    const KvLockedResourcesManager manager { QDir(folder.dir.path()) };

    devicedb::KvLocationNode chip;
    // The display text given to this node is the name expected in the notice message and in the
    // fixup data. The owner path and the fixup description take theirs from the personality
    // instead.
    chip.addChild(QStringLiteral("zedo"), 0, QStringLiteral("Zedo sensing"));
    const personalities::KvPersonalityTemplateInfo templateInfo(
        QStringLiteral("tvk52zedo"), QStringLiteral("Zedo"), QStringLiteral("Test"), KvVersion { 1, 0, -1, -1 },
        QString(), {}, personalities::KvPersonalityDependencies(), {}, {}, {}, personalities::KvPersonalityFirmware(),
        QFileInfo());
    KvPersonality zedo(&templateInfo, at("zedo[0]"));
    // Both devices have the same personality placed at zedo[0], so only the reservation decides
    // which of them gets a notice about a used block.
    orvia::test::KvTestPlacedPersonalities first;
    first.placed.insert(QStringLiteral("zedo[0]"), &zedo);
    orvia::test::KvTestPlacedPersonalities second;
    second.placed.insert(QStringLiteral("zedo[0]"), &zedo); // not reserved on the second device

    std::vector<KvDesignNotice> notices;
    // The first device has a display name and the second has none, which covers both forms of the
    // owner text.
    manager.addNotices(notices,
                       { { QStringLiteral("TVK52[0]"), QStringLiteral("TVK52 (0)"), &first, &chip },
                         { QStringLiteral("TVK52[1]"), QString(), &second, &chip } });
    // One notice for the used block comes first, then one routing notice for each device. The
    // tests below index into the list, so a different count must stop here.
    ASSERT_EQ(notices.size(), 3u);

    const KvDesignNotice &used = notices[0];
    EXPECT_EQ(used.ownerPath, zedo.noticeOwnerPath(QStringLiteral("TVK52[0]")));
    EXPECT_EQ(used.ownerPathDisplay, QStringLiteral("TVK52 (0): %1").arg(zedo.locationDisplayName()));
    EXPECT_EQ(used.severity, 0);
    EXPECT_TRUE(used.isRootCause);
    EXPECT_EQ(used.message,
              QStringLiteral("The resource 'Zedo sensing' is being managed by the BSP using the HAL but has also been "
                             "enabled here. Either disable the resource here or edit the reservation file and "
                             "corresponding source code.\n%1")
                  .arg(folder.listPath()));
    ASSERT_EQ(used.fixups.size(), 1);
    const KvFixupRecord &fixup = used.fixups.first();
    // The fixup has to carry the device id and location as plain texts, enough to tell which block
    // to disable, besides the name for display.
    EXPECT_EQ(fixup.action, KvFixupRecord::DISABLE_BLOCK);
    EXPECT_EQ(fixup.data.at(KvFixupRecord::DEVICE_ID), QStringLiteral("TVK52[0]"));
    EXPECT_EQ(fixup.data.at(KvFixupRecord::LOCATION), QStringLiteral("zedo[0]"));
    EXPECT_EQ(fixup.data.at(KvFixupRecord::LOCATION_DISPLAY_NAME), QStringLiteral("Zedo sensing"));
    EXPECT_EQ(fixup.description, QStringLiteral("Disable %1").arg(zedo.locationDisplayName()));
    // scb[0] is reserved but unused: no notice, still locked.
    EXPECT_TRUE(manager.isLocked(QStringLiteral("tvk52[0]"), at("scb[0]")));

    // With an empty device display name the prefix and its colon are dropped, leaving just
    // "Routing Resources". Both devices are expected to get this notice, although amux[0].sw is
    // listed for the second one only.
    const struct
    {
        const char *id, *display;
    } routingNotes[] = { { "TVK52[0]", "TVK52 (0): Routing Resources" }, { "TVK52[1]", "Routing Resources" } };
    for (std::size_t i = 0; i < std::size(routingNotes); ++i) {
        // The offset of one skips the used-block notice at the front.
        const KvDesignNotice &note = notices[i + 1];
        SCOPED_TRACE(routingNotes[i].id);
        EXPECT_EQ(note.ownerPath, (QStringList { QString::fromUtf8(routingNotes[i].id), QString() }));
        EXPECT_EQ(note.ownerPathDisplay, QString::fromUtf8(routingNotes[i].display));
        // Routing notices differ from those for used blocks and list errors, which have severity
        // 0, and they offer no fixup.
        EXPECT_EQ(note.severity, 2);
        EXPECT_EQ(
            note.message,
            QStringLiteral("There are reserved routing resources. See the Analog Route Editor for more information."));
        EXPECT_TRUE(note.fixups.isEmpty());
    }
}
