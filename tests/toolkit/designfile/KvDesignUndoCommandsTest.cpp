/*
 * Runs the undo commands of an open design and checks what each one does when pushed, undone and
 * redone. One fixture opens an example design on the real service. The other puts the real manager
 * and modifier over a service held in memory, which records the changes asked of it and refuses
 * them when told to. A test pushes a command on the manager's undo stack, then compares the
 * backend's state, the modifier's signals, the callback and the errors shown. The manager has to
 * exist before its prompts are read, and a design has to be open before the device modifier is
 * fetched.
 */
#include "tests/toolkit/designfile/KvDesignFileTestSupport.h"
#include "toolkit/design/IKvBackendServer.h"
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"
#include "toolkit/designfile/KvDesignFileFixup.h"
#include "toolkit/designfile/KvDesignFileManager.h"
#include "toolkit/designfile/KvDesignFileUserPrompts.h"
#include "toolkit/designfile/KvFixupUndoCommand.h"
#include "toolkit/designfile/KvPersonalityUpdateUndoCommand.h"
#include "toolkit/designfile/KvResetUndoCommand.h"
#include "toolkit/designfile/KvRouteUndoCommand.h"
#include "toolkit/designfile/KvUpdateAliasesUndoCommand.h"
#include "toolkit/designfile/KvUpdateLocationUndoCommand.h"
#include "toolkit/ipc/ConfiguratorBackend.h"

#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace orvia::config_toolkit;
namespace ipc = orvia::config::ipc;

namespace {

// A pin with one alias in the example touch design.
const QString undoCommandsPin = QStringLiteral("ioss[0].port[1].pin[0]");

// The parameter ids of each paramValueChanged, in order.
struct KvUndoCommandsParamSignals
{
    // The lambda writes into this object, so the connection has `receiver` as its context: it ends
    // when the struct goes, and no later signal reaches a dead vector.
    explicit KvUndoCommandsParamSignals(KvDesignFileDeviceModifier *modifier)
    {
        QObject::connect(modifier, &KvDesignFileDeviceModifier::paramValueChanged, &receiver,
                         [this](const std::set<QString> &ids) { received.push_back(ids); });
    }

    // Being a QObject, this member also makes the struct impossible to copy, which keeps the
    // captured `this` valid.
    QObject receiver;
    std::vector<std::set<QString>> received;
};

// What the commands' tests share: a manager with recording prompts, the modifier of the open design's device and
// readers of what a location holds.
class KvUndoCommandsBase : public ::testing::Test
{
protected:
    // Dereferences the manager, so a derived fixture creates it first and calls this afterwards.
    void SetUp() override { prompts = &manager->recorded(); }

    // Each error shown, as its text and informative text.
    std::string shownErrors() const
    {
        // Each error becomes "text|informative text" and a line break, so a test can compare the
        // whole outcome with one string; no errors give an empty one.
        std::string shown;
        for (const auto &error : prompts->errors)
            shown += (error.text + QLatin1Char('|') + error.informativeText + QLatin1Char('\n')).toStdString();
        return shown;
    }

    QUndoStack &stack() { return *manager->undoStack(); }

    // Reads through the modifier at each call, so two calls around a step can be compared. An id
    // listed twice would keep its last value.
    std::map<std::string, std::string> values(const QString &location)
    {
        std::map<std::string, std::string> byId;
        for (const auto &parameter : modifier->parameters(location))
            byId[parameter.id] = parameter.value;
        return byId;
    }

    std::string valueOf(const QString &location, const std::string &paramId)
    {
        const auto all = values(location);
        const auto found = all.find(paramId);
        return found == all.end() ? std::string("<none>") : found->second;
    }

    std::string templateAt(const QString &location) { return modifier->personalityTemplateId(location).toStdString(); }

    // Owned here, while `prompts` and `modifier` are plain pointers obtained from it. They must
    // not be used once TearDown has reset the manager.
    std::unique_ptr<orvia::test::KvDfTestManager> manager;
    orvia::test::KvDfRecordingPrompts *prompts = nullptr;
    KvDesignFileDeviceModifier *modifier = nullptr;
};

// An example design copied into a temporary folder and opened on the real service with the example library given
// explicitly.
class KvDesignUndoCommands : public KvUndoCommandsBase
{
protected:
    void SetUp() override
    {
        // Has to come before the base's SetUp, which reads the prompts from the manager.
        manager = std::make_unique<orvia::test::KvDfTestManager>(m_folder.exampleLibrary(), m_folder.tools());
        KvUndoCommandsBase::SetUp();
    }

    // The folder is a member of this class and would be destroyed before the base's manager.
    // Resetting here lets the manager go while its design's folder still exists.
    void TearDown() override { manager.reset(); }

    // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore
    // check HasFatalFailure() before they use `modifier`, which would still be null.
    void open(const char *exampleDesign)
    {
        const QString design = m_folder.copyDesign(QString::fromLatin1(exampleDesign));
        ASSERT_TRUE(manager->openFile(design)) << shownErrors();
        modifier = manager->deviceModifier(QStringLiteral("TVK52A-32QFN[0]"));
    }

private:
    orvia::test::KvDfDesignFolder m_folder;
};

// One device held in memory: personalities by location made from two versions of a counter template, aliases and
// one route. Template references are keys ("id-version") both ways. The commands' personality steps are checked
// here, on exact values and with failures the test chooses.
class KvUndoCommandsFakeService : public ipc::ConfiguratorBackendNull
{
public:
    // Filled by brace lists in placeCounter and in the migration, so the order of the fields
    // matters: the three strings could be swapped without an error from the compiler.
    struct Placed
    {
        std::string templateKey;
        std::string owningCore;
        std::string lockReason;
        std::map<std::string, std::string> values;
    };

    // The two versions differ in one id, "Period" against "PeriodCount", with the same default. A
    // test can thus tell from the ids alone which version is placed, and a migration has a value
    // to carry over.
    static const std::map<std::string, std::vector<std::pair<std::string, std::string>>> &templates()
    {
        // Parameter ids and defaults; "Internal" is not editable.
        static const std::map<std::string, std::vector<std::pair<std::string, std::string>>> all = {
            { "counter-1.0", { { "Period", "65535" }, { "RunMode", "continuous" }, { "Internal", "a" } } },
            { "counter-2.0", { { "PeriodCount", "65535" }, { "RunMode", "continuous" }, { "Internal", "a" } } },
        };
        return all;
    }

    // Accepts whatever path it is given and reads nothing, which is why the fixture can open an
    // empty file.
    void openDesign(ipc::KvErr &result, const std::string &) override { result.success = true; }
    void closeDesign(ipc::KvErr &result) override { result.success = true; }
    void getDesignDevices(std::vector<ipc::KvDcDevice> &result) override
    {
        ipc::KvDcDevice device;
        device.mpn = "FAKE";
        // The fixture fetches its modifier by this id, and the fixups name it as their device;
        // they have to change together.
        device.id = "FAKE[0]";
        result = { device };
    }
    void getUsedLocations(std::set<std::string> &result, const std::string &) override
    {
        for (const auto &entry : placed)
            result.insert(entry.first);
    }

    // Places a personality as new: whatever was at the location is replaced, and nothing of its
    // former values is kept.
    void setPersonality(ipc::KvPersonalityResult &result, const std::string &location, const std::string &owningCore,
                        const std::string &lockReason, const std::string &templateKey,
                        const std::map<std::string, std::string> &values, const std::string &deviceId) override
    {
        // Recorded before the outcome is decided, so refused attempts are listed too. Tests rely
        // on this to see what a command tried.
        changes.push_back("set " + location + " " + templateKey);
        const auto found = templates().find(templateKey);
        // The count goes down only when the template is known and `refuseChanges` is off, because
        // the conditions before it short-circuit. With 1, the first placement is refused and
        // leaves 0, and the next one goes through.
        if (found == templates().end() || refuseChanges || (placementsToRefuse > 0 && placementsToRefuse-- > 0)) {
            result.error.message = "Cannot place " + templateKey;
            return;
        }
        Placed created { templateKey, owningCore, lockReason, {} };
        // Walks the template's parameters, not the given ones: a missing value takes its default
        // and an id the template lacks is dropped. Giving only PeriodCount=100 for "counter-2.0"
        // yields 100, "continuous" and "a".
        for (const auto &[id, defaultValue] : found->second) {
            const auto given = values.find(id);
            created.values[id] = given == values.end() ? defaultValue : given->second;
        }
        placed[location] = created;
        // Answers with what is now stored. If the location is the unreadable one, the placement
        // has happened although the result reports no success.
        getPersonality(result, location, deviceId);
    }

    // Removing from a location that holds nothing also succeeds, since the erase then has no
    // effect. A refused removal returns before either the block or its routes are touched.
    void disablePersonality(ipc::KvErr &result, const std::string &location, const std::string &) override
    {
        changes.push_back("disable " + location);
        result.success = !refuseChanges;
        if (refuseChanges)
            return;
        placed.erase(location);
        // As in the design, a removed block's connections go, and the routes locked on them with them.
        for (auto &[id, route] : pinRoutes) {
            // Only the first terminal is compared, so a route must list its block's terminal first
            // and may not have an empty list. The added dot ends the location's name: "cnt[0]."
            // matches "cnt[0].tc[0]" but not "cnt[1].tc[0]". The route itself stays, without
            // switches.
            if (route.terminals.front().rfind(location + ".", 0) == 0)
                route.switches.clear();
        }
    }

    // Has three outcomes: the unreadable location fails, an empty location succeeds with no
    // personality set, and a placed one succeeds with its content. Callers need the first two kept
    // apart.
    void getPersonality(ipc::KvPersonalityResult &result, const std::string &location, const std::string &) override
    {
        const auto found = placed.find(location);
        result.error.success = location != unreadable;
        if (found == placed.end() || !result.error.success)
            return;
        ipc::KvPersonality personality;
        // The template key goes out as the template's id, the same text that setPersonality
        // accepts, so a state that was read can be sent back unchanged.
        personality.templateData.id = found->second.templateKey;
        personality.owningCore = found->second.owningCore;
        personality.lockReason = found->second.lockReason;
        for (const auto &[id, value] : found->second.values) {
            ipc::KvParam parameter;
            parameter.id = id;
            parameter.value = value;
            parameter.editable = id != "Internal";
            personality.parameters.push_back(parameter);
        }
        // The generated setter also marks the optional field as present; assigning the member
        // alone would leave the result looking like an empty location.
        result.__set_personality(personality);
    }

    void getPersonalityInfo(ipc::KvPersonalityResult &result, const std::string &location,
                            const std::string &deviceId) override
    {
        getPersonality(result, location, deviceId);
    }

    // Changes only a parameter the placed personality already has and never adds one. "Period" on
    // a "counter-2.0" block fails, for example, because that version calls it "PeriodCount". The
    // attempt is recorded either way.
    void setParameter(ipc::KvErr &result, const std::string &location, const std::string &paramId,
                      const std::string &value, const std::string &) override
    {
        changes.push_back("param " + location + " " + paramId + "=" + value);
        const auto found = placed.find(location);
        result.success = found != placed.end() && found->second.values.count(paramId) > 0;
        if (result.success)
            found->second.values[paramId] = value;
    }

    // Moves each "counter-1.0" block to "counter-2.0" and lists it in the report; blocks of
    // another version are skipped. A second run therefore reports nothing. With `reportOnly` the
    // list is the same but the blocks stay as they are. `refuseChanges` has no effect here.
    void migratePersonalities(ipc::KvPersonalityUpdateReport &result, const bool reportOnly) override
    {
        changes.push_back(reportOnly ? "migration report" : "migrate");
        for (auto &[location, held] : placed) {
            if (held.templateKey != "counter-1.0")
                continue;
            ipc::KvPersonalityUpdateItem item;
            item.displayName = location;
            item.status = ipc::KvPersonalityUpdateStatus::COMPLETE;
            result.items.push_back(item);
            // The new content is built completely from the old before it is assigned, so `held` is
            // still intact while its values are read. A Period of "321" arrives as PeriodCount
            // "321".
            if (!reportOnly)
                held = { "counter-2.0",
                         held.owningCore,
                         held.lockReason,
                         { { "PeriodCount", held.values["Period"] },
                           { "RunMode", held.values["RunMode"] },
                           { "Internal", held.values["Internal"] } } };
        }
    }

    // Joins the two kinds of route the fake keeps: those with only an alias, and those from a
    // block to a pin, which carry terminals and locked switches.
    void getRoutes(ipc::KvRouteResult &result, const std::string &) override
    {
        result.error.success = true;
        for (const auto &[id, alias] : routeAliases) {
            ipc::KvRoute route;
            route.id = id;
            route.routeAlias = alias;
            result.routes.push_back(route);
        }
        for (const auto &[id, pinRoute] : pinRoutes) {
            ipc::KvRoute route;
            route.id = id;
            route.terminals = pinRoute.terminals;
            route.locked.switches = pinRoute.switches;
            result.routes.push_back(route);
        }
    }

    void updateRoutes(ipc::KvErr &result, const ipc::KvRouteUpdate &update, const std::string &) override
    {
        // Recorded before the route is looked up, so an update of an unknown route is listed as
        // well. The alias is added only if the update sets one; a pure lock update reads "route"
        // and the id.
        changes.push_back("route " + update.id + (update.__isset.routeAlias ? " " + update.routeAlias : ""));
        const auto pin = pinRoutes.find(update.id);
        // Pin routes are looked up first and take only the locked switches; an alias sent to one
        // is accepted and ignored.
        if (pin != pinRoutes.end()) {
            result.success = true;
            if (update.__isset.locked)
                pin->second.switches = update.locked.switches;
            return;
        }
        const auto found = routeAliases.find(update.id);
        // A known route succeeds even if the update carries no alias, and then nothing changes. An
        // unknown one fails with its id in the message, which the tests find again in the
        // command's result or in the shown error.
        result.success = found != routeAliases.end();
        if (!result.success)
            result.message = "No route " + update.id;
        else if (update.__isset.routeAlias)
            found->second = update.routeAlias;
    }

    // Tests read and write the state from here on directly. A direct write is not recorded in
    // `changes` and passes by the manager.
    std::map<std::string, Placed> placed;
    std::map<std::string, std::string> routeAliases = { { "net[0]", "trigger" } };
    // Routes from a terminal of a block to a pin, by id, with the switches locked on them.
    struct PinRoute
    {
        // The block's terminal comes first; the removal of a block looks at no other.
        std::vector<std::string> terminals;
        std::vector<std::string> switches;
    };
    std::map<std::string, PinRoute> pinRoutes;
    // The changes asked for, in order and including those refused. Reads are not listed.
    std::vector<std::string> changes;
    // The location at which reading a personality fails.
    std::string unreadable;
    // Refuses placements and removals only; parameters, routes and the migration go on working.
    bool refuseChanges = false;
    // How many placements to refuse before the fake places again.
    int placementsToRefuse = 0;
};

// Lets the manager own and destroy a server while the service, with its state and its record,
// stays with the fixture. The service has to outlive the server.
class KvUndoCommandsFakeServer : public IKvBackendServer
{
public:
    explicit KvUndoCommandsFakeServer(KvUndoCommandsFakeService &service)
        : m_service(service)
    {
    }
    ipc::ConfiguratorBackendIf *backend() override { return &m_service; }
    QString libraryPath() const override { return QStringLiteral("fake-library.xml"); }
    int librarySource() const override { return 0; }
    bool toolProgramsAllowed() const override { return true; }
    void allowToolPrograms() override { }

private:
    KvUndoCommandsFakeService &m_service;
};

// The real manager and modifier over the in-memory service.
class KvUndoCommandsFakeManager : public orvia::test::KvDfTestManager
{
public:
    explicit KvUndoCommandsFakeManager(KvUndoCommandsFakeService &service)
        : KvDfTestManager(QString(), QString())
        , m_service(service)
    {
    }

    // Ignores the library finder and the other arguments and wraps the same service each time, so
    // a server made later would find the state left by an earlier one.
    KvResultOrError<std::unique_ptr<IKvBackendServer>>
    createBackendServer(projmgmt::KvDeviceSupportLibraryFinderChainBase &, const QString &, bool) override
    {
        return std::unique_ptr<IKvBackendServer>(std::make_unique<KvUndoCommandsFakeServer>(m_service));
    }
    // Answers with a fixed name, so that these tests need no tools folder on the machine.
    KvResultOrError<QString> toolsDirectory() const override { return QStringLiteral("fake-tools"); }

private:
    KvUndoCommandsFakeService &m_service;
};

// The expected changes spell this location out as "cnt[0]", so both have to change together.
const QString fakeCounter = QStringLiteral("cnt[0]");

class KvDesignUndoCommandsOnFake : public KvUndoCommandsBase
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The file only has to exist: it is created empty, and the in-memory service supplies the
        // design's content.
        const QString design = m_folder.filePath(QStringLiteral("fake.orvia"));
        QFile file(design);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        manager = std::make_unique<KvUndoCommandsFakeManager>(service);
        // Runs before the file is opened, because shownErrors() reads the prompts if the opening
        // fails.
        KvUndoCommandsBase::SetUp();
        ASSERT_TRUE(manager->openFile(design)) << shownErrors();
        modifier = manager->deviceModifier(QStringLiteral("FAKE[0]"));
    }

    // The service is a member of this class and would be destroyed before the base's manager,
    // whose server refers to it. The manager therefore goes first, here.
    void TearDown() override { manager.reset(); }

    // Writes straight into the service, so there is no signal, no undo step and no recorded
    // change. The values are stored as given, without defaults, so a caller lists every parameter
    // the template has.
    void placeCounter(const std::string &key, std::map<std::string, std::string> values)
    {
        service.placed[fakeCounter.toStdString()] = { key, "core1", "Tuned on the bench", std::move(values) };
    }

    // Addresses "PeriodCount", so the block has to be placed from "counter-2.0". The display name
    // "Period" differs from the id on purpose of telling the two apart in results.
    ipc::KvFixup periodFixup(const std::string &value) const
    {
        ipc::KvFixup fixup;
        fixup.action = ipc::KvFixupAction::PARAMETER_VALUE;
        fixup.fixupData[ipc::KvFixupDataKey::DEVICE_ID] = "FAKE[0]";
        fixup.fixupData[ipc::KvFixupDataKey::LOCATION] = fakeCounter.toStdString();
        fixup.fixupData[ipc::KvFixupDataKey::LOCATION_DISPLAY_NAME] = "Counter 0";
        fixup.fixupData[ipc::KvFixupDataKey::PARAM_ID] = "PeriodCount";
        fixup.fixupData[ipc::KvFixupDataKey::PARAM_DISPLAY_NAME] = "Period";
        fixup.fixupData[ipc::KvFixupDataKey::PARAM_VALUE] = value;
        return fixup;
    }

    static ipc::KvRouteUpdate aliasUpdate(const std::string &routeId, const std::string &alias)
    {
        ipc::KvRouteUpdate update;
        update.id = routeId;
        // The setter marks the alias as present; without that mark updateRoutes would succeed and
        // leave the alias alone.
        update.__set_routeAlias(alias);
        return update;
    }

    KvUndoCommandsFakeService service;

private:
    QTemporaryDir m_folder;
};

} // namespace

// Goes from one alias to two and back, so both the content and the length of the list have to be
// restored.
TEST_F(KvDesignUndoCommands, AliasChangeSignalsOnRedoAndOnUndo)
{
    open("touch.orvia");
    ASSERT_FALSE(HasFatalFailure());
    const QStringList old = modifier->aliases(undoCommandsPin);
    ASSERT_EQ(old, QStringList { QStringLiteral("button0") });
    const QStringList renamed = { QStringLiteral("key0"), QStringLiteral("wake") };

    int calls = 0;
    QSignalSpy located(modifier, &KvDesignFileDeviceModifier::locationChanged);
    // The stack takes ownership and calls redo() inside push, so the checks that follow already
    // see the new aliases.
    stack().push(new KvUpdateAliasesUndoCommand(
        modifier, [&calls] { ++calls; }, undoCommandsPin, QStringLiteral("Pin 0"), renamed, old));
    EXPECT_EQ(modifier->aliases(undoCommandsPin), renamed);
    EXPECT_EQ(located.count(), 1);
    EXPECT_EQ(stack().undoText(), QStringLiteral("'Pin 0' Alias Changed"));

    stack().undo();
    EXPECT_EQ(modifier->aliases(undoCommandsPin), old);
    EXPECT_EQ(located.count(), 2);
    // The callback ran once for the push and once for the undo.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(prompts->errors.empty()) << shownErrors();
}

// No file is opened here, and redo() is called directly, without the stack, so that the failure
// can be read from the command afterwards.
TEST_F(KvDesignUndoCommands, PersonalityUpdateWithoutADesignKeepsTheFailureInsteadOfThrowing)
{
    KvPersonalityUpdateUndoCommand command(manager.get());
    command.redo();
    EXPECT_TRUE(command.error().isFailure());
    EXPECT_TRUE(command.report().items.empty());
}

// The callback notes the template it finds when it is called, which shows on which side of the
// change it runs.
TEST_F(KvDesignUndoCommandsOnFake, LocationStateChangesInsidePushAndBackAtUndoWithTheCallbackFirst)
{
    placeCounter("counter-1.0", { { "Period", "7" }, { "RunMode", "oneshot" }, { "Internal", "b" } });
    KvPersonalityState counter;
    counter.templateId = "counter-2.0";
    counter.owningCore = "core2";
    // Only one value is given; the other parameters of the new template take their defaults when
    // it is placed.
    counter.params["PeriodCount"] = "100";
    KvPersonalityState old;
    old.templateId = "counter-1.0";
    old.owningCore = "core1";
    old.lockReason = "Tuned on the bench";
    // Lists every value, the non-editable one included, because undo rebuilds the block from this
    // state and anything left out would return as its default.
    old.params = { { "Period", "7" }, { "RunMode", "oneshot" }, { "Internal", "b" } };

    std::vector<std::string> seen;
    QSignalSpy located(modifier, &KvDesignFileDeviceModifier::locationChanged);
    stack().push(new KvUpdateLocationUndoCommand(
        modifier, QStringLiteral("'Counter 0' Personality Changed"),
        [this, &seen] { seen.push_back(templateAt(fakeCounter)); }, fakeCounter, QStringLiteral("Counter 0"), counter,
        old));
    EXPECT_EQ(templateAt(fakeCounter), "counter-2.0");
    EXPECT_EQ(service.placed.at("cnt[0]").owningCore, "core2");
    EXPECT_EQ(valueOf(fakeCounter, "PeriodCount"), "100");
    EXPECT_EQ(located.count(), 1);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().undoText(), QStringLiteral("'Counter 0' Personality Changed"));
    EXPECT_TRUE(manager->isFileModified());

    stack().undo();
    EXPECT_EQ(templateAt(fakeCounter), "counter-1.0");
    EXPECT_EQ(service.placed.at("cnt[0]").lockReason, "Tuned on the bench");
    EXPECT_EQ(values(fakeCounter), old.params);
    EXPECT_EQ(located.count(), 2);

    stack().redo();
    EXPECT_EQ(templateAt(fakeCounter), "counter-2.0");
    EXPECT_EQ(located.count(), 3);
    // The callback ran before each change: it saw 1.0 ahead of the push, 2.0 ahead of the undo and
    // 1.0 again ahead of the redo.
    EXPECT_EQ(seen, (std::vector<std::string> { "counter-1.0", "counter-2.0", "counter-1.0" }));

    // The empty state removes the personality.
    stack().push(new KvUpdateLocationUndoCommand(modifier, QStringLiteral("'Counter 0' Disabled"), {}, fakeCounter,
                                                 QStringLiteral("Counter 0"), KvPersonalityState(), counter));
    EXPECT_EQ(service.placed.count("cnt[0]"), 0u);
    EXPECT_EQ(service.changes.back(), "disable cnt[0]");
    EXPECT_TRUE(prompts->errors.empty()) << shownErrors();
}

// A refused placement must not make the step vanish: it stays undoable, the signal is still sent,
// and the error is shown once.
TEST_F(KvDesignUndoCommandsOnFake, FailedLocationStepStaysOnTheStackAndStillSignals)
{
    service.refuseChanges = true;
    KvPersonalityState counter;
    counter.templateId = "counter-2.0";
    QSignalSpy located(modifier, &KvDesignFileDeviceModifier::locationChanged);
    stack().push(new KvUpdateLocationUndoCommand(modifier, QStringLiteral("'Counter 0' Enabled"), {}, fakeCounter,
                                                 QStringLiteral("Counter 0"), counter, KvPersonalityState()));
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(located.count(), 1);
    // The part before the bar is the command's own text with the block's display name on its
    // second line; the part after it is the service's message.
    EXPECT_EQ(shownErrors(), "Error updating personality.\nCounter 0|Cannot place counter-2.0\n");

    // Undoing sends the reverse change anyway.
    stack().undo();
    // The service still refuses, but it records the attempt, which proves that the removal was
    // sent.
    EXPECT_EQ(service.changes.back(), "disable cnt[0]");
    EXPECT_EQ(located.count(), 2);
}

// The fixups are applied through the manager, yet the modifier has to signal the change with the
// parameter's id, and the manager has to pass that signal on.
TEST_F(KvDesignUndoCommandsOnFake, FixupCommandAppliesItsRedoAndUndoFixupsThroughTheManager)
{
    placeCounter("counter-2.0", { { "PeriodCount", "500" }, { "RunMode", "continuous" }, { "Internal", "a" } });
    std::vector<std::string> seen;
    KvUndoCommandsParamSignals changed(modifier);
    QSignalSpy relayed(manager.get(), &KvDesignFileManager::paramValueChanged);
    stack().push(new KvFixupUndoCommand(
        manager.get(), QStringLiteral("'Period' Changed"),
        [this, &seen] { seen.push_back(valueOf(fakeCounter, "PeriodCount")); }, periodFixup("900"),
        periodFixup("500")));
    EXPECT_EQ(valueOf(fakeCounter, "PeriodCount"), "900");
    ASSERT_EQ(changed.received.size(), 1u);
    EXPECT_EQ(changed.received.front(), std::set<QString> { QStringLiteral("PeriodCount") });
    EXPECT_EQ(relayed.count(), 1);
    EXPECT_EQ(stack().undoText(), QStringLiteral("'Period' Changed"));

    stack().undo();
    EXPECT_EQ(valueOf(fakeCounter, "PeriodCount"), "500");
    EXPECT_EQ(changed.received.size(), 2u);
    // The callback runs before each change here: it reads "500" ahead of the push and "900" ahead
    // of the undo.
    EXPECT_EQ(seen, (std::vector<std::string> { "500", "900" }));
    EXPECT_TRUE(prompts->errors.empty()) << shownErrors();
}

TEST_F(KvDesignUndoCommandsOnFake, ResetRecreatesWithDefaultsAndUndoRestoresEveryValue)
{
    placeCounter("counter-2.0", { { "PeriodCount", "1000" }, { "RunMode", "oneshot" }, { "Internal", "b" } });
    // Taken before the reset, as the command is given no old state: it has to read and keep the
    // values itself.
    const std::map<std::string, std::string> stored = values(fakeCounter);

    std::vector<std::string> seen;
    QSignalSpy located(modifier, &KvDesignFileDeviceModifier::locationChanged);
    stack().push(new KvResetUndoCommand(
        modifier, QStringLiteral("Reset 'Counter 0' Parameters"),
        [this, &seen] { seen.push_back(valueOf(fakeCounter, "PeriodCount")); }, fakeCounter,
        QStringLiteral("Counter 0")));
    EXPECT_EQ(values(fakeCounter),
              (std::map<std::string, std::string> {
                  { "PeriodCount", "65535" }, { "RunMode", "continuous" }, { "Internal", "a" } }));
    // Removed and re-created from its template, with the same owning core and lock reason.
    EXPECT_EQ(service.changes, (std::vector<std::string> { "disable cnt[0]", "set cnt[0] counter-2.0" }));
    EXPECT_EQ(service.placed.at("cnt[0]").owningCore, "core1");
    EXPECT_EQ(service.placed.at("cnt[0]").lockReason, "Tuned on the bench");
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().undoText(), QStringLiteral("Reset 'Counter 0' Parameters"));
    EXPECT_EQ(located.count(), 1);
    // The callback runs after the change, and only because values changed.
    EXPECT_EQ(seen, std::vector<std::string> { "65535" });

    // Every value comes back, also the one that is not editable.
    stack().undo();
    // Includes Internal "b". The block is placed again with all its values, and a placement
    // accepts each parameter of the template, editable or not.
    EXPECT_EQ(values(fakeCounter), stored);
    EXPECT_EQ(service.placed.at("cnt[0]").lockReason, "Tuned on the bench");
    EXPECT_EQ(located.count(), 2);
    // At undo the callback runs first, before the values come back.
    EXPECT_EQ(seen, (std::vector<std::string> { "65535", "65535" }));
    EXPECT_TRUE(prompts->errors.empty()) << shownErrors();
}

// A reset that ends where it began must leave nothing to undo and must not run the callback,
// whether it did its work, found nothing to do or was refused midway.
TEST_F(KvDesignUndoCommandsOnFake, ResetThatChangesNothingOrCannotReadLeavesNoStep)
{
    const struct
    {
        const char *name;
        bool placed;
        std::string unreadable;
        int placementsToRefuse;
        // Tells the cases apart: a reset to values already in place is still carried out at the
        // service, while a missing or unreadable personality must cause no change at all.
        std::vector<std::string> changes;
    } cases[] = {
        { "values already at their defaults", true, "", 0, { "disable cnt[0]", "set cnt[0] counter-2.0" } },
        { "no personality at the location", false, "", 0, {} },
        { "personality that cannot be read", true, "cnt[0]", 0, {} },
        // The removal taken, the re-creation refused: the personality is placed again as it was.
        { "re-creation refused", true, "", 1,
          { "disable cnt[0]", "set cnt[0] counter-2.0", "set cnt[0] counter-2.0" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The state is rebuilt for each case, but the stack is not cleared, since every case has
        // to leave it empty.
        service.placed.clear();
        service.changes.clear();
        service.unreadable = c.unreadable;
        service.placementsToRefuse = c.placementsToRefuse;
        if (c.placed)
            placeCounter("counter-2.0",
                         { { "PeriodCount", "65535" }, { "RunMode", "continuous" }, { "Internal", "a" } });
        int calls = 0;
        // Qt deletes a pushed command that its own redo() marked obsolete, so no pointer to it may
        // be kept here.
        stack().push(new KvResetUndoCommand(
            modifier, QStringLiteral("Reset"), [&calls] { ++calls; }, fakeCounter, QStringLiteral("Counter 0")));
        EXPECT_EQ(stack().count(), 0);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(service.changes, c.changes);
        // A block that was there is still there, also after the refused re-creation: one refusal
        // uses up the count, and the second placement succeeds.
        EXPECT_EQ(service.placed.count("cnt[0]"), c.placed ? 1u : 0u);
    }
}

// A reset whose values were already the defaults still dropped the routes locked on the block: it stays undoable,
// and its undo locks them again. Routes of other blocks are left alone.
TEST_F(KvDesignUndoCommandsOnFake, ResetThatDropsALockedRouteKeepsItsStepAndUndoLocksItAgain)
{
    // These are the template's defaults, so the dropped lock is the only difference the reset can
    // leave behind.
    placeCounter("counter-2.0", { { "PeriodCount", "65535" }, { "RunMode", "continuous" }, { "Internal", "a" } });
    service.pinRoutes["cnt[0].tc[0];pin[3]"] = { { "cnt[0].tc[0]", "pin[3]" }, { "sw_tc_3" } };
    // Starts at another block, so it must keep its switch throughout.
    service.pinRoutes["cnt[1].tc[0];pin[4]"] = { { "cnt[1].tc[0]", "pin[4]" }, { "sw_tc_4" } };

    stack().push(new KvResetUndoCommand(modifier, QStringLiteral("Reset 'Counter 0' Parameters"), {}, fakeCounter,
                                        QStringLiteral("Counter 0")));
    ASSERT_EQ(stack().count(), 1);
    EXPECT_TRUE(service.pinRoutes.at("cnt[0].tc[0];pin[3]").switches.empty());

    // Leaves only what the undo sends to be compared below.
    service.changes.clear();
    stack().undo();
    EXPECT_EQ(service.pinRoutes.at("cnt[0].tc[0];pin[3]").switches, std::vector<std::string> { "sw_tc_3" });
    EXPECT_EQ(service.pinRoutes.at("cnt[1].tc[0];pin[4]").switches, std::vector<std::string> { "sw_tc_4" });
    // The route is locked again once the personality is back.
    EXPECT_EQ(service.changes,
              (std::vector<std::string> { "disable cnt[0]", "set cnt[0] counter-2.0", "route cnt[0].tc[0];pin[3]" }));
    EXPECT_TRUE(prompts->errors.empty()) << shownErrors();

    // A lock that cannot be made again is reported, not dropped in silence.
    stack().redo();
    // Taken out after the redo, so the block comes back at the next undo but its route is in
    // neither of the service's lists, and locking it fails.
    service.pinRoutes.erase("cnt[0].tc[0];pin[3]");
    stack().undo();
    EXPECT_EQ(shownErrors(), "Error updating route.|No route cnt[0].tc[0];pin[3]\n");
}

// The migration has no reverse: undo leaves the blocks at their new version and sends nothing to
// the service.
TEST_F(KvDesignUndoCommandsOnFake, PersonalityUpdateMigratesAtPushAndStaysMigratedAtUndo)
{
    placeCounter("counter-1.0", { { "Period", "321" }, { "RunMode", "continuous" }, { "Internal", "a" } });
    // The stack owns the command, but the pointer stays usable after push because the step is
    // kept; the report and the error are read through it.
    auto *command = new KvPersonalityUpdateUndoCommand(manager.get());
    stack().push(command);
    EXPECT_TRUE(command->error().isSuccess()) << command->error().message().toStdString();
    ASSERT_EQ(command->report().items.size(), 1u);
    EXPECT_EQ(command->report().items.front().status, ipc::KvPersonalityUpdateStatus::COMPLETE);
    EXPECT_EQ(stack().undoText(), QStringLiteral("Update Personalities"));
    EXPECT_EQ(templateAt(fakeCounter), "counter-2.0");
    // The value followed the parameter to its new id.
    EXPECT_EQ(valueOf(fakeCounter, "PeriodCount"), "321");

    stack().undo();
    EXPECT_EQ(templateAt(fakeCounter), "counter-2.0");
    // One "migrate" and no "migration report": the push changed the blocks without asking for a
    // report first, and the undo added nothing.
    EXPECT_EQ(service.changes, std::vector<std::string> { "migrate" });

    // Redoing migrates again; nothing is left to move, and the new report replaces the old.
    stack().redo();
    EXPECT_EQ(service.changes, (std::vector<std::string> { "migrate", "migrate" }));
    EXPECT_TRUE(command->report().items.empty());
}

// Unlike the other commands, this one sends neither a location nor a parameter signal, so whoever
// pushes it learns of the change from the callback and the result.
TEST_F(KvDesignUndoCommandsOnFake, RouteCommandKeepsEachStepsOutcomeAndSignalsNothing)
{
    const ipc::KvRouteUpdate forward = aliasUpdate("net[0]", "renamed");
    const ipc::KvRouteUpdate reverse = aliasUpdate("net[0]", "trigger");

    int calls = 0;
    QSignalSpy located(modifier, &KvDesignFileDeviceModifier::locationChanged);
    KvUndoCommandsParamSignals changed(modifier);
    auto *command = new KvRouteUndoCommand(
        modifier, [&calls] { ++calls; }, forward, reverse);
    stack().push(command);
    EXPECT_TRUE(command->result().isSuccess()) << command->result().message().toStdString();
    EXPECT_EQ(service.routeAliases.at("net[0]"), "renamed");
    EXPECT_EQ(stack().undoText(), QStringLiteral("Routing Changed"));

    stack().undo();
    // result() tells about the latest step, here the undo, not about the push.
    EXPECT_TRUE(command->result().isSuccess()) << command->result().message().toStdString();
    EXPECT_EQ(service.routeAliases.at("net[0]"), "trigger");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(located.count(), 0);
    EXPECT_TRUE(changed.received.empty());
    EXPECT_TRUE(prompts->errors.empty()) << shownErrors();
}

TEST_F(KvDesignUndoCommandsOnFake, FailedRouteStepKeepsTheMessageAndUndoStillSendsTheReverse)
{
    const ipc::KvRouteUpdate unknown = aliasUpdate("net[9]", "never");
    // Names a route other than the failed one, so that its new alias can only have come from the
    // undo.
    const ipc::KvRouteUpdate reverse = aliasUpdate("net[0]", "after_undo");

    auto *command = new KvRouteUndoCommand(modifier, {}, unknown, reverse);
    stack().push(command);
    // The service's message is kept word for word, with -1 as the code.
    EXPECT_EQ(command->result(), KvError(-1, QStringLiteral("No route net[9]")));
    ASSERT_EQ(stack().count(), 1);

    stack().undo();
    EXPECT_TRUE(command->result().isSuccess()) << command->result().message().toStdString();
    EXPECT_EQ(service.routeAliases.at("net[0]"), "after_undo");
    // The command reports nothing itself; its creator does.
    EXPECT_TRUE(prompts->errors.empty()) << shownErrors();
}

// Applies fixups as a notice offers them: each supported action becomes one step on the stack with
// a text built for it, and the rest leave no step.
TEST_F(KvDesignUndoCommandsOnFake, NoticeFixupAppliesAsOneUndoStepOrNothing)
{
    const auto fixupOf = [](ipc::KvFixupAction::type action, const std::string &deviceId,
                            std::map<ipc::KvFixupDataKey::type, std::string> data) {
        ipc::KvFixup fixup;
        fixup.action = action;
        fixup.fixupData = std::move(data);
        // Device and location are set after the case's own data, so they win over entries with the
        // same keys.
        fixup.fixupData[ipc::KvFixupDataKey::DEVICE_ID] = deviceId;
        fixup.fixupData[ipc::KvFixupDataKey::LOCATION] = "cnt[0]";
        fixup.fixupData[ipc::KvFixupDataKey::LOCATION_DISPLAY_NAME] = "Counter 0";
        return fixup;
    };
    const struct
    {
        const char *name;
        ipc::KvFixup fixup;
        bool placedBefore;
        std::vector<std::string> changes;
        // Null means that no step is expected; the checks of the stack, the callback and the text
        // all depend on it.
        const char *undoText;
        std::size_t errors;
    } cases[] = {
        { "enable",
          fixupOf(ipc::KvFixupAction::ENABLE_BLOCK, "FAKE[0]", { { ipc::KvFixupDataKey::TEMPLATE_ID, "counter-2.0" } }),
          false,
          { "set cnt[0] counter-2.0" },
          "'Counter 0' Enabled",
          0 },
        { "disable",
          fixupOf(ipc::KvFixupAction::DISABLE_BLOCK, "FAKE[0]", {}),
          true,
          { "disable cnt[0]" },
          "'Counter 0' Disabled",
          0 },
        { "parameter",
          fixupOf(ipc::KvFixupAction::PARAMETER_VALUE, "FAKE[0]",
                  { { ipc::KvFixupDataKey::PARAM_ID, "PeriodCount" },
                    { ipc::KvFixupDataKey::PARAM_DISPLAY_NAME, "Period" },
                    { ipc::KvFixupDataKey::PARAM_VALUE, "42" } }),
          true,
          { "param cnt[0] PeriodCount=42" },
          "'Period' Changed",
          0 },
        { "hardware reference", fixupOf(ipc::KvFixupAction::REMOVE_HW_REFERENCE, "FAKE[0]", {}), true, {}, nullptr, 0 },
        { "unknown device", fixupOf(ipc::KvFixupAction::DISABLE_BLOCK, "OTHER[3]", {}), true, {}, nullptr, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the last case's step without undoing it. That step's callback refers to a `calls`
        // that no longer exists, so it must not run again.
        stack().clear();
        prompts->errors.clear();
        service.placed.clear();
        if (c.placedBefore)
            placeCounter("counter-2.0",
                         { { "PeriodCount", "65535" }, { "RunMode", "continuous" }, { "Internal", "a" } });
        service.changes.clear();
        int calls = 0;
        KvDesignFileFixup(manager.get(), c.fixup).apply([&calls] { ++calls; });
        EXPECT_EQ(service.changes, c.changes);
        EXPECT_EQ(stack().count(), c.undoText ? 1 : 0);
        EXPECT_EQ(calls, c.undoText ? 1 : 0);
        if (c.undoText) {
            EXPECT_EQ(stack().undoText(), QString::fromUtf8(c.undoText));
        }
        // A hardware reference is passed over in silence, while an unknown device shows one error;
        // neither changes the design.
        EXPECT_EQ(prompts->errors.size(), c.errors) << shownErrors();
    }
}

// Repeats the fixup step on the real service, where the value is read back from the opened design
// and not from a map the test filled.
TEST_F(KvDesignUndoCommands, FixupCommandSetsAndRestoresAParameterOfTheExampleDesign)
{
    open("touch.orvia");
    ASSERT_FALSE(HasFatalFailure());
    const QString zedo = QStringLiteral("zedo[0].zedo[0]");
    const std::string old = valueOf(zedo, "periClkFreq");
    // The fixed start value makes sure that 48000000 is a real change and that the undo has
    // something to restore.
    ASSERT_EQ(old, "24000000") << shownErrors();
    const auto fixupTo = [](const std::string &value) {
        ipc::KvFixup fixup;
        fixup.action = ipc::KvFixupAction::PARAMETER_VALUE;
        fixup.fixupData = { { ipc::KvFixupDataKey::DEVICE_ID, "TVK52A-32QFN[0]" },
                            { ipc::KvFixupDataKey::LOCATION, "zedo[0].zedo[0]" },
                            { ipc::KvFixupDataKey::LOCATION_DISPLAY_NAME, "Zedo" },
                            { ipc::KvFixupDataKey::PARAM_ID, "periClkFreq" },
                            { ipc::KvFixupDataKey::PARAM_DISPLAY_NAME, "periClkFreq" },
                            { ipc::KvFixupDataKey::PARAM_VALUE, value } };
        return fixup;
    };

    KvUndoCommandsParamSignals changed(modifier);
    stack().push(new KvFixupUndoCommand(manager.get(), QStringLiteral("'periClkFreq' Changed"), {}, fixupTo("48000000"),
                                        fixupTo(old)));
    EXPECT_EQ(valueOf(zedo, "periClkFreq"), "48000000");
    EXPECT_TRUE(manager->isFileModified());
    stack().undo();
    EXPECT_EQ(valueOf(zedo, "periClkFreq"), old);
    // One signal for the push and one for the undo.
    EXPECT_EQ(changed.received.size(), 2u);
    EXPECT_TRUE(prompts->errors.empty()) << shownErrors();
}
