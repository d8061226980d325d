/*
 * Drives a device modifier, taken from a manager that has opened a small file, against a scripted
 * design service. A test typically scripts the design, calls the modifier, and then compares what
 * the service holds or was asked, what the undo stack contains, which texts the prompts recorded
 * and which signals arrived. Pushing a command performs the edit at once, so checks follow the
 * call directly and undo is then measured against the earlier state. GoogleTest builds a fresh
 * fixture for each test, but the cases of a loop inside one test share the same design, so each
 * round has to clear whatever the previous one left behind.
 */
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"

#include "tests/toolkit/designfile/KvDesignFileModifierTestSupport.h"
#include "toolkit/designfile/KvPersonalitySnapshot.h"

#include <QApplication>
#include <QDataStream>
#include <QEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QWidget>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using orvia::test::KvModRecordingPrompts;
using orvia::test::KvModScriptedBackend;
using orvia::test::KvModTestManager;
namespace rpc = orvia::config::ipc;

namespace {

// A scripted design opened through the real manager: location "a" holds a personality of template "ta" with two
// editable parameters and one that is not, "b" offers "ta" and "tb", "c" offers nothing.
class KvModScriptedFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        design.addLocation("a", { KvModScriptedBackend::makeTemplate("ta", "Alpha", "1.0") });
        design.addLocation("b", { KvModScriptedBackend::makeTemplate("ta", "Alpha", "1.0"),
                                  KvModScriptedBackend::makeTemplate("tb", "Beta", "2.0") });
        design.addLocation("c");
        // A default holds the parameter id, the template's value and whether the user may edit it.
        // Values handed to place() go over these defaults, so location "a" starts with P=5 and
        // Hidden=h2, while Q is not given there and takes the template's q.
        design.defaults["ta"] = { { "P", "1", true }, { "Q", "q", true }, { "Hidden", "h", false } };
        design.defaults["tb"] = { { "R", "r", true } };
        // The arguments after the template id are the owning core and the lock reason. Many later
        // checks depend on the exact texts used here.
        design.place("a", "ta", "core1", "Held by the board", { { "P", "5" }, { "Hidden", "h2" } });

        const QString path = folder.filePath(QStringLiteral("scripted.orvia"));
        orvia::test::writeFile(path, "<Design/>");
        prompts = new KvModRecordingPrompts;
        manager = std::make_unique<KvModTestManager>(QString(), orvia::test::modExampleTools(), prompts, &design);
        // A fatal failure in SetUp() keeps GoogleTest from running the test body, so no test goes
        // on with a modifier that is still null. The recorded prompts are printed because they
        // hold the reason the file did not open.
        ASSERT_TRUE(manager->openFile(path)) << prompts->errors.join(QLatin1Char('\n')).toStdString();
        modifier = manager->deviceModifier(QStringLiteral("DEV[0]"));
        QObject::connect(modifier, &KvDesignFileDeviceModifier::locationChanged, [this] { ++locationSignals; });
        QObject::connect(modifier, &KvDesignFileDeviceModifier::paramValueChanged,
                         [this](std::set<QString> ids) { paramSignals.push_back(std::move(ids)); });
        // Whatever the service was asked while the file was opened is dropped here, so a test that
        // counts calls sees its own alone.
        design.calls.clear();
    }

    QUndoStack &stack() { return *manager->undoStack(); }
    // Reads a location the way a drag does, by encoding it to MIME data and decoding that again.
    // The result therefore has the limits of dragged data: it holds editable values only and an
    // empty lock reason. Checks on the lock or on hidden values must look into the design itself.
    // The unique_ptr takes over the data that mimeData() returns.
    KvPersonalityState stateAt(const std::string &location)
    {
        const std::unique_ptr<QMimeData> data(modifier->mimeData(QString::fromStdString(location)));
        return KvPersonalitySnapshot::personalityStateFromMimeData(data.get());
    }
    // Clears the records of what happened, not the state itself. Placed personalities, the undo
    // stack and the questions asked stay as they are, so a loop that needs those fresh has to
    // reset them as well.
    void resetRecords()
    {
        design.calls.clear();
        prompts->errors.clear();
        locationSignals = 0;
        paramSignals.clear();
    }

    // Members are destroyed in reverse order of declaration. The manager, which was given a
    // pointer to the design, therefore goes before the design and before the folder holding the
    // opened file; keep the manager declared after both.
    QTemporaryDir folder;
    KvModScriptedBackend design;
    KvModRecordingPrompts *prompts = nullptr;
    std::unique_ptr<KvModTestManager> manager;
    KvDesignFileDeviceModifier *modifier = nullptr;
    int locationSignals = 0;
    // One entry per signal, holding the ids it carried, so the size counts the signals and an
    // entry tells what changed.
    std::vector<std::set<QString>> paramSignals;
};

TEST_F(KvModScriptedFixture, PersonalityQueriesAndTheirFailures)
{
    EXPECT_TRUE(modifier->hasPersonality(QStringLiteral("a")));
    EXPECT_FALSE(modifier->hasPersonality(QStringLiteral("b")));
    EXPECT_FALSE(modifier->hasPersonality(QString()));
    EXPECT_EQ(modifier->personalityTemplateId(QStringLiteral("a")), QStringLiteral("ta"));
    // The size is asserted, not just expected, because the next check indexes the first element.
    // All three parameters are returned, the one that cannot be edited included.
    ASSERT_EQ(modifier->parameters(QStringLiteral("a")).size(), 3u);
    EXPECT_EQ(modifier->parameters(QStringLiteral("a"))[0].value, "5");
    EXPECT_TRUE(modifier->parameters(QStringLiteral("b")).empty());
    EXPECT_TRUE(prompts->errors.isEmpty());

    // A thrown service failure is shown with its text alone and gives the empty result.
    design.throwing = { "getPersonality" };
    // The result of a failed query still comes back as a value: success is false and the
    // personality is marked as not set, which is how callers tell it from a real answer.
    const rpc::KvPersonalityResult failed = modifier->personality(QStringLiteral("a"));
    EXPECT_FALSE(failed.error.success);
    EXPECT_FALSE(failed.__isset.personality);
    EXPECT_TRUE(modifier->parameters(QStringLiteral("a")).empty());
    // The recorder joins a message and its details with a bar, so nothing after the bar means that
    // no details were given. value(0) yields an empty string on an empty list, so a missing error
    // fails the check instead of crashing the test.
    EXPECT_EQ(prompts->errors.value(0), QStringLiteral("getPersonality broke | "));

    // Without a design file name the queries that need one answer without asking the service.
    design.throwing.clear();
    // The log has to be emptied before the file name is removed; the queries above did reach the
    // service and would spoil the check that the following ones do not.
    resetRecords();
    manager->setFileName(QString());
    EXPECT_TRUE(modifier->parameters(QStringLiteral("a")).empty());
    EXPECT_EQ(modifier->personalityTemplateId(QStringLiteral("a")), QString());
    EXPECT_FALSE(modifier->isConfigurable(QStringLiteral("a")));
    EXPECT_TRUE(modifier->locations().empty());
    EXPECT_TRUE(modifier->aliases(QStringLiteral("a")).isEmpty());
    EXPECT_EQ(modifier->codePreview(QStringLiteral("a")), QString());
    EXPECT_TRUE(design.calls.empty());
    // Those that need none still ask.
    EXPECT_TRUE(modifier->hasPersonality(QStringLiteral("a")));
}

TEST_F(KvModScriptedFixture, ConfigurableIsRememberedUntilTheCacheIsCleared)
{
    EXPECT_TRUE(modifier->isConfigurable(QStringLiteral("b")));
    EXPECT_FALSE(modifier->isConfigurable(QStringLiteral("c")));
    // The script now says the opposite of both remembered answers: "b" offers nothing and "c"
    // offers a template. Getting the old answers back with an empty call log shows that a "no" is
    // cached just like a "yes". After the cache is cleared both answers flip.
    design.templates["b"].clear();
    design.templates["c"] = { KvModScriptedBackend::makeTemplate("tc", "Gamma", "1") };
    design.calls.clear();
    EXPECT_TRUE(modifier->isConfigurable(QStringLiteral("b")));
    EXPECT_FALSE(modifier->isConfigurable(QStringLiteral("c")));
    EXPECT_TRUE(design.calls.empty());
    modifier->clearTemplateCache();
    EXPECT_FALSE(modifier->isConfigurable(QStringLiteral("b")));
    EXPECT_TRUE(modifier->isConfigurable(QStringLiteral("c")));
}

TEST_F(KvModScriptedFixture, ChoicesKeepTheHighestVersionPerNameAndSortNumerically)
{
    // The versions are picked so that comparing them as text would go wrong: "10" sorts before "9"
    // and "1.10" before "1.9", yet 10 and 1.10 must win. Two templates named Beta share version
    // 10; the short list keeps beta10, which is both the first listed and the smaller id, and the
    // full list shows them in that same order.
    design.templates["x"] = {
        KvModScriptedBackend::makeTemplate("beta9", "Beta", "9"),
        KvModScriptedBackend::makeTemplate("beta10", "Beta", "10"),
        KvModScriptedBackend::makeTemplate("beta10b", "Beta", "10"),
        KvModScriptedBackend::makeTemplate("alpha19", "Alpha", "1.9"),
        KvModScriptedBackend::makeTemplate("alpha110", "Alpha", "1.10"),
        KvModScriptedBackend::makeTemplate("gamma", "Gamma", "1"),
    };
    // Flattens each choice to its id and display name, so one comparison covers content and order
    // together. EXPECT_TRUE is usable here, while an ASSERT would not compile in a lambda that
    // returns a value.
    const auto names = [](const std::vector<rpc::KvParamChoice> &choices) {
        std::vector<std::string> result;
        for (const auto &choice : choices) {
            EXPECT_TRUE(choice.visible);
            result.push_back(choice.id + " " + choice.displayName);
        }
        return result;
    };
    EXPECT_EQ(names(modifier->personalityChoices(QStringLiteral("x"))),
              (std::vector<std::string> { "alpha110 Alpha-1.10", "beta10 Beta-10", "gamma Gamma-1" }));
    // Names rise alphabetically, but within one name the versions fall, so the newest comes first:
    // Alpha 1.10 before 1.9, and Beta 10 before 9.
    EXPECT_EQ(names(modifier->allPersonalityChoices(QStringLiteral("x"))),
              (std::vector<std::string> { "alpha110 Alpha-1.10", "alpha19 Alpha-1.9", "beta10 Beta-10",
                                          "beta10b Beta-10", "beta9 Beta-9", "gamma Gamma-1" }));
}

TEST_F(KvModScriptedFixture, EnableChoosesATemplateOrReportsWhyNot)
{
    // A row gives the template passed in, the scripted answer to the list prompt, the template
    // that should end up placed, whether the user is asked at all, and the error text, with null
    // for none. Cancelling is no error: the user is asked, nothing is placed and nothing is shown.
    const struct
    {
        const char *name;
        const char *location;
        const char *templateId;
        const char *answer;
        const char *expectTemplate;
        bool asked;
        const char *error;
    } cases[] = {
        { "given template", "b", "tb", "", "tb", false, nullptr },
        { "one template, no question", "c", "", "", "tc", false, nullptr },
        { "several, the user picks", "b", "", "tb", "tb", true, nullptr },
        { "several, the user cancels", "b", "", "", "", true, nullptr },
        { "no template", "d", "", "", "", false, "Error enabling 'Shown'. | No personality templates available." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // QUndoStack::clear() deletes its commands without undoing them, so whatever the previous
        // round placed at "b" and "c" has to be erased by hand. Otherwise a later case would find
        // its location already taken.
        design.placed.erase("b");
        design.placed.erase("c");
        design.templates["c"] = { KvModScriptedBackend::makeTemplate("tc", "Gamma", "1") };
        design.templates["d"].clear();
        stack().clear();
        resetRecords();
        prompts->questions.clear();
        prompts->listAnswer = QString::fromUtf8(c.answer);

        modifier->enablePersonality({}, QString::fromUtf8(c.location), QStringLiteral("Shown"),
                                    QString::fromUtf8(c.templateId));

        EXPECT_EQ(!prompts->questions.isEmpty(), c.asked);
        if (c.asked) {
            EXPECT_EQ(prompts->questions.front(), QStringLiteral("'Shown' supports multiple personalities. Select "
                                                                 "the one that should be enabled here."));
            EXPECT_EQ(prompts->offered.size(), 2u);
        }
        // An empty expected template stands for "nothing is enabled". Then no command may be
        // pushed either, since an undo step without effect would confuse the user.
        const bool enabled = *c.expectTemplate != 0;
        EXPECT_EQ(stack().count(), enabled ? 1 : 0);
        if (enabled) {
            EXPECT_EQ(stack().text(0), QStringLiteral("'Shown' Enabled"));
            EXPECT_EQ(design.placed.at(c.location).templateData.id, c.expectTemplate);
        } else {
            EXPECT_EQ(design.placed.count(c.location), 0u);
        }
        // The view always hears of the location, also when nothing was enabled.
        EXPECT_EQ(locationSignals, 1);
        EXPECT_EQ(prompts->errors.join(QLatin1Char('\n')), c.error ? QString::fromUtf8(c.error) : QString());
    }
}

// Enabling over a personality and disabling both come back, on undo, to exactly what the location held: template,
// owning core, lock reason and editable values; values that cannot be edited are not sent.
TEST_F(KvModScriptedFixture, UndoOfEnableDisableAndChangeRestoresTheLocation)
{
    // This is how SetUp() leaves location "a" when read through MIME data. Q appears with its
    // default q, Hidden is left out because it cannot be edited, and the lock reason is empty
    // although the location has one.
    const KvPersonalityState before { "ta", "core1", "", { { "P", "5" }, { "Q", "q" } } };
    ASSERT_EQ(stateAt("a"), before);
    const struct
    {
        const char *name;
        std::function<void()> edit;
        const char *title;
        const char *templateAfter;
    } cases[] = {
        { "enable over it", [&] { modifier->enablePersonality({}, "a", "A", "ta"); }, "'A' Enabled", "ta" },
        { "disable", [&] { modifier->disablePersonality({}, "a", "A"); }, "'A' Disabled", "" },
        { "change", [&] { modifier->changePersonality({}, "a", "A", "ta"); }, "'A' Personality Changed", "ta" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The undo of the previous round leaves Hidden at its default h, and clearing the stack
        // does not bring back h2. Placing the personality anew gives each round the same start.
        design.place("a", "ta", "core1", "Held by the board", { { "P", "5" }, { "Hidden", "h2" } });
        stack().clear();
        c.edit();
        ASSERT_EQ(stack().count(), 1);
        EXPECT_EQ(stack().text(0), QString::fromUtf8(c.title));
        EXPECT_EQ(modifier->personalityTemplateId("a"), QString::fromUtf8(c.templateAfter));
        // Both remaining cases place "ta" afresh, so P drops from 5 to the template's 1. They
        // differ in the owner: changing a personality keeps core1, while enabling over it leaves
        // the core empty. A disabled location has nothing to look at here.
        if (*c.templateAfter) {
            EXPECT_EQ(design.value("a", "P"), "1");
            EXPECT_EQ(design.placed.at("a").owningCore, std::string(c.name) == "change" ? "core1" : "");
        }

        // Emptied just before the undo, so the last entry can only come from the undo's own
        // placement and not from the edit.
        design.placedValues.clear();
        stack().undo();
        EXPECT_EQ(stateAt("a"), before);
        EXPECT_EQ(design.placed.at("a").lockReason, "Held by the board");
        // Asserted because calling back() on an empty container is undefined.
        ASSERT_FALSE(design.placedValues.empty());
        EXPECT_EQ(design.placedValues.back().count("Hidden"), 0u);
        // Hidden was h2 before the edit and is h now: the undo did not send it, so the re-created
        // personality took the template's default. Undoing a parameter reset behaves differently
        // and does bring h2 back.
        EXPECT_EQ(design.value("a", "Hidden"), "h");
    }
}

TEST_F(KvModScriptedFixture, CallbackRunsOnEveryUndoAndRedo)
{
    int callbacks = 0;
    // QUndoStack runs redo() while a command is being pushed, so the callback has already run once
    // when setParameter() returns. Undo makes it two and redo three.
    modifier->setParameter([&] { ++callbacks; }, "a", "A", "Q", "Q shown", "new");
    EXPECT_EQ(callbacks, 1);
    stack().undo();
    stack().redo();
    EXPECT_EQ(callbacks, 3);
}

TEST_F(KvModScriptedFixture, SetParameterPushesOnlyRealChangesAndUndoesThem)
{
    // P already holds 5, so the call ends before a command is pushed, and neither signal is sent.
    modifier->setParameter({}, "a", "A", "P", "Period", "5");
    EXPECT_EQ(stack().count(), 0);
    EXPECT_TRUE(paramSignals.empty());
    EXPECT_EQ(locationSignals, 0);

    // A real change from 5 to 7. The undo title uses the shown name "Period", while the signal
    // carries the id P. A parameter edit is announced through its own signal and leaves
    // locationChanged silent.
    modifier->setParameter({}, "a", "A", "P", "Period", "7");
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("'Period' Changed"));
    EXPECT_EQ(design.value("a", "P"), "7");
    ASSERT_EQ(paramSignals.size(), 1u);
    EXPECT_EQ(paramSignals[0], (std::set<QString> { QStringLiteral("P") }));
    EXPECT_EQ(locationSignals, 0);
    stack().undo();
    EXPECT_EQ(design.value("a", "P"), "5");
    EXPECT_EQ(paramSignals.size(), 2u);

    // A parameter the personality lacks: the write fails and shows why; undo writes the empty text.
    resetRecords();
    // Although the write fails, the command stays on the stack, which is why the undo below still
    // reaches the service.
    modifier->setParameter({}, "a", "A", "Missing", "Missing shown", "x");
    EXPECT_EQ(prompts->errors.value(0), QStringLiteral("Error setting parameter.\n[A, Missing shown] | no parameter Missing"));
    stack().undo();
    EXPECT_EQ(design.parameterWrites.back(), std::make_tuple(std::string("a"), std::string("Missing"), std::string()));
}

// A location that gains or loses its personality as a side effect of a change is reported with it.
TEST_F(KvModScriptedFixture, SideEffectsOnOtherLocationsAreReported)
{
    // The hook plays a design in which setting Q to "spawn" makes a personality appear at "b".
    // Testing that "b" is free keeps it from being placed a second time by a later change.
    design.afterChange = [&] {
        if (design.value("a", "Q") == "spawn" && !design.placed.count("b"))
            design.place("b", "tb", "", "", {});
    };
    // Calling applyParameter() directly gives access to the change set it returns. The edited
    // location "a" is not in it: a parameter edit reports the parameter id, and only "b", which
    // gained a personality, counts as a changed location.
    const KvDesignChangeSet changes = modifier->applyParameter("a", "A", "Q", "Q", "spawn");
    EXPECT_EQ(changes.deviceId, "DEV[0]");
    EXPECT_EQ(changes.locations, (std::set<QString> { QStringLiteral("b") }));
    EXPECT_EQ(changes.paramIds, (std::set<QString> { QStringLiteral("Q") }));

    design.afterChange = [&] { design.placed.erase("b"); };
    // An empty state asks for the personality to be removed. The hook takes "b" away in the same
    // step, so both locations are reported, this time without a parameter id.
    const KvDesignChangeSet disabled = modifier->applyPersonalityState("a", "A", KvPersonalityState());
    EXPECT_EQ(disabled.locations, (std::set<QString> { QStringLiteral("a"), QStringLiteral("b") }));
    EXPECT_TRUE(disabled.paramIds.empty());
}

TEST_F(KvModScriptedFixture, FixupsApplyByTheirAction)
{
    // Builds a fixup from its action and a map of data keys; each action below fills in just the
    // keys it needs.
    const auto fixup = [](rpc::KvFixupAction::type action, std::map<rpc::KvFixupDataKey::type, std::string> data) {
        rpc::KvFixup result;
        result.action = action;
        result.fixupData = std::move(data);
        return result;
    };
    // The rows run in order on one design and build on each other: the first enables "tb" at "b",
    // the second disables it again. The checks after the loop rely on that order, expecting "b" to
    // be free and Q to hold z. Removing a hardware reference leads to no service call and an empty
    // change set.
    const struct
    {
        const char *name;
        rpc::KvFixup fix;
        const char *call;
        std::set<QString> locations;
        std::set<QString> params;
    } cases[] = {
        { "enable", fixup(rpc::KvFixupAction::ENABLE_BLOCK, { { rpc::KvFixupDataKey::LOCATION, "b" },
                                                              { rpc::KvFixupDataKey::TEMPLATE_ID, "tb" } }),
          "setPersonality", { QStringLiteral("b") }, {} },
        { "disable", fixup(rpc::KvFixupAction::DISABLE_BLOCK, { { rpc::KvFixupDataKey::LOCATION, "b" } }),
          "disablePersonality", { QStringLiteral("b") }, {} },
        { "value", fixup(rpc::KvFixupAction::PARAMETER_VALUE, { { rpc::KvFixupDataKey::LOCATION, "a" },
                                                                { rpc::KvFixupDataKey::PARAM_ID, "Q" },
                                                                { rpc::KvFixupDataKey::PARAM_VALUE, "z" } }),
          "setParameter", {}, { QStringLiteral("Q") } },
        { "hardware reference", fixup(rpc::KvFixupAction::REMOVE_HW_REFERENCE, { { rpc::KvFixupDataKey::LOCATION, "a" } }),
          nullptr, {}, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetRecords();
        const KvDesignChangeSet changes = modifier->applyFixup(c.fix);
        EXPECT_EQ(changes.locations, c.locations);
        EXPECT_EQ(changes.paramIds, c.params);
        // Counts the one expected call and ignores queries made along the way. For a row without a
        // call the text "none" is searched instead, since comparing a std::string with a null
        // pointer is undefined.
        EXPECT_EQ(std::count(design.calls.begin(), design.calls.end(), c.call ? c.call : "none"), c.call ? 1 : 0);
        if (!c.call) {
            EXPECT_TRUE(design.calls.empty());
        }
        EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(design.value("a", "Q"), "z");
    EXPECT_EQ(design.placed.count("b"), 0u);
}

TEST_F(KvModScriptedFixture, FailedChangesAreShownAndStillReported)
{
    // A service call can fail in two ways: it answers with a refusal, or it throws. Each row names
    // its call under one of the two and expects the same title either way, with only the detail
    // text differing. The removal row also shows that the service is asked even when nothing is
    // placed at "b".
    const struct
    {
        const char *name;
        const char *failing;
        const char *throwing;
        std::function<KvDesignChangeSet()> change;
        const char *error;
    } cases[] = {
        { "refused personality", "setPersonality", "",
          [&] { return modifier->applyPersonalityState("b", "Bee", { "tb", "", "", {} }); },
          "Error updating personality.\nBee | cannot place tb" },
        { "thrown personality", "", "setPersonality",
          [&] { return modifier->applyPersonalityState("b", "Bee", { "tb", "", "", {} }); },
          "Error updating personality.\nBee | setPersonality broke" },
        { "thrown removal", "", "disablePersonality",
          [&] { return modifier->applyPersonalityState("b", "Bee", {}); },
          "Error updating personality.\nBee | disablePersonality broke" },
        { "thrown aliases", "", "setAliases",
          [&] { return modifier->applyAliases("b", "Bee", { QStringLiteral("x") }); },
          "Error setting aliases.\nBee | setAliases broke" },
        { "refused aliases", "setAliases", "",
          [&] { return modifier->applyAliases("b", "Bee", { QStringLiteral("x") }); },
          "Error setting aliases.\nBee | aliases refused" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetRecords();
        design.failing = { c.failing };
        design.throwing = { c.throwing };
        const KvDesignChangeSet changes = c.change();
        // The location is reported although the change failed, so a view that refreshes from the
        // change set shows what the design really holds and not the rejected edit.
        EXPECT_EQ(changes.locations, (std::set<QString> { QStringLiteral("b") }));
        EXPECT_EQ(prompts->errors, QStringList { QString::fromUtf8(c.error) });
    }
}

// A device the design does not hold, or none at all, makes every query and edit answer empty and show the
// service's failure; nothing leaves the call.
TEST_F(KvModScriptedFixture, UnknownOrEmptyDeviceNeverThrows)
{
    for (const char *id : { "NOPE[0]", "" }) {
        SCOPED_TRACE(id);
        rpc::KvDcDevice device;
        device.id = id;
        // A second modifier on the same manager, differing only in its device id. It shares the
        // prompts, the design and the undo stack with the regular one.
        KvDesignFileDeviceModifier stray(manager.get(), device);
        resetRecords();
        // The whole block is a single macro argument. A comma that stands outside parentheses, as
        // in a declaration of a map, would split it and break the build.
        EXPECT_NO_THROW({
            EXPECT_FALSE(stray.personality("a").error.success);
            EXPECT_TRUE(stray.parameters("a").empty());
            EXPECT_FALSE(stray.hasPersonality("a"));
            EXPECT_FALSE(stray.isConfigurable("b"));
            EXPECT_TRUE(stray.personalityChoices("b").empty());
            EXPECT_TRUE(stray.locations().empty());
            EXPECT_TRUE(stray.usedLocations().empty());
            EXPECT_TRUE(stray.routes().routes.empty());
            EXPECT_TRUE(stray.lockReasons("a").empty());
            std::vector<rpc::KvLocationInfo> found;
            stray.findLocations("t", found, true);
            EXPECT_TRUE(found.empty());
            EXPECT_EQ(stray.codePreview("a"), QString());
            std::unique_ptr<QMimeData>(stray.mimeData("a"));
            stray.applyPersonalityState("a", "A", {});
            stray.applyParameter("a", "A", "P", "P", "9");
            stray.disablePersonality({}, "a", "A");
            stray.updateRoute({}, rpc::KvRouteUpdate(), true);
        });
        EXPECT_FALSE(prompts->errors.isEmpty());
        // Edits through the stray device must not land on the real one: "a" is still placed and P
        // still holds 5 despite the attempts to remove the one and set the other to 9.
        EXPECT_EQ(design.placed.count("a"), 1u);
        EXPECT_EQ(design.value("a", "P"), "5");
        // The stack is emptied while the stray modifier still exists, so no command pushed through
        // it outlives the object.
        stack().clear();
    }
}

TEST_F(KvModScriptedFixture, RouteEditsPushTheReverseUpdate)
{
    rpc::KvRoute route;
    route.id = "r1";
    route.routeAlias = "old";
    route.locked.switches = { "s1" };
    design.routeTable = { route };

    rpc::KvRouteUpdate update;
    update.id = "r1";
    // The Thrift setter also marks the field as set; assigning the member alone would leave that
    // mark off. Just the alias is set here, which makes this a partial update.
    update.__set_routeAlias("new");
    EXPECT_TRUE(modifier->updateRoute({}, update, true));
    EXPECT_EQ(design.routeTable[0].routeAlias, "new");
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Routing Changed"));
    stack().undo();
    // The forward update named one field, but the reverse one carries the alias and both kinds of
    // locks from the route as it was. Undo thus puts back the locks too, in case changing the
    // alias alters them.
    const rpc::KvRouteUpdate &reverse = design.routeUpdates.back();
    EXPECT_EQ(reverse.id, "r1");
    EXPECT_TRUE(reverse.__isset.routeAlias && reverse.__isset.locked && reverse.__isset.lockedDynamicSwitches);
    EXPECT_EQ(reverse.locked.switches, std::vector<std::string> { "s1" });
    EXPECT_EQ(design.routeTable[0].routeAlias, "old");
    EXPECT_EQ(locationSignals, 0);

    // An unknown route still pushes a command; its failure is shown only when asked.
    for (const bool showErrors : { false, true }) {
        SCOPED_TRACE(showErrors);
        resetRecords();
        stack().clear();
        update.id = "nope";
        EXPECT_FALSE(modifier->updateRoute({}, update, showErrors));
        EXPECT_EQ(stack().count(), 1);
        EXPECT_EQ(prompts->errors, showErrors ? QStringList { QStringLiteral("Error updating route. | no route nope") }
                                              : QStringList());
        stack().undo();
        // No route called "nope" existed when the command was made, so there was nothing to build
        // a reverse update from. Undo sends one with an empty id instead of repeating the unknown
        // one.
        EXPECT_EQ(design.routeUpdates.back().id, "");
    }
}

TEST_F(KvModScriptedFixture, AliasEditsAnnounceTheLocationBothWays)
{
    // Seeding the table directly gives the undo an earlier list to return to. Setting aliases
    // replaces the entire list: "one" is gone after the edit and comes back alone. The location is
    // announced once for the edit and once more for the undo.
    design.aliasTable["a"] = { "one" };
    modifier->setAliases({}, "a", "A", { QStringLiteral("two"), QStringLiteral("three") });
    EXPECT_EQ(design.aliasTable["a"], (std::vector<std::string> { "two", "three" }));
    EXPECT_EQ(modifier->aliases("a"), (QStringList { QStringLiteral("two"), QStringLiteral("three") }));
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("'A' Alias Changed"));
    EXPECT_EQ(locationSignals, 1);
    stack().undo();
    EXPECT_EQ(design.aliasTable["a"], std::vector<std::string> { "one" });
    EXPECT_EQ(locationSignals, 2);
}

TEST_F(KvModScriptedFixture, DropCopiesThePersonalityWithoutItsLockAndUndoRestoresTheTarget)
{
    // The target differs from the source in template, core, lock and values, so each part that the
    // drop replaces and the undo restores can be told apart.
    design.place("b", "tb", "core2", "Kept", { { "R", "mine" } });
    const std::unique_ptr<QMimeData> dragged(modifier->mimeData("a"));
    // The template id is part of the MIME type itself.
    EXPECT_EQ(dragged->formats(), QStringList { QStringLiteral("application/orviakit-personality;id=ta") });
    EXPECT_TRUE(modifier->canDropPersonality(dragged.get(), "b"));

    modifier->dropPersonality({}, QStringLiteral("Drop"), "b", "B", dragged.get());
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Drop"));
    EXPECT_EQ(design.placed.at("b").templateData.id, "ta");
    // The core travels with the personality, the lock reason does not. Hidden shows h and not the
    // source's h2, because the dragged data carries editable values only and the template fills in
    // the rest.
    EXPECT_EQ(design.placed.at("b").owningCore, "core1");
    EXPECT_EQ(design.placed.at("b").lockReason, "");
    EXPECT_EQ(design.value("b", "P"), "5");
    EXPECT_EQ(design.value("b", "Hidden"), "h");

    stack().undo();
    EXPECT_EQ(design.placed.at("b").templateData.id, "tb");
    EXPECT_EQ(design.placed.at("b").owningCore, "core2");
    // The lock returns although MIME data never carries one, so the undo state has to hold more
    // than a drag does.
    EXPECT_EQ(design.placed.at("b").lockReason, "Kept");
    EXPECT_EQ(design.value("b", "R"), "mine");
}

TEST_F(KvModScriptedFixture, DropsThatNameNoUsableTemplateAreRefused)
{
    // Capturing an empty location still gives data, with no id after the equals sign, and it
    // decodes to an empty state instead of failing.
    const std::unique_ptr<QMimeData> empty(modifier->mimeData("c"));
    EXPECT_EQ(empty->formats(), QStringList { QStringLiteral("application/orviakit-personality;id=") });
    EXPECT_TRUE(KvPersonalitySnapshot::personalityStateFromMimeData(empty.get()).isEmpty());

    const auto withFormat = [](const QString &format, const QByteArray &payload) {
        auto data = std::make_unique<QMimeData>();
        data->setData(format, payload);
        return data;
    };
    const QByteArray valid = KvPersonalitySnapshot::encode({ { QStringLiteral("R"), QStringLiteral("1") } });
    // A payload in the same stream layout, a map from text to QVariant, but with an integer as its
    // value. It reads back without a stream error, so only a check of the value's type can refuse
    // it.
    QByteArray numeric;
    {
        QDataStream out(&numeric, QIODevice::WriteOnly);
        out << QMap<QString, QVariant> { { QStringLiteral("R"), QVariant(1) } };
    }
    // In the last three rows template and location fit together, as the final check of this test
    // shows by accepting "tb" at "b" with an intact payload. Their refusal therefore comes from
    // the type or the payload alone. The earlier rows carry intact payloads and fail on the
    // template id or on what the location offers.
    const struct
    {
        const char *name;
        std::unique_ptr<QMimeData> data;
        const char *location;
    } cases[] = {
        { "empty location's data", withFormat(QStringLiteral("application/orviakit-personality;id="), valid), "b" },
        { "letter case differs", withFormat(QStringLiteral("application/orviakit-personality;id=TB"), valid), "b" },
        { "not offered there", withFormat(QStringLiteral("application/orviakit-personality;id=tb"), valid), "a" },
        { "location offers nothing", withFormat(QStringLiteral("application/orviakit-personality;id=tb"), valid), "c" },
        { "wrong MIME type", withFormat(QStringLiteral("text/plain"), valid), "b" },
        { "truncated", withFormat(QStringLiteral("application/orviakit-personality;id=tb"), valid.left(6)), "b" },
        { "non-text value", withFormat(QStringLiteral("application/orviakit-personality;id=tb"), numeric), "b" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(modifier->canDropPersonality(c.data.get(), c.location));
    }
    // Unreadable data dropped anyway changes nothing.
    stack().clear();
    // Picks out by name the rows whose data cannot be decoded at all and drops them without asking
    // canDropPersonality() first. The drop has to refuse them on its own, without pushing a
    // command.
    for (const auto *name : { "wrong MIME type", "truncated", "non-text value" }) {
        for (const auto &c : cases) {
            if (std::string(c.name) == name)
                modifier->dropPersonality({}, QStringLiteral("Drop"), "a", "A", c.data.get());
        }
    }
    EXPECT_EQ(stack().count(), 0);
    EXPECT_EQ(design.placed.at("a").templateData.id, "ta");
    // The temporary MIME data lives until the end of the full expression, so the raw pointer stays
    // valid for the whole call.
    EXPECT_TRUE(modifier->canDropPersonality(withFormat(QStringLiteral("application/orviakit-personality;id=tb"), valid).get(), "b"));
}

TEST_F(KvModScriptedFixture, FindLocationsHonoursLocks)
{
    // The locations made by SetUp() leave the tree, so the search sees only those added below. The
    // optional last argument of addLocation() is a lock on the location itself, whereas the lock
    // given to place() belongs to its contents.
    design.tree.clear();
    design.addLocation("free", { KvModScriptedBackend::makeTemplate("pkg_Counter", "Counter", "1") });
    design.addLocation("lockedEmpty", { KvModScriptedBackend::makeTemplate("pkg_counter", "Counter", "1") },
                       "Reserved");
    design.addLocation("lockedHeld", { KvModScriptedBackend::makeTemplate("pkg_counter", "Counter", "1") },
                       "Reserved");
    design.addLocation("readOnly", { KvModScriptedBackend::makeTemplate("pkg_counter", "Counter", "1") });
    design.addLocation("other", { KvModScriptedBackend::makeTemplate("pkg_timer", "Timer", "1") });
    // Puts a copy of "lockedEmpty" beneath "free" while the original stays at the top level, which
    // gives the search a nested match and a duplicate at once.
    design.tree[0].children.push_back(design.tree[1]);
    design.place("lockedHeld", "pkg_counter", "", "", {});
    design.place("readOnly", "pkg_counter", "", "Board owns it", {});

    const auto ids = [](const std::vector<rpc::KvLocationInfo> &found) {
        std::vector<std::string> result;
        for (const auto &info : found)
            result.push_back(info.id);
        return result;
    };
    std::vector<rpc::KvLocationInfo> all;
    modifier->findLocations("COUNTER", all, false);
    // The four matches on the top level come first and the nested copy last, so the tree is walked
    // level by level, and a location found twice is listed twice. Letter case is ignored:
    // "COUNTER" finds both pkg_Counter and pkg_counter.
    EXPECT_EQ(ids(all), (std::vector<std::string> { "free", "lockedEmpty", "lockedHeld", "readOnly", "lockedEmpty" }));
    std::vector<rpc::KvLocationInfo> unlocked;
    modifier->findLocations("counter", unlocked, true);
    // A location lock only prevents enabling something there, so "lockedHeld", which already has a
    // personality, stays in the result while both copies of "lockedEmpty" drop out. "readOnly"
    // goes because its contents are locked.
    EXPECT_EQ(ids(unlocked), (std::vector<std::string> { "free", "lockedHeld" }));
    EXPECT_TRUE(prompts->errors.isEmpty());

    EXPECT_EQ(KvDesignFileDeviceModifier::lockReasonText(modifier->lockReasons("readOnly"),
                                                         KvDesignFileDeviceModifier::ReadOnlyContents),
              QStringLiteral("Board owns it"));
    EXPECT_TRUE(modifier->lockReasons("nowhere").empty());

    // Only refused candidates: each distinct reason once.
    design.placed.erase("lockedHeld");
    // Removes "free" together with its nested child. "lockedEmpty" and the now empty "lockedHeld"
    // are both Reserved, and "readOnly" is locked by its contents, so three refused candidates
    // give two distinct reasons.
    design.tree.erase(design.tree.begin());
    std::vector<rpc::KvLocationInfo> none;
    modifier->findLocations("counter", none, true);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(prompts->errors, QStringList { QStringLiteral("The only resources found to configure have read-only "
                                                            "contents or cannot be enabled. | Reserved\n\nBoard owns it") });
    resetRecords();
    // Nothing matches this term, so there is no refusal to explain and no message is shown, unlike
    // the case above.
    modifier->findLocations("nothing", none, true);
    EXPECT_TRUE(prompts->errors.isEmpty());
}

TEST_F(KvModScriptedFixture, NoticesAreSplitByOwner)
{
    const auto notice = [](std::vector<std::string> path, const char *message) {
        rpc::KvNotice record;
        record.ownerPath = std::move(path);
        record.message = message;
        record.isRootCause = true;
        record.severity = rpc::KvNoticeSeverity::WARNING;
        return record;
    };
    // A record's owner path starts with the device, then the location; design-wide notices have both empty.
    design.noticeList = { notice({ "", "" }, "design"), notice({ "DEV[0]", "" }, "device"),
                          notice({ "DEV[0]", "b" }, "at b"), notice({ "OTHER[0]", "" }, "other device"),
                          notice({ "DEV[0]", "c" }, "at c") };
    const auto messages = [](const std::vector<KvNotice> &notices) {
        QStringList result;
        for (const auto &item : notices)
            result << item.message;
        return result;
    };
    // Design-wide notices are listed along with those of the device itself. Notices of another
    // device and those tied to a location are left out.
    EXPECT_EQ(messages(modifier->deviceNotices()), (QStringList { QStringLiteral("design"), QStringLiteral("device") }));
    EXPECT_EQ(messages(modifier->locationNotices(QStringLiteral("tb"))), QStringList { QStringLiteral("at b") });
}

} // namespace

namespace {

// Reset re-creates the personality from its template; undo puts back every value, also those not editable, and a
// reset that changes nothing leaves no step behind.
TEST_F(KvModScriptedFixture, ResetRestoresDefaultsAndUndoRestoresEveryValue)
{
    // P goes from 5 to 1 and Hidden from h2 to h, while the core and the lock survive even though
    // the personality is created anew.
    modifier->resetParameters({}, "a", "A");
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Reset 'A' Parameters"));
    EXPECT_EQ(design.value("a", "P"), "1");
    EXPECT_EQ(design.value("a", "Hidden"), "h");
    EXPECT_EQ(design.placed.at("a").owningCore, "core1");
    EXPECT_EQ(design.placed.at("a").lockReason, "Held by the board");
    stack().undo();
    EXPECT_EQ(design.value("a", "P"), "5");
    EXPECT_EQ(design.value("a", "Hidden"), "h2");

    stack().clear();
    // Placed without values of its own, "b" already holds the template's default for R, so the
    // reset finds no difference and pushes nothing.
    design.place("b", "tb", "", "", {});
    modifier->resetParameters({}, "b", "B");
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(KvModScriptedFixture, RemainingQueriesForwardTheirArguments)
{
    EXPECT_EQ(modifier->defaultIdentifier(QStringLiteral("a")), QStringLiteral("a_id"));
    EXPECT_EQ(modifier->codePreview(QStringLiteral("a")), QStringLiteral("// a"));
    // The preview just above did ask the service, so the log is emptied before checking that an
    // empty location is answered without a call.
    design.calls.clear();
    EXPECT_EQ(modifier->codePreview(QString()), QString());
    EXPECT_TRUE(design.calls.empty());
    const QHash<QString, QString> names { { QStringLiteral("a"), QStringLiteral("Alpha") } };
    EXPECT_EQ(modifier->schematicNames(0), names);
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(QLatin1Char('\n')).toStdString();
}

} // namespace

namespace {

// Counts how often the watched widget loses the keyboard focus.
class KvModFocusWatcher : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            ++focusOuts;
        // Returning false passes the event on to the editor, so watching does not change how the
        // focus behaves.
        return false;
    }
    int focusOuts = 0;
};

// An edit still typed in the focused editor is committed (the editor loses and regains the focus) before a
// personality is captured; a location without one leaves the focus alone.
TEST_F(KvModScriptedFixture, CaptureCommitsTheFocusedEditorFirst)
{
    QWidget window;
    auto *editor = new QLineEdit(&window);
    // A widget gets the keyboard focus only in a visible, active window, hence the order of these
    // steps. The assertion stops the test early where the platform does not grant the focus, since
    // the counts below would then mean nothing.
    window.show();
    QApplication::setActiveWindow(&window);
    editor->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    KvModFocusWatcher watcher;
    // Installed after the editor has the focus, so that only focus changes caused by the capture
    // are counted.
    editor->installEventFilter(&watcher);

    // The data itself is of no interest; the temporary unique_ptr deletes it at once. Location "a"
    // holds a personality, so the editor loses the focus once and has it back when the call
    // returns. For the empty "c" the count stays at 1.
    std::unique_ptr<QMimeData>(modifier->mimeData("a"));
    EXPECT_EQ(watcher.focusOuts, 1);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    std::unique_ptr<QMimeData>(modifier->mimeData("c"));
    EXPECT_EQ(watcher.focusOuts, 1);
}

} // namespace
