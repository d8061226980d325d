/*
 * Checks a design context with no design behind it, the records that propose a change to a block
 * or parameter, and the agreement of the toolkit's numbers with those of the ipc service. The
 * context tests query a fresh context, or store connections in it and read them back. The fixup
 * tests build records through the maker functions, compare their data key by key, and then map
 * numbers to the service's enums.
 */
#include "toolkit/ipc/KvConfiguratorBackend_types.h"
#include "toolkit/personalities/KvConstraintSeverity.h"
#include "toolkit/personalities/KvEmptyDesignContext.h"
#include "toolkit/personalities/KvFixupRecord.h"
#include "toolkit/personalities/KvParamChoiceEntry.h"

#include <gtest/gtest.h>
#include <map>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::personalities;
namespace ipc = orvia::config::ipc;

TEST(KvEmptyDesignContext, AnswersAsAnEmptyDesign)
{
    KvEmptyDesignContext context;
    EXPECT_EQ(context.locationId(), QString());
    EXPECT_EQ(context.deviceId(), QString());
    EXPECT_EQ(context.locationDisplayName("a[1].b[2]"), QStringLiteral("a[1].b[2]"));
    // The text comes back unchanged although it cannot be parsed as a location.
    EXPECT_EQ(context.locationDisplayPath("not a location"), QStringLiteral("not a location"));
    EXPECT_TRUE(context.locationAliases(fitter::fitlib::KvFitChipLocation("a[1]")).isEmpty());
    EXPECT_EQ(context.instanceNameAt("a[1]"), QString());
    EXPECT_FALSE(context.hasPersonalityAt("a[1]"));
    EXPECT_TRUE(context.findPersonalities(".*").empty());
    const auto byName = context.getPersonalityByName("x");
    EXPECT_EQ(byName.code, -1);
    EXPECT_EQ(byName.message(), QStringLiteral("not found"));
    const devicedb::KvSignalTargets &targets = context.deviceResource("a[1]", "");
    EXPECT_FALSE(targets.isDriver);
    EXPECT_TRUE(targets.targets.empty());
    // Compares addresses, not contents: a second, temporary context asked for another location and
    // ip returns the very same object. The reference must therefore not point into a context, or
    // it would dangle once that context is gone.
    EXPECT_EQ(&targets, &KvEmptyDesignContext().deviceResource("b[0]", "ip"));
}

TEST(KvEmptyDesignContext, ResolvesParsableLocationsAndFailsOthers)
{
    KvEmptyDesignContext context;
    const auto resolved = context.resolveLocation("a[1].b[2]");
    ASSERT_EQ(resolved.code, 0);
    EXPECT_EQ(resolved.value().text, QStringLiteral("a[1].b[2]"));
    EXPECT_EQ(resolved.value().names, (std::vector<QString> { "a", "b" }));
    EXPECT_EQ(resolved.value().indices, (std::vector<std::int32_t> { 1, 2 }));
    // Empty text, a part without an index, an index that is not a number, and a valid first part
    // followed by one without an index. One bad part fails the whole location.
    for (const char *text : { "", "a", "a[x]", "a[1].b" }) {
        SCOPED_TRACE(text);
        const auto failed = context.resolveLocation(QString::fromUtf8(text));
        EXPECT_EQ(failed.code, -1);
        EXPECT_FALSE(failed.hasValue());
    }
}

TEST(KvEmptyDesignContext, KeepsConnectionsAsStored)
{
    KvEmptyDesignContext context;
    // Holds a duplicate, an empty entry and unparsable text, so that filtering, sorting or
    // checking on the way in would show as a difference.
    const QStringList stored = { "p[1]", "p[1]", "", "not parsable" };
    context.setArmConnections("mux", 3, stored);
    context.setArmConnections("other", 1, { "q[0]" });
    EXPECT_EQ(context.armConnections("mux", 3), stored);
    EXPECT_EQ(context.armConnections("mux", 1), QStringList({ "q[0]" })) << "arms are kept by index alone";
    EXPECT_TRUE(context.armConnections("mux", 0).isEmpty());
    // A second call for the same arm replaces the list and does not add to it.
    context.setArmConnections("mux", 3, { "r[0]" });
    EXPECT_EQ(context.armConnections("mux", 3), QStringList({ "r[0]" }));

    context.setSignalConnections("s[0]", stored);
    // Stored under s[0] but read with other text: the location plays no part in the lookup.
    EXPECT_EQ(context.signalConnections("anything"), stored);
}

TEST(KvFixupRecord, MakersFillTheirDataKeys)
{
    // Copies the data into an ordered map, so the comparison fails on an extra key as well as on a
    // missing or wrong one.
    const auto keys
        = [](const KvFixupRecord &fixup) { return std::map<int, QString>(fixup.data.begin(), fixup.data.end()); };
    const KvFixupRecord enable = makeEnableBlockFixup("dev", "zedo[0]", "Zedo", "tvk52zedo", "Enable Zedo");
    EXPECT_EQ(enable.action, KvFixupRecord::ENABLE_BLOCK);
    EXPECT_EQ(keys(enable),
              (std::map<int, QString> { { 0, "dev" }, { 1, "zedo[0]" }, { 2, "Zedo" }, { 6, "tvk52zedo" } }));
    EXPECT_EQ(enable.description, QStringLiteral("Enable Zedo"));

    // Disabling carries no template, so key 6 must be absent. The description is built from the
    // last argument, which gives "Disable zedo" and not "Disable Zedo" from the display name.
    const KvFixupRecord disable = makeDisableBlockFixup("dev", "zedo[0]", "Zedo", "zedo");
    EXPECT_EQ(disable.action, KvFixupRecord::DISABLE_BLOCK);
    EXPECT_EQ(keys(disable), (std::map<int, QString> { { 0, "dev" }, { 1, "zedo[0]" }, { 2, "Zedo" } }));
    EXPECT_EQ(disable.description, QStringLiteral("Disable zedo"));

    const KvFixupRecord value
        = makeParameterValueFixup("dev", "zedo[0]", "Zedo", "SensorCount", "4", "Sensors", "Use 4 sensors");
    EXPECT_EQ(value.action, KvFixupRecord::PARAMETER_VALUE);
    EXPECT_EQ(keys(value),
              (std::map<int, QString> {
                  { 0, "dev" }, { 1, "zedo[0]" }, { 2, "Zedo" }, { 3, "SensorCount" }, { 4, "4" }, { 5, "Sensors" } }));
    EXPECT_EQ(value.description, QStringLiteral("Use 4 sensors"));
}

TEST(KvFixupRecord, NumbersMatchTheServiceRecords)
{
    // 3 has a matching service action, while 4 and -1 are out of range and fall back to
    // PARAMETER_VALUE instead of failing.
    const struct
    {
        int ours;
        int service;
    } actions[] = {
        { KvFixupRecord::ENABLE_BLOCK, ipc::KvFixupAction::ENABLE_BLOCK },
        { KvFixupRecord::DISABLE_BLOCK, ipc::KvFixupAction::DISABLE_BLOCK },
        { KvFixupRecord::PARAMETER_VALUE, ipc::KvFixupAction::PARAMETER_VALUE },
        { 3, ipc::KvFixupAction::REMOVE_HW_REFERENCE },
        { 4, ipc::KvFixupAction::PARAMETER_VALUE },
        { -1, ipc::KvFixupAction::PARAMETER_VALUE },
    };
    for (const auto &c : actions)
        EXPECT_EQ(KvFixupRecord::serviceAction(c.ours), c.service) << c.ours;

    // 10 and -1 lie outside the known keys and fall back to LOCATION, so a key that the mapping
    // does not know reaches the service as a location.
    const struct
    {
        int ours;
        int service;
    } keys[] = {
        { KvFixupRecord::DEVICE_ID, ipc::KvFixupDataKey::DEVICE_ID },
        { KvFixupRecord::LOCATION, ipc::KvFixupDataKey::LOCATION },
        { KvFixupRecord::LOCATION_DISPLAY_NAME, ipc::KvFixupDataKey::LOCATION_DISPLAY_NAME },
        { KvFixupRecord::PARAM_ID, ipc::KvFixupDataKey::PARAM_ID },
        { KvFixupRecord::PARAM_VALUE, ipc::KvFixupDataKey::PARAM_VALUE },
        { KvFixupRecord::PARAM_DISPLAY_NAME, ipc::KvFixupDataKey::PARAM_DISPLAY_NAME },
        { KvFixupRecord::TEMPLATE_ID, ipc::KvFixupDataKey::TEMPLATE_ID },
        { KvFixupRecord::KIT_ID, ipc::KvFixupDataKey::KIT_ID },
        { KvFixupRecord::PERFORM_MERGE, ipc::KvFixupDataKey::PERFORM_MERGE },
        { KvFixupRecord::HW_REFERENCE_TYPE, ipc::KvFixupDataKey::HW_REFERENCE_TYPE },
        { 10, ipc::KvFixupDataKey::LOCATION },
        { -1, ipc::KvFixupDataKey::LOCATION },
    };
    for (const auto &c : keys)
        EXPECT_EQ(KvFixupRecord::serviceDataKey(c.ours), c.service) << c.ours;
}

TEST(KvFixupRecord, GuidanceAndSeverityMatchTheServiceRecords)
{
    // The enums are unrelated types, so both sides are cast to int before they are compared.
    // Renumbering one side alone fails here.
    EXPECT_EQ(int(parameters::KvParamChoiceEntry::PREFERRED), int(ipc::KvChoiceGuidance::PREFERRED));
    EXPECT_EQ(int(parameters::KvParamChoiceEntry::VALID), int(ipc::KvChoiceGuidance::VALID));
    EXPECT_EQ(int(parameters::KvParamChoiceEntry::CONSTRAINED), int(ipc::KvChoiceGuidance::CONSTRAINED));
    EXPECT_EQ(int(devicedb::KvSignalTarget::PREFERRED), int(ipc::KvChoiceGuidance::PREFERRED));
    EXPECT_EQ(int(devicedb::KvSignalTarget::CONSTRAINED), int(ipc::KvChoiceGuidance::CONSTRAINED));
    EXPECT_EQ(int(validation::KvConstraintSeverity::ERROR), int(ipc::KvNoticeSeverity::ERROR));
    EXPECT_EQ(int(validation::KvConstraintSeverity::WARNING), int(ipc::KvNoticeSeverity::WARNING));
    EXPECT_EQ(int(validation::KvConstraintSeverity::INFO), int(ipc::KvNoticeSeverity::INFO));
}
