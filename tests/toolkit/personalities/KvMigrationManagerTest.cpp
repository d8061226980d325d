/*
 * Runs the migration manager against a fake design to check which destination it picks, what it
 * reports and what it writes. The fixture puts description files into a library folder, fills a
 * catalogue with templates and joins both in a backend environment; except in the upgrade map
 * test, the fixture's tests reach the descriptions through that environment alone. A migration run
 * reads from its first design argument and writes to the second, so passing null there gives a
 * preview. The fake design logs the writes and can refuse chosen reads and writes, which drives
 * the failure and restore paths.
 */
#include "toolkit/personalities/KvMigrationManager.h"

#include "tests/toolkit/personalities/KvContentTestSupport.h"
#include "tests/common/KvStubDesignManager.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/devicedb/KvXmlSchemaRegistry.h"
#include "toolkit/personalities/KvExplicitLocationPathUtils.h"
#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamTemplateCustom.h"
#include "toolkit/personalities/KvParamTemplateString.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateManager.h"

#include <gtest/gtest.h>
#include <map>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::migration;
using content::KvExplicitLocationPathUtils;
using content::KvPersonalityTemplateManager;
using fitter::fitlib::KvFitChipLocation;
using personalities::KvPersonality;
using personalities::KvPersonalityTemplateInfo;
using Status = KvPersonalityUpdateStatus;

namespace {

// The counter destinations cover the ways a choice can go. 2.0 is unconditional, 3.0 needs Period
// above 5, the condition of 4.0 fails to evaluate, timer-9.0 has another name and 0.5 is older
// than the source. So Period 7 leads to 3.0 and Period 3 to 2.0. The broken source has a valid
// destination whose mapping cannot be evaluated, and the id "bad" carries no version.
const char *const description = R"(<Migration>
  <Source id="counter-1.0">
    <Destination id="counter-2.0" valid="true" message="two" defaultMapping="true"/>
    <Destination id="counter-3.0" valid="`${value(&quot;Period&quot;) &gt; 5}`" message="three `${value(&quot;Period&quot;)}`">
      <Parameter param="Length" value="`${value(&quot;Period&quot;)}`"/>
    </Destination>
    <Destination id="counter-4.0" valid="`${value(&quot;missing&quot;)}`"/>
    <Destination id="timer-9.0" valid="true"/>
    <Destination id="counter-0.5" valid="true"/>
  </Source>
  <Source id="broken-1.0">
    <Destination id="broken-2.0" valid="true"><Parameter param="x" value="`${value(&quot;nope&quot;)}`"/></Destination>
  </Source>
  <Source id="tool-1.0"><Destination id="tool-2.0" valid="true" defaultMapping="true"/></Source>
  <Source id="bad"><Destination id="bad-2.0" valid="true"/></Source>
</Migration>)";

// The design model as the migration sees it: personalities by device and location, made from the catalogue.
class FakeMigrationDesign : public orvia::test::KvStubDesignManager
{
public:
    // The catalogue is held by reference, and the personalities made here point at its templates,
    // so it has to outlive the design.
    explicit FakeMigrationDesign(KvPersonalityTemplateManager &catalogue)
        : m_catalogue(catalogue)
    {
    }

    // Goes through the same write path as the manager and then empties the log, so later entries
    // in calls come from the manager alone. Failures for the key must be armed after this call,
    // because it expects the write to succeed.
    void place(const QString &location, const QString &key, const personalities::KvStoredParamValues &values)
    {
        EXPECT_TRUE(setPersonality("d1", location, "lock", key, values).isSuccess());
        calls.clear();
    }

    QStringList getDeviceIds() override { return { "d1" }; }
    // The locations come from an ordered map, so the manager visits them in sorted order and not
    // in the order of placing.
    QStringList getPersonalityLocations(const QString &) override
    {
        QStringList locations;
        for (const auto &entry : personalities)
            locations << entry.first;
        return locations;
    }
    KvResultOrError<std::shared_ptr<KvPersonality>> getPersonality(const QString &, const QString &location,
                                                                   bool) override
    {
        // The refusal depends on the template now at the location, not on the location itself. The
        // old personality can thus be read while reading the same place fails once the new
        // template has been set.
        if (failGetFor.contains(keyAt(location)))
            return KvError(QStringLiteral("cannot read %1").arg(location));
        // A vacant location is a successful result holding a null pointer, not an error.
        const auto found = personalities.find(location);
        return found == personalities.end() ? std::shared_ptr<KvPersonality>() : found->second;
    }
    KvError setPersonality(const QString &, const QString &location, const QString &lockReason,
                           const QString &templateKey, const personalities::KvStoredParamValues &values) override
    {
        // The attempt is logged before any refusal, so calls also holds writes that failed.
        calls << QStringLiteral("set %1 %2").arg(location, templateKey);
        if (failSetFor.contains(templateKey))
            return KvError(QStringLiteral("refused %1").arg(templateKey));
        for (const auto *info : m_catalogue.allTemplates()) {
            if (info->key() != templateKey)
                continue;
            // A new object replaces the one at the location. Nothing carries over from the old
            // personality, so the lock reason and values found afterwards are those the manager
            // passed in.
            auto personality = std::make_shared<KvPersonality>(info, KvFitChipLocation(location));
            personality->setLockReason(lockReason);
            for (const auto &[id, value] : values)
                personality->setParamValue(id, value);
            personalities[location] = personality;
            return KvError::success();
        }
        return KvError(QStringLiteral("no template %1").arg(templateKey));
    }
    KvError setParameter(const QString &, const QString &location, const QString &id, const QString &value) override
    {
        calls << QStringLiteral("param %1 %2=%3").arg(location, id, value);
        // A refused write leaves the parameter at the value it had, but is still in the log.
        if (refuse.contains(id))
            return KvError(QStringLiteral("refused"));
        return personalities.at(location)->setParamValue(id, value);
    }

    // Gives a null string for a vacant location, which compares equal to the empty key expected in
    // the tests.
    QString keyAt(const QString &location) const
    {
        const auto found = personalities.find(location);
        return found == personalities.end() ? QString() : found->second->templateData()->key();
    }

    std::map<QString, std::shared_ptr<KvPersonality>> personalities;
    QStringList calls;
    // Template keys that setPersonality refuses; the old personality then stays in place.
    QStringList failSetFor;
    // Template keys whose holder cannot be read while it occupies a location.
    QStringList failGetFor;
    // Parameter ids, not template keys, that setParameter refuses.
    QStringList refuse;

private:
    KvPersonalityTemplateManager &m_catalogue;
};

class KvMigrationManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        orvia::test::writeText(root, "libraries/lib-1.0/personalities/m.kvmigration", QString::fromUtf8(description));
        // This file ends in the middle of an element. It sits beside the good description to show
        // that a file that fails to parse does not keep the others from being used.
        orvia::test::writeText(root, "libraries/lib-1.0/personalities/broken.kvmigration", "<Migration><Source");
        orvia::test::makeFolders(root, { "tools" });
        paths = std::make_unique<KvExplicitLocationPathUtils>(QDir(root.path()));
        add("counter", KvVersion(1, 0), { "Period" });
        // Extra does not exist in version 1.0, so the default mapping finds no old value for it
        // and a move to 2.0 is only partial.
        add("counter", KvVersion(2, 0), { "Period", "Extra" });
        // Length takes the place of Period, so its value can only come from the explicit mapping
        // in the description.
        add("counter", KvVersion(3, 0), { "Length" });
        add("counter", KvVersion(4, 0), {});
        add("broken", KvVersion(1, 0), { "x" });
        add("broken", KvVersion(2, 0), { "x" });
        add("tool", KvVersion(1, 0), { "a" });
        // The custom parameter added to this version stands for a tool step that a migration
        // cannot carry out by itself.
        add("tool", KvVersion(2, 0), { "a" }, true);
        // No description mentions this template, so it must be reported as needing no change.
        add("keep", KvVersion(1, 0), {});
        // The environment keeps plain pointers to members of the fixture. Those members are
        // declared before it and are therefore destroyed after it.
        environment.pathUtils = paths.get();
        environment.templateManager = &catalogue;
        migrations.setContentContext(&environment);
    }

    void add(const QString &id, const KvVersion &version, const QStringList &params, bool custom = false)
    {
        KvPersonalityTemplateInfo::ParamTemplates templates;
        for (const QString &param : params)
            templates.push_back(std::make_unique<personalities::KvParamTemplateString>(param, param, "g", "d", "",
                                                                                       "true", "true", "false"));
        if (custom)
            templates.push_back(std::make_unique<personalities::KvParamTemplateCustom>(
                "wizard", "Timer wizard", "g", "d", "", "true", "false", "false", "tool", "false", QStringList()));
        // No file is written at this path. It places the template in the lib-1.0 folder, which is
        // the library name the records are expected to show.
        catalogue.addTemplate(std::make_unique<KvPersonalityTemplateInfo>(
            id, id, "p", version, "", std::unordered_map<QString, KvVersion>(),
            personalities::KvPersonalityDependencies(), std::unordered_map<QString, QString>(), std::move(templates),
            std::vector<personalities::KvPersonalityDrc>(), personalities::KvPersonalityFirmware(),
            QFileInfo(root.filePath(QStringLiteral("libraries/lib-1.0/personalities/%1.kvpersonality").arg(id)))));
    }

    QTemporaryDir root;
    std::unique_ptr<KvExplicitLocationPathUtils> paths;
    KvPersonalityTemplateManager catalogue { personalities::KvTemplateUpgradeMap() };
    KvBackendEnvironment environment;
    KvMigrationManager migrations;
};

// Keys the records by location so that tests need not rely on their order. Two records for one
// location would collapse into the later one, which the size check in the report test would notice
// for the locations it places.
std::map<QString, KvPersonalityUpdateRecord> byLocation(const std::vector<KvPersonalityUpdateRecord> &records)
{
    std::map<QString, KvPersonalityUpdateRecord> map;
    for (const auto &record : records)
        map[record.location] = record;
    return map;
}

} // namespace

// The map goes by name and version alone. counter-4.0 is taken although its condition cannot be
// evaluated, timer-9.0 is left out for its different name, and the source without a version gives
// no entry.
TEST_F(KvMigrationManagerTest, UpgradeMapTakesTheNewestOfTheSameName)
{
    const auto upgrades = migrations.loadMigrations(*paths);
    const personalities::KvTemplateUpgradeMap expected
        = { { "counter-1.0", "counter-4.0" }, { "broken-1.0", "broken-2.0" }, { "tool-1.0", "tool-2.0" } };
    EXPECT_EQ(upgrades, expected);
}

TEST_F(KvMigrationManagerTest, ReportsWithoutChangingTheDesign)
{
    FakeMigrationDesign design(catalogue);
    design.place("a[0]", "counter-1.0", { { "Period", "7" } });
    design.place("a[1]", "counter-1.0", { { "Period", "3" } });
    design.place("a[2]", "broken-1.0", {});
    design.place("a[3]", "keep-1.0", {});
    // A null target asks for a report only. The empty call log then shows that nothing was written
    // to the design.
    const auto records = byLocation(migrations.migratePersonalities(design, nullptr));
    EXPECT_TRUE(design.calls.isEmpty());

    // The preview evaluates conditions and mappings as well: 7 > 5 selects 3.0 while 3 falls back
    // to 2.0, and the broken mapping is already reported as failed. The failing condition of 4.0
    // only rules that destination out and does not fail the migration.
    const struct
    {
        const char *location;
        int status;
        const char *message;
    } cases[] = {
        { "a[0]", Status::PREVIEW, "Update from counter-1.0 to counter-3.0" },
        { "a[1]", Status::PREVIEW, "Update from counter-1.0 to counter-2.0" },
        { "a[2]", Status::FAILED,
          "An error occurred while evaluating the migration description: Parameter 'nope' not found." },
        { "a[3]", Status::NO_CHANGE_REQUIRED, "The target library still supports the current version" },
    };
    ASSERT_EQ(records.size(), 4u);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location);
        const auto &record = records.at(QString::fromUtf8(c.location));
        EXPECT_EQ(record.status, c.status);
        EXPECT_EQ(record.message, QString::fromUtf8(c.message));
        EXPECT_EQ(record.deviceId, QStringLiteral("d1"));
        EXPECT_EQ(record.library, QStringLiteral("lib-1.0"));
        EXPECT_FALSE(record.owner.isEmpty());
    }
}

TEST_F(KvMigrationManagerTest, AppliesMigrations)
{
    FakeMigrationDesign design(catalogue);
    design.place("a[0]", "counter-1.0", { { "Period", "7" } });
    design.place("a[1]", "counter-1.0", { { "Period", "3" } });
    design.place("a[2]", "tool-1.0", { { "a", "1" } });
    const auto records = byLocation(migrations.migratePersonalities(design, &design));

    EXPECT_EQ(records.at("a[0]").status, Status::COMPLETE);
    // The message of the chosen destination is itself evaluated with the old values, so Period 7
    // gives "three 7".
    EXPECT_EQ(records.at("a[0]").message, QStringLiteral("three 7"));
    EXPECT_EQ(design.keyAt("a[0]"), QStringLiteral("counter-3.0"));
    EXPECT_EQ(design.personalities.at("a[0]")->param("Length")->value(), QStringLiteral("7"));
    // The lock reason belongs to the personality, not to its parameters, and has to be handed over
    // separately when the new one is set.
    EXPECT_EQ(design.personalities.at("a[0]")->lockReason(), QStringLiteral("lock"));

    // The default mapping carries Period over by name, but Extra has no old value. The list of
    // defaulted parameters is reported and the destination's own message "two" is not.
    EXPECT_EQ(records.at("a[1]").status, Status::PARTIAL);
    EXPECT_EQ(records.at("a[1]").message,
              QStringLiteral("The following parameters did not have migration values specified, and were set to a "
                             "default: Extra"));
    EXPECT_EQ(design.personalities.at("a[1]")->param("Period")->value(), QStringLiteral("3"));

    // The value of a is copied, yet the result is partial because the wizard still has to be run.
    EXPECT_EQ(records.at("a[2]").status, Status::PARTIAL);
    EXPECT_TRUE(records.at("a[2]").message.endsWith(QStringLiteral("required: Timer wizard")))
        << records.at("a[2]").message.toStdString();
}

// The mapping supplies Length as 7, but the design refuses the write. The migration stands, and
// the parameter is reported like one that had no value at all.
TEST_F(KvMigrationManagerTest, RefusedWritesCountAsDefaulted)
{
    FakeMigrationDesign design(catalogue);
    design.place("a[0]", "counter-1.0", { { "Period", "7" } });
    design.refuse << "Length";
    const auto records = migrations.migratePersonalities(design, &design);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].status, Status::PARTIAL);
    EXPECT_TRUE(records[0].message.endsWith(QStringLiteral("default: Length")));
}

TEST_F(KvMigrationManagerTest, FailedMigrationPutsTheOldPersonalityBack)
{
    FakeMigrationDesign design(catalogue);
    design.place("a[0]", "counter-1.0", { { "Period", "7" } });
    // Setting counter-3.0 succeeds and reading it back fails, so the manager has already changed
    // the design when the error appears. It must then restore the old key, values and lock reason.
    design.failGetFor << "counter-3.0";
    const auto records = migrations.migratePersonalities(design, &design);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].status, Status::FAILED);
    EXPECT_EQ(records[0].message,
              QStringLiteral("An error occurred while instantiating the migrated personality: cannot read a[0]"));
    EXPECT_EQ(design.keyAt("a[0]"), QStringLiteral("counter-1.0"));
    EXPECT_EQ(design.personalities.at("a[0]")->param("Period")->value(), QStringLiteral("7"));
    EXPECT_EQ(design.personalities.at("a[0]")->lockReason(), QStringLiteral("lock"));

    design.failGetFor.clear();
    // Here the write of the new template is refused, so the fake never gives up counter-1.0.
    design.failSetFor << "counter-3.0";
    const auto refused = migrations.migratePersonalities(design, &design);
    EXPECT_EQ(refused[0].message,
              QStringLiteral("An error occurred while instantiating the migrated personality: refused counter-3.0"));
    EXPECT_EQ(design.keyAt("a[0]"), QStringLiteral("counter-1.0"));

    // Assigning new lists drops the earlier refusal of counter-3.0, so the new template is set,
    // cannot be read, and the way back is refused too. The message must then carry both errors,
    // the original one first.
    design.failSetFor = QStringList { "counter-1.0" };
    design.failGetFor = QStringList { "counter-3.0" };
    const auto unrestored = migrations.migratePersonalities(design, &design);
    EXPECT_EQ(unrestored[0].status, Status::FAILED);
    EXPECT_EQ(unrestored[0].message,
              QStringLiteral("An error occurred while instantiating the migrated personality: cannot read a[0] The "
                             "previous personality could not be restored either: refused counter-1.0"));
}

TEST_F(KvMigrationManagerTest, MigratePersonalityAt)
{
    // handled is false when no usable migration leads to the key, and the design then stays as it
    // was. It is true once a migration applies, even if that migration fails, so the error has to
    // be looked at as well. On a[1], Period 3 does not meet the condition of 3.0, which counts as
    // not handled.
    const struct
    {
        const char *label;
        const char *location;
        const char *key;
        bool handled;
        const char *error;
        const char *after;
    } cases[] = {
        { "an offered key migrates", "a[0]", "counter-3.0", true, nullptr, "counter-3.0" },
        { "the current key needs no change", "a[0]", "counter-1.0", false, nullptr, "counter-1.0" },
        { "a key no description offers", "a[0]", "keep-1.0", false, nullptr, "counter-1.0" },
        { "no personality there", "a[9]", "counter-3.0", false, nullptr, "" },
        { "an offered key whose condition fails", "a[1]", "counter-3.0", false, nullptr, "counter-1.0" },
        { "a broken mapping", "a[2]", "broken-2.0", true,
          "An error occurred while evaluating the migration description: Parameter 'nope' not found.", "broken-1.0" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // A successful case changes the design, so each case starts from a fresh one.
        FakeMigrationDesign design(catalogue);
        design.place("a[0]", "counter-1.0", { { "Period", "7" } });
        design.place("a[1]", "counter-1.0", { { "Period", "3" } });
        design.place("a[2]", "broken-1.0", {});
        const auto result = migrations.migratePersonalityAt(design, "d1", c.location, c.key);
        EXPECT_EQ(result.handled, c.handled);
        if (c.error)
            EXPECT_EQ(result.error.message(), QString::fromUtf8(c.error));
        else
            EXPECT_TRUE(result.error.isSuccess()) << result.error.message().toStdString();
        EXPECT_EQ(design.keyAt(c.location), QString::fromUtf8(c.after));
    }
}

TEST(KvMigrationManagerExample, CounterMovesToItsSecondVersion)
{
    KvExplicitLocationPathUtils paths { QDir(orvia::test::exampleLibraryRoot()) };
    KvMigrationManager migrations;
    // The catalogue takes the upgrade map when it is constructed, so the descriptions have to be
    // loaded first. The templates are loaded into it further down, once the environment is
    // complete.
    KvPersonalityTemplateManager catalogue { migrations.loadMigrations(paths) };
    EXPECT_EQ(catalogue.upgradeMap().at("tvk5counter-1.0"), QStringLiteral("tvk5counter-2.0"));
    xml_utils::KvXmlSchemaRegistry registry { KvVersion(1, 0) };
    KvBackendEnvironment environment;
    environment.pathUtils = &paths;
    environment.templateManager = &catalogue;
    environment.schemaRegistry = &registry;
    migrations.setContentContext(&environment);
    content::loadPersonalityTemplates(catalogue, paths, environment);

    FakeMigrationDesign design(catalogue);
    design.place("tcpwm[0].cnt[0]", "tvk5counter-1.0", { { "Period", "1000" }, { "RunMode", "oneshot" } });
    // The preview leaves version 1.0 in place, so the applied run below starts from the same
    // state.
    const auto preview = migrations.migratePersonalities(design, nullptr);
    ASSERT_EQ(preview.size(), 1u);
    EXPECT_EQ(preview[0].message, QStringLiteral("Update from tvk5counter-1.0 to tvk5counter-2.0"));
    EXPECT_EQ(preview[0].library, QStringLiteral("personalities-1.0"));

    const auto applied = migrations.migratePersonalities(design, &design);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].status, Status::PARTIAL) << applied[0].message.toStdString();
    const auto &migrated = *design.personalities.at("tcpwm[0].cnt[0]");
    EXPECT_EQ(migrated.templateData()->key(), QStringLiteral("tvk5counter-2.0"));
    EXPECT_EQ(migrated.param("PeriodCount")->value(), QStringLiteral("1000"));
    EXPECT_EQ(migrated.param("RunMode")->value(), QStringLiteral("oneshot"));
    // Compare0 has no value to come from and is listed as defaulted, which makes the result
    // partial. PeriodCount is filled from Period and must not be listed.
    EXPECT_TRUE(applied[0].message.contains(QStringLiteral("Compare0"))) << applied[0].message.toStdString();
    EXPECT_FALSE(applied[0].message.contains(QStringLiteral("PeriodCount")));
}
