/*
 * Runs the personality operations of a design against a real design file with two devices, using
 * small doubles for the design manager, the evaluators and the global context. Setters write to
 * the file's elements, while the doubles record the renames, notifications and evaluations they
 * cause. Operations and design point at each other: the design double picks the evaluator for a
 * device id and calls back into the same operations object. The static queries take a list of
 * devices instead. The last test reads an example design loaded by the real manager.
 */
#include "toolkit/design/KvDesignPersonalities.h"

#include "tests/common/KvStubDesignManager.h"
#include "tests/toolkit/design/KvDesignManagerTestSupport.h"
#include "toolkit/design/KvDesignDeviceContext.h"
#include "toolkit/design/KvDesignManager.h"
#include "toolkit/personalities/IKvGlobalDesignContext.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/devicedb/KvFitChipLocationParseException.h"
#include "toolkit/personalities/IKvPersonalityEvaluator.h"
#include "toolkit/personalities/KvEmptyDesignContext.h"
#include "toolkit/personalities/KvPersonalityExprEval.h"
#include "toolkit/personalities/KvParamTemplateString.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"
#include "toolkit/projmgmt/KvDesignFile.h"
#include "toolkit/projmgmt/KvDesignFileElementConfigurators.h"
#include "toolkit/projmgmt/KvDesignFileElementDevices.h"
#include "toolkit/projmgmt/KvDesignFileElementPersonalities.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw;
using personalities::KvPersonality;
using projmgmt::KvDesignFileElementPersonalities;

namespace {

// Device ids are the part names given to the design file plus an index, so part "TVK52A-32QFN" is
// looked up as "TVK52A-32QFN[0]".
const QString personalitiesTestA = QStringLiteral("TVK52A-32QFN[0]");
const QString personalitiesTestB = QStringLiteral("TVK52B-24QFN[0]");

// Builds a template whose single parameter is "label", the one the parameter test sets. The caller
// owns the result and has to keep it alive as long as personalities made from it, because they are
// given a raw pointer to it.
std::unique_ptr<personalities::KvPersonalityTemplateInfo> personalitiesTestTemplate(const char *id)
{
    personalities::KvPersonalityTemplateInfo::ParamTemplates params;
    params.push_back(std::make_unique<personalities::KvParamTemplateString>(
        QStringLiteral("label"), QStringLiteral("Label"), QStringLiteral("G"), QString(), QString(),
        QStringLiteral("true"), QStringLiteral("true"), QStringLiteral("false")));
    return std::make_unique<personalities::KvPersonalityTemplateInfo>(
        QString::fromUtf8(id), QStringLiteral("Blob"), QStringLiteral("Test/Blob"), KvVersion { 1, 0, -1, -1 },
        QString(), std::unordered_map<QString, KvVersion>(), personalities::KvPersonalityDependencies(),
        std::unordered_map<QString, QString>(), std::move(params), std::vector<personalities::KvPersonalityDrc>(),
        personalities::KvPersonalityFirmware(), QFileInfo());
}

// Aliases as the design file holds them, as a device's design context gives them to its personalities.
class PersonalitiesTestContext : public personalities::KvEmptyDesignContext
{
public:
    explicit PersonalitiesTestContext(KvDesignFileElementPersonalities &element)
        : m_element(element)
    {
    }
    // Asks the element on each call instead of keeping a copy, so a personality sees a new alias
    // as soon as the element stores it. The fixture depends on this, since it sets the alias after
    // the personality has been placed.
    QStringList locationAliases(const fitter::fitlib::KvFitChipLocation &location) override
    {
        return m_element.aliases(location.text);
    }

private:
    // Referenced and not owned: the element has to outlive the personality that owns this context.
    KvDesignFileElementPersonalities &m_element;
};

// Answers lookups from the file element of one device and records what the operations ask of it.
// It evaluates nothing, so a test can tell that an evaluation was requested but not what it would
// have produced.
class PersonalitiesTestEvaluator : public personalities::IKvPersonalityEvaluator
{
public:
    explicit PersonalitiesTestEvaluator(KvDesignFileElementPersonalities &element)
        : m_element(element)
    {
    }
    QList<personalities::KvDesignNotice> notices() override { return {}; }
    QList<personalities::KvDesignNotice> evaluateAll() override
    {
        ++evaluations;
        return {};
    }
    // The raw pointer does not share ownership; it stays usable while the element keeps the
    // personality.
    KvPersonality *personalityById(const QString &location) override
    {
        return m_element.personalityAt(location).get();
    }
    QStringList aliases(const QString &location) override { return m_element.aliases(location); }
    const Personalities &chainedPersonalities() override { return m_none; }
    expressions::IKvExprContext *contextChain(const KvPersonality *, bool) override { return nullptr; }
    void markDirty() override {}
    void notifyPersonalityChanged(const KvPersonality *personality, bool) override { changed.append(personality); }
    void clearCaches() override {}
    void invalidatePersonality(const KvPersonality *) override {}

    // Counts requests for a full evaluation over the life of the fixture. Compare it before and
    // after a call instead of expecting a fixed total.
    int evaluations = 0;
    // Holds one entry per notification, without merging, so its size also reveals a personality
    // that was reported twice.
    QList<const KvPersonality *> changed;

private:
    KvDesignFileElementPersonalities &m_element;
    // chainedPersonalities returns a reference, so the empty collection has to be a member; a
    // temporary would be gone before the caller could use it.
    Personalities m_none;
};

// Finds no personalities or constraints and only logs the parameter reference renames, in call
// order. Nothing is rewritten, so the tests check which renames are requested and not their
// effect.
class PersonalitiesTestGlobal : public IKvGlobalDesignContext
{
public:
    std::vector<KvPersonalityRecord> findPersonalities(const QString &) override { return {}; }
    KvResultOrError<KvPersonalityRecord> getPersonalityByName(const QString &) override { return KvError(); }
    std::vector<std::shared_ptr<orvia::config_toolkit::validation::KvConstraintBase>>
    constraintsAt(const QString &, const QString &) override
    {
        return {};
    }
    void replaceParameterReferences(const QString &oldName, const QString &newName) override
    {
        // Renaming "led" to "light" is logged as "led->light", so one string comparison covers
        // both names and the direction.
        renames.append(oldName + QStringLiteral("->") + newName);
    }
    eval::KvExprContextPersonalityGloballyExposedMembers *getGloballyExposedMembersContext() override { return nullptr; }

    QStringList renames;
};

// The design answers getPersonality through the operations under test, as the design manager does.
class PersonalitiesTestDesign : public orvia::test::KvStubDesignManager
{
public:
    // Needs the operations pointer and an evaluator registered for the device. An id missing from
    // the map makes at() throw std::out_of_range.
    KvResultOrError<std::shared_ptr<KvPersonality>> getPersonality(const QString &deviceId, const QString &location,
                                                                   bool refresh) override
    {
        return operations->personality(deviceId, location, refresh, *evaluators.at(deviceId));
    }

    // Filled in by SetUp and not by a constructor, because the operations object is itself built
    // from this design.
    KvDesignPersonalities *operations = nullptr;
    // Maps device ids to evaluators owned by the fixture. This is how a call that is given only a
    // device id gets to the right evaluator.
    std::map<QString, PersonalitiesTestEvaluator *> evaluators;
};

// Two devices: A holds "zedo[0].zedo[0]" (alias "led") and "zedo[1]"; B holds "zedo[0]" (alias "btn").
class KvDesignPersonalitiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both links have to be in place before a test makes a call that asks the design for a
        // personality.
        design.operations = &operations;
        design.evaluators = { { personalitiesTestA, &evaluatorA }, { personalitiesTestB, &evaluatorB } };
        place(personalitiesTestA, "zedo[0].zedo[0]", "led");
        place(personalitiesTestA, "zedo[1]", nullptr);
        place(personalitiesTestB, "zedo[0]", "btn");
    }

    // The device lookup is dereferenced directly, so pass only the ids of the two devices the file
    // was created with.
    KvDesignFileElementPersonalities &element(const QString &deviceId)
    {
        return *file.devices()->device(deviceId)->blockConfig();
    }

    // Stores a personality on a device, then its alias if one is given; a null alias leaves it
    // with its default name. The context is attached before the personality is added, so that
    // aliases can already be resolved when the element receives it.
    void place(const QString &deviceId, const char *location, const char *alias)
    {
        auto personality = std::make_shared<KvPersonality>(m_template.get(),
                                                           fitter::fitlib::KvFitChipLocation(QString::fromUtf8(location)));
        personality->setDesignContext(std::make_unique<PersonalitiesTestContext>(element(deviceId)));
        // A failure here returns from this helper alone, and SetUp carries on with its next call.
        // GoogleTest then skips the test body, because a fatal failure was recorded during SetUp.
        ASSERT_TRUE(element(deviceId).addPersonality(personality).isSuccess());
        if (alias)
            element(deviceId).setAliases(QString::fromUtf8(location), { QString::fromUtf8(alias) });
    }

    // Lists device A before device B, an order the expected search results rely on. The third
    // field stays null, as the queries run on this list work from the id and the element.
    std::vector<KvDesignPersonalities::Device> devices()
    {
        return { { personalitiesTestA, &element(personalitiesTestA), nullptr },
                 { personalitiesTestB, &element(personalitiesTestB), nullptr } };
    }

    // The order of these members matters, as they are built from top to bottom: the file needs the
    // directory and environment, the operations need the design and file, and the evaluators need
    // the file's elements. Destruction runs in reverse, so the template outlives the file that
    // holds its personalities.
    std::unique_ptr<personalities::KvPersonalityTemplateInfo> m_template = personalitiesTestTemplate("blob");
    QTemporaryDir dir;
    KvBackendEnvironment environment;
    // The path lies in the temporary directory, so a test can save the file without leaving
    // anything behind.
    projmgmt::KvDesignFile file { QFileInfo(dir.filePath(QStringLiteral("d.orvia"))),
                                  { QStringLiteral("TVK52A-32QFN"), QStringLiteral("TVK52B-24QFN") }, environment };
    PersonalitiesTestDesign design;
    KvDesignPersonalities operations { design, file };
    PersonalitiesTestEvaluator evaluatorA { element(personalitiesTestA) };
    PersonalitiesTestEvaluator evaluatorB { element(personalitiesTestB) };
    PersonalitiesTestGlobal global;
};

} // namespace

TEST_F(KvDesignPersonalitiesTest, NewFirstAliasRenamesReferencesOnEveryDevice)
{
    const QString location = QStringLiteral("zedo[0].zedo[0]");
    // The first alias is the name that references use. Putting "light" ahead of "led" therefore
    // requests the rename "led->light", even though "led" stays in the list as a second alias.
    operations.setAliases(personalitiesTestA, location, { QStringLiteral("light"), QStringLiteral("led") }, evaluatorA,
                          global);
    EXPECT_EQ(operations.aliases(personalitiesTestA, location),
              (QStringList { QStringLiteral("light"), QStringLiteral("led") }));
    EXPECT_EQ(global.renames, QStringList { QStringLiteral("led->light") });
    // Two aliases were passed but the personality is reported once: the notification is per call,
    // not per alias.
    EXPECT_EQ(evaluatorA.changed.size(), 1);

    // Dropping the aliases falls back to the default name.
    operations.setAliases(personalitiesTestA, location, {}, evaluatorA, global);
    EXPECT_EQ(global.renames.size(), 2);
    EXPECT_TRUE(global.renames.last().startsWith(QStringLiteral("light->")));
    // Together with the line above, this rules out a rename to an empty name without fixing how a
    // default name is spelled.
    EXPECT_NE(global.renames.last(), QStringLiteral("light->"));
}

TEST_F(KvDesignPersonalitiesTest, AliasesThatAreAlreadyStoredChangeNothing)
{
    // Saving clears the modified flag that placing the personalities may have set. Without it the
    // check below could not tell whether setAliases touched the file.
    file.save();
    ASSERT_FALSE(file.isModified());
    operations.setAliases(personalitiesTestB, QStringLiteral("zedo[0]"), { QStringLiteral("btn") }, evaluatorB, global);
    EXPECT_FALSE(file.isModified());
    EXPECT_TRUE(global.renames.isEmpty());
    // "zedo[1]" was placed without an alias. Its default name is not reported as one, so the list
    // is empty.
    EXPECT_TRUE(operations.aliases(personalitiesTestA, QStringLiteral("zedo[1]")).isEmpty());

    // A location without a personality takes aliases without renaming anything.
    operations.setAliases(personalitiesTestB, QStringLiteral("zedo[9]"), { QStringLiteral("spare") }, evaluatorB, global);
    EXPECT_TRUE(file.isModified());
    EXPECT_TRUE(global.renames.isEmpty());
    // Device B now has "btn" at "zedo[0]" and "spare" at "zedo[9]". The map counts aliased
    // locations, whether or not a personality sits there.
    EXPECT_EQ(operations.aliasMap(personalitiesTestB).size(), 2u);
    // An unknown device is an exception here, whereas personalityLocations answers the same id
    // with an empty list.
    EXPECT_THROW(operations.aliasMap(QStringLiteral("NOPE[0]")), std::out_of_range);
}

TEST_F(KvDesignPersonalitiesTest, PersonalitiesAreFoundByLocationAndParametersSetThroughThem)
{
    // A valid location that holds nothing is a success with a null value, so callers have to check
    // the value as well as isSuccess().
    const auto empty = operations.personality(personalitiesTestA, QStringLiteral("zedo[7]"), false, evaluatorA);
    ASSERT_TRUE(empty.isSuccess());
    EXPECT_EQ(empty.value(), nullptr);
    // The closing bracket is missing, so the location cannot be parsed. That is thrown as an
    // exception and does not come back as an error result.
    EXPECT_THROW(operations.personality(personalitiesTestA, QStringLiteral("zedo[7"), false, evaluatorA),
                 fitter::fitlib::KvFitChipLocationParseException);

    // For setParameter an empty location is a failure, unlike in the lookup above, because there
    // is no personality to write to. The message repeats the location it was given.
    const KvError missing = operations.setParameter(personalitiesTestA, QStringLiteral("zedo[7]"),
                                                    QStringLiteral("label"), QStringLiteral("x"));
    EXPECT_EQ(missing.code, -1);
    EXPECT_EQ(missing.message(), QStringLiteral("Unable to find personality for location: zedo[7]"));
    // The personality exists this time but has no parameter "nope"; the code is -1 as well, so the
    // code alone does not tell the two failures apart.
    EXPECT_EQ(operations.setParameter(personalitiesTestA, QStringLiteral("zedo[1]"), QStringLiteral("nope"),
                                      QStringLiteral("x")).code,
              -1);
    // setParameter is given no evaluator, and the design's map links device A to evaluatorA. The
    // check asks for at least one more evaluation, not an exact number, so the operation may
    // evaluate more than once.
    const int evaluations = evaluatorA.evaluations;
    ASSERT_TRUE(operations.setParameter(personalitiesTestA, QStringLiteral("zedo[1]"), QStringLiteral("label"),
                                        QStringLiteral("hello")).isSuccess());
    EXPECT_GT(evaluatorA.evaluations, evaluations);
    // Reads the value from the file's element instead of through the operations, which shows that
    // the stored personality itself was changed.
    EXPECT_EQ(element(personalitiesTestA).personalityAt(QStringLiteral("zedo[1]"))->paramAt(QStringLiteral("label")).value(),
              QStringLiteral("hello"));

    EXPECT_EQ(operations.personalityLocations(personalitiesTestA),
              (QStringList { QStringLiteral("zedo[0].zedo[0]"), QStringLiteral("zedo[1]") }));
    EXPECT_TRUE(operations.personalityLocations(QStringLiteral("NOPE[0]")).isEmpty());
}

TEST_F(KvDesignPersonalitiesTest, ConfiguratorDataIsKeptPerConfigurator)
{
    // Written straight to the file because setConfiguratorParam takes no type; this is how "gain"
    // gets its type "int".
    file.configurators()->setParam(QStringLiteral("cap"), QStringLiteral("gain"), QStringLiteral("1"), QStringLiteral("int"));
    // Changing an existing parameter replaces the value and keeps the stored type, so "gain" goes
    // from "1", "int" to "4", "int". A new parameter such as "mode" has no type to keep and ends
    // up with an empty one.
    ASSERT_TRUE(operations.setConfiguratorParam(QStringLiteral("cap"), QStringLiteral("gain"), QStringLiteral("4")).isSuccess());
    ASSERT_TRUE(operations.setConfiguratorParam(QStringLiteral("cap"), QStringLiteral("mode"), QStringLiteral("x")).isSuccess());
    const auto params = operations.configuratorParams(QStringLiteral("cap"));
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params.at(QStringLiteral("gain")), (projmgmt::KvConfiguratorParamEntry { QStringLiteral("4"), QStringLiteral("int") }));
    EXPECT_EQ(params.at(QStringLiteral("mode")).type, QString());
    // A configurator with no stored data reads as an empty map, not as an error, and the
    // parameters of "cap" do not show up under it.
    EXPECT_TRUE(operations.configuratorParams(QStringLiteral("other")).empty());

    // The last argument is the third text of the block; left empty, it lets the block be stored.
    ASSERT_TRUE(operations.setConfiguratorCustomData(QStringLiteral("cap"), QStringLiteral("layout"),
                                                     QStringLiteral("<x/>"), QString()).isSuccess());
    EXPECT_EQ(operations.configuratorCustomData(QStringLiteral("cap")),
              (std::map<QString, QString> { { QStringLiteral("layout"), QStringLiteral("<x/>") } }));
    EXPECT_TRUE(file.isModified());
}

// A custom block is stored as its name and text; a third text has no place in the file, so the call is refused and
// changes nothing rather than dropping it and reporting success.
TEST_F(KvDesignPersonalitiesTest, CustomDataBlockIsANameAndOneText)
{
    ASSERT_FALSE(file.configurators()->isModified());
    // The cases share one file and nothing clears the modified flag between them. The refused case
    // has to come first: after "kept" the flag is set, and a check for false would fail.
    const struct
    {
        const char *configurator;
        const char *extra;
        // An empty error marks a case that is expected to succeed.
        QString error;
        std::map<QString, QString> stored;
        bool modified;
    } cases[] = {
        { "refused", "more", QStringLiteral("The custom data block 'layout' of configurator 'refused' was not stored: a "
                                            "block holds a name and one text, and a third text was given."),
          {}, false },
        { "kept", "", QString(), { { QStringLiteral("layout"), QStringLiteral("<x/>") } }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.configurator);
        const KvError result = operations.setConfiguratorCustomData(QString::fromUtf8(c.configurator),
                                                                    QStringLiteral("layout"), QStringLiteral("<x/>"),
                                                                    QString::fromUtf8(c.extra));
        // A success carries a message of its own, so the expected text comes from
        // KvError::success() and is not assumed to be empty.
        EXPECT_EQ(result.message(), c.error.isEmpty() ? KvError::success().message() : c.error);
        EXPECT_EQ(result.isSuccess(), c.error.isEmpty());
        EXPECT_EQ(operations.configuratorCustomData(QString::fromUtf8(c.configurator)), c.stored);
        EXPECT_EQ(file.configurators()->isModified(), c.modified);
    }
}

TEST_F(KvDesignPersonalitiesTest, PersonalitiesAreFoundByKindPathAcrossDevices)
{
    // A personality without aliases is shown with its default name.
    const QString unnamed = element(personalitiesTestA).personalityAt(QStringLiteral("zedo[1]"))->defaultName();
    // Patterns are matched against the location with its indices removed: "zedo[0].zedo[0]"
    // becomes "zedo.zedo" and "zedo[1]" becomes "zedo". So "zedo" finds all three personalities,
    // while "^zedo$" leaves out the nested one. The pattern "(" is not a valid regular expression
    // and finds nothing instead of failing.
    const struct { const char *pattern; std::vector<const char *> found; } cases[] = {
        { "zedo", { "TVK52A-32QFN[0] zedo[0].zedo[0] (led)", "TVK52A-32QFN[0] zedo[1] (zedo_1_)",
                    "TVK52B-24QFN[0] zedo[0] (btn)" } },
        { "^zedo$", { "TVK52A-32QFN[0] zedo[1] (zedo_1_)", "TVK52B-24QFN[0] zedo[0] (btn)" } },
        { "zedo\\.zedo", { "TVK52A-32QFN[0] zedo[0].zedo[0] (led)" } },
        { "amux", {} },
        { "(", {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        QStringList found;
        for (const KvPersonalityRecord &record : KvDesignPersonalities::findPersonalities(devices(), QString::fromUtf8(c.pattern)))
            found.append(record.deviceId + QLatin1Char(' ') + record.displayText);
        // The bracketed default name in the table is swapped for the one the personality reports,
        // so the test does not depend on how default names are formed.
        QStringList expected;
        for (const char *text : c.found)
            expected.append(QString::fromUtf8(text).replace(QStringLiteral("(zedo_1_)"), QStringLiteral("(%1)").arg(unnamed)));
        // Comparing whole lists checks the order too: all matches of device A come before those of
        // device B.
        EXPECT_EQ(found, expected);
    }
}

TEST_F(KvDesignPersonalitiesTest, PersonalityByNameTakesTheFirstInDeviceOrder)
{
    // The record has to identify the personality fully, so device, location and name are each
    // checked. The name equals the alias here because "led" is the first alias at that location.
    const auto led = KvDesignPersonalities::personalityByName(devices(), QStringLiteral("led"));
    ASSERT_TRUE(led.isSuccess());
    EXPECT_EQ(led.value().deviceId, personalitiesTestA);
    EXPECT_EQ(led.value().location.text, QStringLiteral("zedo[0].zedo[0]"));
    EXPECT_EQ(led.value().identifierName, QStringLiteral("led"));
    EXPECT_EQ(KvDesignPersonalities::personalityByName(devices(), QStringLiteral("btn")).value().deviceId,
              personalitiesTestB);

    // Names are compared with case, so "LED" does not find "led". The error message repeats the
    // name as it was asked for.
    const auto none = KvDesignPersonalities::personalityByName(devices(), QStringLiteral("LED"));
    EXPECT_EQ(none.code, -1);
    EXPECT_EQ(none.message(), QStringLiteral("No personality with the name 'LED' was found."));
}

TEST_F(KvDesignPersonalitiesTest, PlacedTemplateIsOfferedLastWhenTheCatalogueLacksIt)
{
    // Has the same name and version as the fixture's template and differs in its id, "other"
    // against "blob".
    const auto other = personalitiesTestTemplate("other");
    const KvPersonality *placed = element(personalitiesTestA).personalityAt(QStringLiteral("zedo[1]")).get();
    using Offered = std::vector<const personalities::KvPersonalityTemplateInfo *>;
    // The catalogue lacks the placed personality's template, so it is added after the existing
    // entries. In the next check the template is already listed, and the list keeps its order and
    // gains no duplicate.
    EXPECT_EQ(KvDesignPersonalities::withPlacedTemplate({ other.get() }, placed), (Offered { other.get(), m_template.get() }));
    EXPECT_EQ(KvDesignPersonalities::withPlacedTemplate({ m_template.get(), other.get() }, placed),
              (Offered { m_template.get(), other.get() }));
    // With no personality placed there is no template to add, and the catalogue comes back as it
    // was given.
    EXPECT_EQ(KvDesignPersonalities::withPlacedTemplate({ other.get() }, nullptr), Offered { other.get() });
}

// The example touch design as the design model loads it: one personality, "touch", among three aliased locations.
TEST(KvDesignPersonalities, ExampleDesignIsReadAsTheFileHoldsIt)
{
    // Declared before the manager, which gets a pointer to the library's environment; the library
    // is therefore destroyed after it.
    orvia::test::KvManagerLibrary library;
    KvDesignManager manager(library.openCopy(orvia::test::managerExampleDesign(QStringLiteral("touch.orvia"))),
                            &library.environment);
    const QString device = QStringLiteral("TVK52A-32QFN[0]");
    const QString zedo = QStringLiteral("zedo[0].zedo[0]");
    // Uses the real manager as the design, and the file that manager holds, so both sides work on
    // the same data.
    KvDesignPersonalities operations(manager, manager.designFile());

    EXPECT_EQ(operations.personalityLocations(device), QStringList { zedo });
    // Three locations have aliases but one has a personality, so aliasMap and personalityLocations
    // give different counts for the same device.
    EXPECT_EQ(operations.aliasMap(device).size(), 3u);
    EXPECT_EQ(operations.aliases(device, QStringLiteral("ioss[0].port[1].pin[2]")),
              (QStringList { QStringLiteral("button1"), QStringLiteral("slider_left") }));
    // Asks for a refresh, with the evaluator from the manager's own device context in place of a
    // double.
    const auto touch = operations.personality(device, zedo, true, *manager.deviceContext(device).evaluator);
    ASSERT_TRUE(touch.isSuccess());
    ASSERT_TRUE(touch.value());
    EXPECT_EQ(touch.value()->location().text, zedo);

    // Builds the device list from the file and the manager's contexts, where the fixture above
    // writes it by hand.
    const auto devices = KvDesignPersonalities::devices(manager.designFile(), manager.deviceContextList());
    const auto found = KvDesignPersonalities::findPersonalities(devices, QStringLiteral("^zedo\\.zedo$"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().deviceId, device);
    EXPECT_TRUE(found.front().displayText.endsWith(QStringLiteral(" (touch)"))) << found.front().displayText.toStdString();

    const auto tuner = operations.configuratorParams(QStringLiteral("touch-tuner"));
    EXPECT_EQ(tuner.at(QStringLiteral("gain")), (projmgmt::KvConfiguratorParamEntry { QStringLiteral("4"), QStringLiteral("int") }));
    EXPECT_EQ(operations.configuratorCustomData(QStringLiteral("touch-tuner")).count(QStringLiteral("tuning")), 1u);
}
