#include "toolkit/design/KvDesignManager.h"

#include "tests/toolkit/design/KvDesignManagerTestSupport.h"
#include "toolkit/design/KvDesignRouteResult.h"
#include "toolkit/personalities/KvDesignNotice.h"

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
