/*
 * Checks what an import from another design does to personalities, aliases, mux arms and locked
 * routes, including how it puts them back when the device change fails. The first fixture runs the
 * importer on a small stub design over a real devices element, where single placements can be
 * refused. Two plain tests call the importer's static steps directly with lists of moves. The
 * round-trip tests open example designs through the real manager, turn their content into sorted
 * lines before the import, and compare these with the lines taken afterwards.
 */
#include "toolkit/design/KvPersonalityImporter.h"

#include "tests/common/KvStubDesignManager.h"
#include "tests/toolkit/design/KvDesignManagerTestSupport.h"
#include "toolkit/design/KvDesignManager.h"
#include "toolkit/design/KvDesignRoute.h"
#include "toolkit/design/KvDesignRouteResult.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvDeviceDbCache.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamKind.h"
#include "toolkit/personalities/KvParamMux.h"
#include "toolkit/personalities/KvParamTemplateSignal.h"
#include "toolkit/personalities/KvParamTemplateString.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"
#include "toolkit/projmgmt/KvDesignFileElementDevices.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw;
using personalities::KvPersonality;
using projmgmt::KvDesignFileElementDevices;
using projmgmt::KvDesignFileElementPersonalities;
using Move = KvPersonalityImporter::Move;

namespace {

// A template with a free text and a connection whose value names locations.
std::unique_ptr<personalities::KvPersonalityTemplateInfo> importerTestTemplate()
{
    // The list owns its templates through unique pointers, so it has to be moved into the template
    // info below.
    personalities::KvPersonalityTemplateInfo::ParamTemplates params;
    params.push_back(std::make_unique<personalities::KvParamTemplateString>(
        QStringLiteral("label"), QStringLiteral("Label"), QStringLiteral("G"), QString(), QString(),
        QStringLiteral("true"), QStringLiteral("true"), QStringLiteral("false")));
    params.push_back(std::make_unique<personalities::KvParamTemplateSignal>(
        QStringLiteral("out"), QStringLiteral("Out"), QStringLiteral("G"), QString(), QStringLiteral("true"),
        QStringLiteral("false"), true, QStringLiteral("true"), QString(), QStringLiteral("false"), false,
        validation::KvConstraintTemplateList()));
    return std::make_unique<personalities::KvPersonalityTemplateInfo>(
        QStringLiteral("blob"), QStringLiteral("Blob"), QStringLiteral("Test/Blob"), KvVersion { 1, 0, -1, -1 },
        QString(), std::unordered_map<QString, KvVersion>(), personalities::KvPersonalityDependencies(),
        std::unordered_map<QString, QString>(), std::move(params), std::vector<personalities::KvPersonalityDrc>(),
        personalities::KvPersonalityFirmware(), QFileInfo());
}

// A design model over a real devices element: personalities of one template placed by hand, device changes mapped
// as the design file maps them, and a device change that can be made to fail once.
class ImporterTestDesign : public orvia::test::KvStubDesignManager
{
public:
    ImporterTestDesign(KvDesignFileElementDevices &devices, const projmgmt::KvLibraryDeviceRegistry &registry)
        : m_devices(devices)
        , m_registry(registry)
        , m_template(importerTestTemplate())
    {
    }

    // The ids are worked out from the devices element on each call, so they follow a device change
    // at once.
    QStringList getDeviceIds() override
    {
        QStringList ids;
        for (const auto &entry : m_devices.deviceIds(m_registry))
            ids.append(QString::fromStdString(entry.id));
        return ids;
    }
    // Leads from the id to the stored device, then by its part number to the library's part. The
    // id must belong to a stored device and the part must be in the registry, whose at() throws
    // otherwise.
    const devicedb::KvDcDevice *getDevice(const QString &deviceId) override
    {
        return m_registry.at(m_devices.device(deviceId)->mpn());
    }
    void setDevices(const std::vector<const devicedb::KvDcDevice *> &devices) override
    {
        // The devices are mapped before the failure is thrown, so a caller that catches it finds
        // them already changed and has to map them back.
        m_devices.mapDeviceIds(devices, m_registry, false);
        if (failNextDeviceChange) {
            // Cleared before the throw, so that a later call, such as one that puts the old
            // devices back, goes through.
            failNextDeviceChange = false;
            throw std::runtime_error("The device's chip could not be built.");
        }
    }
    // Returning true keeps the walk going, so the list covers each personality of the device, in
    // the order the element gives them.
    QStringList getPersonalityLocations(const QString &deviceId) override
    {
        QStringList locations;
        element(deviceId).forEachPersonality([&](KvPersonality *personality) {
            locations.append(personality->location().text);
            return true;
        });
        return locations;
    }
    // A location without a personality is a success with an empty pointer, not an error, so
    // callers have to check both. The refresh flag has no effect here.
    KvResultOrError<std::shared_ptr<KvPersonality>> getPersonality(const QString &deviceId, const QString &location,
                                                                   bool) override
    {
        KvPersonality *found = at(deviceId, location);
        return found ? m_owned.at(found) : std::shared_ptr<KvPersonality>();
    }
    KvError setPersonality(const QString &deviceId, const QString &location, const QString &lockReason,
                           const QString &templateId,
                           const std::vector<std::pair<QString, QString>> &values) override
    {
        // The old personality goes first, whatever follows. An empty template id therefore just
        // clears the location, and a refused placement leaves it empty too.
        if (KvPersonality *old = at(deviceId, location))
            element(deviceId).removePersonality(old->id());
        if (templateId.isEmpty())
            return KvError::success();
        // An unknown template gives the same error as a refused location; the tests compare this
        // text in the importer's result.
        if (templateId != m_template->id() || refusedLocations.contains(location))
            return KvError(-1, QStringLiteral("Unable to create personality at '%1'.").arg(location));
        auto personality = std::make_shared<KvPersonality>(m_template.get(),
                                                           fitter::fitlib::KvFitChipLocation(location));
        personality->setLockReason(lockReason);
        for (const auto &[id, value] : values) {
            // A value that is not accepted ends the call before the personality is added, so none
            // is placed with half of its values.
            const KvError set = personality->setParamValue(id, value);
            if (set.isFailure())
                return set;
        }
        // The element hands out raw pointers while getPersonality returns shared ones; this map
        // leads from one to the other. Entries stay after a personality is replaced, which keeps
        // the old one alive as long as the design.
        m_owned[personality.get()] = personality;
        element(deviceId).addPersonality(personality);
        return KvError::success();
    }
    const std::map<QString, QStringList> &getAliasMap(const QString &deviceId) override
    {
        return element(deviceId).aliasMap();
    }
    // Aliases are kept by location and not in the personality, so a location can have aliases
    // while no personality stands there.
    const QStringList &getAliases(const QString &deviceId, const QString &location) override
    {
        return element(deviceId).aliases(location);
    }
    void setAliases(const QString &deviceId, const QString &location, const QStringList &aliases) override
    {
        element(deviceId).setAliases(location, aliases);
    }
    std::vector<personalities::KvDesignNotice> getAllNotices() override { return notices; }

    // The value of a parameter of the personality at the location; "<none>" without a personality.
    QString valueAt(const QString &deviceId, const QString &location, const QString &param)
    {
        KvPersonality *found = at(deviceId, location);
        return found ? found->paramAt(param).value() : QStringLiteral("<none>");
    }
    QString lockReasonAt(const QString &deviceId, const QString &location)
    {
        KvPersonality *found = at(deviceId, location);
        return found ? found->lockReason() : QStringLiteral("<none>");
    }

    // Set by a test before the import; the next setDevices call throws once and clears it.
    bool failNextDeviceChange = false;
    // Locations at which setPersonality fails, compared by their exact text.
    QStringList refusedLocations;
    // Handed out as they stand by getAllNotices, so a test decides which notices the design seems
    // to have after the import.
    std::vector<personalities::KvDesignNotice> notices;

private:
    // An unknown device id throws instead of leading to a null pointer, so a test that uses the
    // wrong id ends with a clear message.
    KvDesignFileElementPersonalities &element(const QString &deviceId)
    {
        auto *device = m_devices.device(deviceId);
        if (!device)
            throw std::out_of_range("no such device");
        return *device->blockConfig();
    }
    KvPersonality *at(const QString &deviceId, const QString &location)
    {
        KvPersonality *found = nullptr;
        element(deviceId).forEachPersonality([&](KvPersonality *personality) {
            if (personality->location().text == location)
                found = personality;
            // Returning false stops the walk at the first match. Without a match the result stays
            // null.
            return !found;
        });
        return found;
    }

    // Both are held by reference and must outlive the design, so the fixture declares them before
    // it.
    KvDesignFileElementDevices &m_devices;
    const projmgmt::KvLibraryDeviceRegistry &m_registry;
    std::unique_ptr<personalities::KvPersonalityTemplateInfo> m_template;
    std::map<KvPersonality *, std::shared_ptr<KvPersonality>> m_owned;
};

// A device id is the part number followed by an index in brackets, so this one changes when the
// device takes another part.
const QString importerTestDevice = QStringLiteral("TVK52A-32QFN[0]");

// One TVK52A device of the example library, with two personalities: "zedo[0]" (alias "led") connected to its
// neighbour and its own inner location, and "zedo[1]" (alias "btn").
class KvPersonalityImporterTest : public ::testing::Test
{
protected:
    // The parts have to be in the registry before the first personality is placed, as the
    // fixture's members start out with an empty one.
    void SetUp() override
    {
        const QString parts = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices/tvk5/tvk52/");
        for (const char *mpn : { "TVK52A-32QFN", "TVK52B-24QFN" }) {
            auto device = devicedb::KvDcDevice::open(QDir(parts + QString::fromUtf8(mpn)), &m_cache);
            // Stops here if the part cannot be opened, since the next lines use its value.
            ASSERT_TRUE(device.isSuccess()) << device.message().toStdString();
            // The registry keeps the plain pointer and the library the ownership. The order
            // matters: after the move below, the result's own pointer is null. The device itself
            // does not move, so the registered address stays good.
            m_registry.emplace(device.value()->name, device.value().get());
            m_library.push_back(std::move(device.value()));
        }
        // The three parts of "out" cover three cases: a neighbour's pin, a location inside
        // "zedo[0]" that repeats its name, and a location that belongs to neither personality.
        ASSERT_TRUE(design.setPersonality(importerTestDevice, QStringLiteral("zedo[0]"), QStringLiteral("own0"),
                                          QStringLiteral("blob"),
                                          { { QStringLiteral("label"), QStringLiteral("first") },
                                            { QStringLiteral("out"),
                                              QStringLiteral("zedo[1].p[0];zedo[0].zedo[0];other[0].p[0]") } })
                        .isSuccess());
        ASSERT_TRUE(design.setPersonality(importerTestDevice, QStringLiteral("zedo[1]"), QStringLiteral("own1"),
                                          QStringLiteral("blob"), { { QStringLiteral("label"), QStringLiteral("second") } })
                        .isSuccess());
        design.setAliases(importerTestDevice, QStringLiteral("zedo[0]"), { QStringLiteral("led") });
        design.setAliases(importerTestDevice, QStringLiteral("zedo[1]"), { QStringLiteral("btn") });
    }

    const devicedb::KvDcDevice *part(const char *mpn) const { return m_registry.at(QString::fromUtf8(mpn)); }
    // The map leads from an alias to the location and the lock reason it has in the other design.
    KvImportDeviceData imported(const char *mpn, QHash<QString, std::pair<QString, QString>> aliases) const
    {
        return { part(mpn), std::move(aliases) };
    }

    // Members are built in this order and destroyed in reverse. The design and the importer are
    // given the devices and the registry declared above them, so they have to stay last.
    devicedb::KvDeviceDbCache m_cache;
    std::vector<std::unique_ptr<devicedb::KvDcDevice>> m_library;
    projmgmt::KvLibraryDeviceRegistry m_registry;
    KvDesignFileElementDevices m_devices { { QStringLiteral("TVK52A-32QFN") }, nullptr };
    ImporterTestDesign design { m_devices, m_registry };
    KvPersonalityImporter importer { design, m_devices, m_registry };
};

} // namespace

TEST_F(KvPersonalityImporterTest, PersonalityMovesToItsAliasLocationAndReferencesFollowIt)
{
    // "led" belongs to "zedo[0]" here and to "zedo[2]" in the import, so that personality moves
    // and takes the lock reason "board". "btn" is not in the import, so "zedo[1]" stays where it
    // is and keeps "own1".
    const KvError result = importer.importPersonalities(
        { imported("TVK52A-32QFN", { { QStringLiteral("led"), { QStringLiteral("zedo[2]"), QStringLiteral("board") } } }) });
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();

    EXPECT_EQ(design.getPersonalityLocations(importerTestDevice),
              (QStringList { QStringLiteral("zedo[1]"), QStringLiteral("zedo[2]") }));
    EXPECT_EQ(design.lockReasonAt(importerTestDevice, QStringLiteral("zedo[2]")), QStringLiteral("board"));
    EXPECT_EQ(design.lockReasonAt(importerTestDevice, QStringLiteral("zedo[1]")), QStringLiteral("own1"));
    EXPECT_EQ(design.valueAt(importerTestDevice, QStringLiteral("zedo[2]"), QStringLiteral("label")), QStringLiteral("first"));
    // Only the leading location of each part moves: the inner "zedo[0]" segment is another location.
    EXPECT_EQ(design.valueAt(importerTestDevice, QStringLiteral("zedo[2]"), QStringLiteral("out")),
              QStringLiteral("zedo[1].p[0];zedo[2].zedo[0];other[0].p[0]"));
    EXPECT_EQ(design.getAliases(importerTestDevice, QStringLiteral("zedo[2]")), QStringList { QStringLiteral("led") });
    EXPECT_EQ(design.getAliases(importerTestDevice, QStringLiteral("zedo[1]")), QStringList { QStringLiteral("btn") });
    // The aliases leave the old location, otherwise "led" would name two places.
    EXPECT_TRUE(design.getAliases(importerTestDevice, QStringLiteral("zedo[0]")).isEmpty());
}

TEST_F(KvPersonalityImporterTest, CollidingMoveStaysHomeAndIsReported)
{
    // Both aliases point to "zedo[5]". The move from "zedo[0]" comes first and gets the place; the
    // one from "zedo[1]" is stopped.
    const KvError result = importer.importPersonalities({ imported(
        "TVK52A-32QFN", { { QStringLiteral("led"), { QStringLiteral("zedo[5]"), QString() } },
                          { QStringLiteral("btn"), { QStringLiteral("zedo[5]"), QString() } } }) });
    // A collision makes the result a failure, yet the rest of the import is carried out, as the
    // locations below show.
    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(result.message(), QStringLiteral("Cannot move resource from 'zedo[1]' to 'zedo[5]' due to a collision."));
    EXPECT_EQ(design.getPersonalityLocations(importerTestDevice),
              (QStringList { QStringLiteral("zedo[1]"), QStringLiteral("zedo[5]") }));
}

TEST_F(KvPersonalityImporterTest, FailedPlacementsAndErrorNoticesAreAllCollected)
{
    design.refusedLocations = QStringList { QStringLiteral("zedo[1]") };
    personalities::KvDesignNotice error;
    error.message = QStringLiteral("Pin clash");
    error.ownerPathDisplay = QStringLiteral("LED");
    // A copy that differs in severity alone, so its absence from the message shows that severity
    // decides. The default counts as an error and 1 does not.
    personalities::KvDesignNotice warning = error;
    warning.severity = 1;
    design.notices = { error, warning };

    // No alias is given, so nothing moves; each personality is placed again at its own location,
    // and "zedo[1]" is refused there.
    const KvError result = importer.importPersonalities({ imported("TVK52A-32QFN", {}) });
    EXPECT_EQ(result.code, -1);
    // Failed placements come first and notices after them, one to a line, with the notice's owner
    // in brackets.
    EXPECT_EQ(result.message(), QStringLiteral("Unable to create personality at 'zedo[1]'.\nPin clash (LED)"));
    // The refused personality's aliases are set all the same.
    EXPECT_EQ(design.getAliases(importerTestDevice, QStringLiteral("zedo[1]")), QStringList { QStringLiteral("btn") });
}

// The other design's part shares the die of the stored one: it takes the stored device's personalities under its
// own id, moved by the aliases the other design gives.
TEST_F(KvPersonalityImporterTest, PartOfTheSameDieTakesThePersonalitiesUnderItsOwnId)
{
    const QString other = QStringLiteral("TVK52B-24QFN[0]");
    // "btn" moves from "zedo[1]" to "zedo[4]" on the new part. "led" is not in the import, so its
    // personality stays at "zedo[0]".
    const KvError result = importer.importPersonalities(
        { imported("TVK52B-24QFN", { { QStringLiteral("btn"), { QStringLiteral("zedo[4]"), QStringLiteral("board") } } }) });
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
    // The stored device is replaced and not joined by a second one, so one id is left.
    EXPECT_EQ(design.getDeviceIds(), QStringList { other });
    EXPECT_EQ(design.getPersonalityLocations(other), (QStringList { QStringLiteral("zedo[0]"), QStringLiteral("zedo[4]") }));
    EXPECT_EQ(design.lockReasonAt(other, QStringLiteral("zedo[4]")), QStringLiteral("board"));
    EXPECT_EQ(design.getAliases(other, QStringLiteral("zedo[4]")), QStringList { QStringLiteral("btn") });
}

TEST_F(KvPersonalityImporterTest, FailedDeviceChangeGivesBackDevicesPersonalitiesAndAliases)
{
    // The stub throws after it has mapped the devices to the other part, so the old device has to
    // come back along with its personalities.
    design.failNextDeviceChange = true;
    const KvError result = importer.importPersonalities(
        { imported("TVK52B-24QFN", { { QStringLiteral("led"), { QStringLiteral("zedo[2]"), QStringLiteral("board") } } }) });
    EXPECT_EQ(result.code, -1);
    // The importer may put words of its own around the exception's text, so the test looks for the
    // text inside the message.
    EXPECT_TRUE(result.message().contains(QStringLiteral("The device's chip could not be built.")))
        << result.message().toStdString();

    EXPECT_EQ(design.getDeviceIds(), QStringList { importerTestDevice });
    EXPECT_EQ(design.getPersonalityLocations(importerTestDevice),
              (QStringList { QStringLiteral("zedo[0]"), QStringLiteral("zedo[1]") }));
    EXPECT_EQ(design.lockReasonAt(importerTestDevice, QStringLiteral("zedo[0]")), QStringLiteral("own0"));
    // The references are back as well: had the move to "zedo[2]" been left in place, the second
    // part would read "zedo[2].zedo[0]".
    EXPECT_EQ(design.valueAt(importerTestDevice, QStringLiteral("zedo[0]"), QStringLiteral("out")),
              QStringLiteral("zedo[1].p[0];zedo[0].zedo[0];other[0].p[0]"));
    EXPECT_EQ(design.getAliases(importerTestDevice, QStringLiteral("zedo[0]")), QStringList { QStringLiteral("led") });
    EXPECT_EQ(design.getAliases(importerTestDevice, QStringLiteral("zedo[1]")), QStringList { QStringLiteral("btn") });
}

TEST(KvPersonalityImporter, CollisionPassAlwaysEnds)
{
    // The angle brackets show that messages name locations through this function and not by their
    // raw text.
    const auto name = [](const QString &location) { return QStringLiteral("<%1>").arg(location); };
    // A stopped move gets its own location as its target, which can block another move in turn. In
    // the third case "b" cannot go to "c", where a personality stays, so it remains at "b"; now
    // "a" cannot go to "b" either and remains at "a". In the swap both targets differ, so neither
    // move is stopped.
    const struct {
        const char *title;
        std::vector<Move> moves;
        std::vector<const char *> targets;
        const char *errors;
    } cases[] = {
        { "later of two moves stays", { { "a", "x", "" }, { "b", "x", "" } }, { "x", "b" },
          "Cannot move resource from '<b>' to '<x>' due to a collision.\n" },
        { "a move onto one that stays home is stopped", { { "a", "b", "" }, { "b", "b", "" } }, { "a", "b" },
          "Cannot move resource from '<a>' to '<b>' due to a collision.\n" },
        { "stopping one move uncovers the next collision",
          { { "a", "b", "" }, { "b", "c", "" }, { "c", "c", "" } }, { "a", "b", "c" },
          "Cannot move resource from '<b>' to '<c>' due to a collision.\n"
          "Cannot move resource from '<a>' to '<b>' due to a collision.\n" },
        { "a swap is no collision", { { "a", "b", "" }, { "b", "a", "" } }, { "b", "a" }, "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        // The targets are changed in place, so each case works on a copy of its constant moves.
        std::vector<Move> moves = c.moves;
        EXPECT_EQ(KvPersonalityImporter::resolveCollisions(moves, name), QString::fromUtf8(c.errors));
        // Ends the test on a different size, which keeps the index below in range for both lists.
        ASSERT_EQ(moves.size(), c.targets.size());
        for (std::size_t i = 0; i < moves.size(); ++i)
            EXPECT_EQ(moves[i].to, QString::fromUtf8(c.targets[i]));
    }
}

TEST(KvPersonalityImporter, ReferencesMoveOnlyAtTheStartOfEachPart)
{
    // The second source lies inside the first and comes after it in the list.
    // "zedo[0].sub[1].p[0]" must still become "amux[0].p[0]" and not "zedo[3].sub[1].p[0]", so the
    // more specific move wins whatever the order.
    const std::vector<Move> moves { { "zedo[0]", "zedo[3]", "" }, { "zedo[0].sub[1]", "amux[0]", "" } };
    // Parts are split at semicolons. In the fourth case nothing changes: "zedo[0]" is not at the
    // start of its part, the empty part between the semicolons is kept, and "ZEDO[0]" differs in
    // case.
    const struct { const char *value; const char *moved; } cases[] = {
        { "zedo[0].p[1]", "zedo[3].p[1]" },
        { "zedo[0].zedo[0]", "zedo[3].zedo[0]" },
        { "zedo[0].sub[1].p[0]", "amux[0].p[0]" },
        { "x[0].zedo[0];;ZEDO[0].p[0]", "x[0].zedo[0];;ZEDO[0].p[0]" },
        { "", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(KvPersonalityImporter::moveReferences(QString::fromUtf8(c.value), moves), QString::fromUtf8(c.moved));
    }
}

namespace {

using orvia::test::KvManagerLibrary;
using orvia::test::managerExampleDesign;

// What an import must keep of a design, as the design's own operations show it, one line per fact and in a fixed
// order, so that two designs compare by content whatever order the import placed things in.
struct DesignContent
{
    QStringList personalities; // location, template, lock reason and every parameter's value
    QStringList arms; // the mux arms' connections, by arm id
    QStringList lockedRoutes; // every route that holds locked wires or switches
    QStringList aliases;
};

// Reads the design through its public operations alone, so the same function serves a design in
// memory and one opened again after a save.
DesignContent contentOf(IKvDesignManager &design)
{
    DesignContent content;
    for (const QString &device : design.getDeviceIds()) {
        for (const QString &location : design.getPersonalityLocations(device)) {
            const auto found = design.getPersonality(device, location, true);
            // A location whose personality cannot be read adds no lines, so a loss shows up as a
            // missing line in the comparison.
            if (found.isFailure() || !found.value())
                continue;
            const KvPersonality &personality = *found.value();
            // Device and location lead each line, so equal values at different places do not pass
            // for one another.
            const QString at = device + QLatin1Char(' ') + location + QLatin1Char(' ');
            content.personalities << at + personality.templateData()->key() + QStringLiteral(" lock=")
                    + personality.lockReason();
            for (const parameters::KvParam *param : personality.params()) {
                // A mux is written arm by arm into a list of its own, so its connections can be
                // compared even when the personality lines are left out. The check on the kind is
                // also what makes the cast below valid.
                if (param->kind() != parameters::KvParamKind::Mux) {
                    content.personalities << at + param->id() + QLatin1Char('=') + param->value();
                    continue;
                }
                for (const auto &arm : static_cast<const parameters::KvParamMux *>(param)->arms())
                    content.arms << at + arm->armId() + QLatin1Char('=') + arm->value();
            }
        }
        for (const config_hw::KvDesignRoute &route : design.getRoutes(device).routes) {
            // A route without locked switches or wires has nothing an import must keep, so it
            // would just add noise to the comparison.
            if (route.lockedSwitches.empty() && route.lockedWires.empty())
                continue;
            content.lockedRoutes << device + QLatin1Char(' ') + route.id + QStringLiteral(" switches=")
                    + QStringList(route.lockedSwitches.begin(), route.lockedSwitches.end()).join(QLatin1Char(','))
                    + QStringLiteral(" wires=")
                    + QStringList(route.lockedWires.begin(), route.lockedWires.end()).join(QLatin1Char(','));
        }
        for (const auto &[location, aliases] : design.getAliasMap(device)) {
            // An entry with an empty list means the same as no entry, and an import may leave
            // either behind.
            if (!aliases.isEmpty())
                content.aliases << device + QLatin1Char(' ') + location + QLatin1Char(' ')
                        + aliases.join(QLatin1Char(','));
        }
    }
    for (QStringList *list : { &content.personalities, &content.arms, &content.lockedRoutes, &content.aliases })
        list->sort();
    return content;
}

// Without the personality lines the check still covers arms, routes and aliases. This is for
// imports from a different design, which can bring other lock reasons and so change those lines.
void expectSameContent(const DesignContent &actual, const DesignContent &expected, bool personalitiesToo = true)
{
    if (personalitiesToo) {
        EXPECT_EQ(actual.personalities, expected.personalities);
    }
    EXPECT_EQ(actual.arms, expected.arms);
    EXPECT_EQ(actual.lockedRoutes, expected.lockedRoutes);
    EXPECT_EQ(actual.aliases, expected.aliases);
}

// Takes the import data of each device in the order of the design's ids, in the form
// importPersonalities expects.
std::vector<KvImportDeviceData> importDataOf(IKvDesignManager &other)
{
    std::vector<KvImportDeviceData> devices;
    for (const QString &id : other.getDeviceIds())
        devices.push_back(KvPersonalityImporter::importData(other, id));
    return devices;
}

// A real design, through which a device change can be made to fail once before anything changes.
class FailingDeviceChange : public orvia::test::KvStubDesignManager
{
public:
    // The design is held by reference and has to outlive this object.
    explicit FailingDeviceChange(KvDesignManager &design)
        : m_design(design)
    {
    }
    // Apart from the first setDevices call, the overrides here pass straight on, so what the
    // importer reads and puts back is the real design's content.
    QStringList getDeviceIds() override { return m_design.getDeviceIds(); }
    const devicedb::KvDcDevice *getDevice(const QString &deviceId) override { return m_design.getDevice(deviceId); }
    void setDevices(const std::vector<const devicedb::KvDcDevice *> &devices) override
    {
        // The exchange reads the flag and clears it in one step, so the first call throws and
        // later ones reach the design. Unlike the stub design above, this throws before anything
        // is mapped.
        if (std::exchange(m_fail, false))
            throw std::runtime_error("The device's chip could not be built.");
        m_design.setDevices(devices);
    }
    QStringList getPersonalityLocations(const QString &deviceId) override
    {
        return m_design.getPersonalityLocations(deviceId);
    }
    KvResultOrError<std::shared_ptr<KvPersonality>> getPersonality(const QString &deviceId, const QString &location,
                                                                   bool refresh) override
    {
        return m_design.getPersonality(deviceId, location, refresh);
    }
    KvError setPersonality(const QString &deviceId, const QString &location, const QString &lockReason,
                           const QString &templateId, const std::vector<std::pair<QString, QString>> &values) override
    {
        return m_design.setPersonality(deviceId, location, lockReason, templateId, values);
    }
    KvError setParameter(const QString &deviceId, const QString &location, const QString &paramName,
                         const QString &value) override
    {
        return m_design.setParameter(deviceId, location, paramName, value);
    }
    const std::map<QString, QStringList> &getAliasMap(const QString &deviceId) override
    {
        return m_design.getAliasMap(deviceId);
    }
    const QStringList &getAliases(const QString &deviceId, const QString &location) override
    {
        return m_design.getAliases(deviceId, location);
    }
    void setAliases(const QString &deviceId, const QString &location, const QStringList &aliases) override
    {
        m_design.setAliases(deviceId, location, aliases);
    }
    std::vector<personalities::KvDesignNotice> getAllNotices() override { return m_design.getAllNotices(); }

private:
    KvDesignManager &m_design;
    // Armed from the start, so a test needs a new object for each failure it wants.
    bool m_fail = true;
};

class KvPersonalityImportRoundTrip : public ::testing::Test
{
protected:
    // Opens the text of an example under a name of its own, so one example can give two separate
    // designs. A file that cannot be opened gives a null pointer, which the tests check before
    // they go on.
    std::unique_ptr<KvDesignManager> open(const QString &name, const QString &example)
    {
        auto file = library.openText(name, orvia::test::readFile(managerExampleDesign(example)));
        return file ? std::make_unique<KvDesignManager>(std::move(file), &library.environment) : nullptr;
    }

    // The designs keep a pointer to its environment. They are locals of the tests and so are gone
    // before the fixture and its library are.
    KvManagerLibrary library;
};

} // namespace

// The touch board's mux holds eight arms with a locked route each, and its pins carry aliases of their own.
TEST_F(KvPersonalityImportRoundTrip, ADesignImportedIntoACopyOfItselfKeepsEverything)
{
    auto board = open(QStringLiteral("board.orvia"), QStringLiteral("touch-board.orvia"));
    auto copy = open(QStringLiteral("copy.orvia"), QStringLiteral("touch-board.orvia"));
    ASSERT_TRUE(board && copy);
    const DesignContent before = contentOf(*board);
    // The pattern keeps arms with at least one character after the equals sign, that is, the
    // connected ones. This and the next two checks make sure there is something to lose; otherwise
    // two empty lists would compare as equal.
    ASSERT_EQ(before.arms.filter(QRegularExpression(QStringLiteral("=."))).size(), 8);
    ASSERT_EQ(before.lockedRoutes.size(), 8);
    ASSERT_TRUE(before.aliases.contains(QStringLiteral("TVK52A-32QFN[0] ioss[0].port[1].pin[2] button1,slider_left")));

    // The copy gives the same aliases at the same locations, so nothing has a reason to move and
    // the content must come out unchanged.
    const KvError result = board->importPersonalities(importDataOf(*copy));
    EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
    expectSameContent(contentOf(*board), before);

    // What a save writes is what the design held before.
    ASSERT_TRUE(board->save().isSuccess());
    // Opened again from the saved file, so the comparison covers writing and reading, not just the
    // design in memory.
    auto saved = std::make_unique<KvDesignManager>(library.open(library.folder.filePath(QStringLiteral("board.orvia"))),
                                                   &library.environment);
    expectSameContent(contentOf(*saved), before);
}

TEST_F(KvPersonalityImportRoundTrip, AnotherDesignImportedIntoTheTouchBoardKeepsItsArmsRoutesAndAliases)
{
    // Each holds the touch board's part, under other aliases or none.
    for (const char *example : { "touch.orvia", "touch-v11.orvia", "two-devices.orvia", "triggers-dsi.orvia" }) {
        SCOPED_TRACE(example);
        const QString name = QString::fromUtf8(example);
        // The prefix keeps the board's file apart from the other design's, which is opened under
        // the example's own name.
        auto board = open(QStringLiteral("board-") + name, QStringLiteral("touch-board.orvia"));
        auto other = open(name, name);
        ASSERT_TRUE(board && other);
        const DesignContent before = contentOf(*board);

        const KvError result = board->importPersonalities(importDataOf(*other));
        EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
        // The personality lines are left out, as the other design's aliases can bring lock reasons
        // of their own.
        expectSameContent(contentOf(*board), before, false);
    }
}

TEST_F(KvPersonalityImportRoundTrip, AFailedDeviceChangeGivesBackArmsRoutesAndAliases)
{
    auto board = open(QStringLiteral("board.orvia"), QStringLiteral("touch-board.orvia"));
    auto copy = open(QStringLiteral("copy.orvia"), QStringLiteral("touch-board.orvia"));
    ASSERT_TRUE(board && copy);
    const DesignContent before = contentOf(*board);

    FailingDeviceChange failing(*board);
    // The importer works through the failing wrapper but on the devices element of the real
    // design, so what it puts back can be read from the board. The last argument lets it ask the
    // board whether a device has a location.
    const KvError result
        = KvPersonalityImporter(
              failing, *board->designFile().devices(), library.environment.supportedKits->supportedDevices,
              [&board](const QString &device, const QString &location) { return board->hasLocation(device, location); })
              .importPersonalities(importDataOf(*copy));
    // The whole message is compared: the importer's own words, then the text of the exception.
    EXPECT_EQ(
        result.message(),
        QStringLiteral("Unable to take the devices of the imported design: The device's chip could not be built."));
    expectSameContent(contentOf(*board), before);
}

// Designs whose nets join ports that no signal of the device offers as a choice (the trigger design's shield net)
// keep them through an import and through the restore after a failed device change.
TEST_F(KvPersonalityImportRoundTrip, EveryNetOfADesignImportedIntoACopyOfItselfStays)
{
    for (const char *example :
         { "triggers-dsi.orvia", "two-devices.orvia", "two-touch-devices.orvia", "same-part-twice.orvia" }) {
        SCOPED_TRACE(example);
        const QString name = QString::fromUtf8(example);
        // The prefix keeps the two files apart, as both designs come from the same example.
        auto board = open(QStringLiteral("self-") + name, name);
        auto copy = open(name, name);
        ASSERT_TRUE(board && copy);
        const DesignContent before = contentOf(*board);

        // The result is not looked at, since this test is about the content that remains.
        board->importPersonalities(importDataOf(*copy));
        expectSameContent(contentOf(*board), before);

        // A new wrapper for each example, since one throws a single time. The board has already
        // been through an import here, so the restore starts from imported content.
        FailingDeviceChange failing(*board);
        // Built without the location check used in the test above, so the nets have to come back
        // without its help.
        KvPersonalityImporter(failing, *board->designFile().devices(),
                              library.environment.supportedKits->supportedDevices)
            .importPersonalities(importDataOf(*copy));
        // Compared with the content from before the first import, so a net lost in either step
        // would show.
        expectSameContent(contentOf(*board), before);
    }
}
