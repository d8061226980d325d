#include "toolkit/design/KvDesignManager.h"

#include "tests/toolkit/design/KvDesignManagerTestSupport.h"
#include "toolkit/design/KvDesignRouteResult.h"
#include "toolkit/personalities/KvDesignNotice.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw;
using orvia::test::KvManagerLibrary;
using orvia::test::managerExampleDesign;

// While a device's context is being built its personalities are evaluated, and a block parameter searches the
// design's personalities: that search once failed on the devices not built yet, which left a personality with a
// half-built evaluation chain that the next validation followed into freed memory. Every example design must open,
// route and report its notices without any of that.
TEST(DesignBuildOrderTest, ExampleDesignsRouteAndReportWithoutFailingTheirOwnSearch)
{
    for (const char *example : { "touch.orvia", "two-devices.orvia", "triggers-dsi.orvia", "same-part-twice.orvia" }) {
        SCOPED_TRACE(example);
        KvManagerLibrary library;
        KvDesignManager manager(library.openCopy(managerExampleDesign(example)), &library.environment);
        // A personality that does not evaluate fails the routing, which the service turns into an error: that is
        // not what this test is about.
        for (const QString &id : manager.getDeviceIds()) {
            try {
                manager.getRoutes(id);
            } catch (const std::exception &) {
            }
        }
        for (const personalities::KvDesignNotice &notice : manager.getAllNotices())
            EXPECT_FALSE(notice.message.contains(QStringLiteral("unordered_map"))) << notice.message.toStdString();
    }
}

// The service lists templates by key and its clients place a template by the name they were given: every key
// offered at a location places that template there, as the bare id does.
TEST(DesignBuildOrderTest, TemplatesArePlacedByTheKeyTheListingGives)
{
    KvManagerLibrary library;
    KvDesignManager manager(library.openCopy(managerExampleDesign("touch.orvia")), &library.environment);
    const QString device = QStringLiteral("TVK52A-32QFN[0]");
    const QString location = QStringLiteral("zedo[0].zedo[0]");
    const auto offered = manager.getPersonalityTemplates(device, location);
    ASSERT_FALSE(offered.empty());
    QStringList names;
    for (const auto *info : offered)
        names << info->key() << info->id();
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const KvError placed = manager.setPersonality(device, location, QString(), name, {});
        ASSERT_TRUE(placed.isSuccess()) << placed.message().toStdString();
        const auto personality = manager.getPersonality(device, location, true);
        ASSERT_TRUE(personality.isSuccess() && personality.value());
        const auto *placedTemplate = personality.value()->templateData();
        EXPECT_TRUE(placedTemplate->key() == name || placedTemplate->id() == name);
    }
}
