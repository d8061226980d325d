/*
 * Checks getDeviceAttr(), which reads attributes of an opened device by name. One test uses the
 * example device, the other a minimal device written to a temporary folder, to tell an unknown
 * attribute from a known one without a value.
 */
#include "KvExprContextTestSupport.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/personalities/KvExprContextMpnCharacteristics.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia::test;
using orvia::config_toolkit::config_hw::eval::KvExprContextMpnCharacteristics;
using orvia::config_toolkit::devicedb::KvDcDevice;
using orvia::config_toolkit::devicedb::KvDeviceDbCache;

TEST(KvExprContextMpnCharacteristics, ReadsDeviceAttributesOfTheExampleDevice)
{
    KvDeviceDbCache cache;
    const auto device = openExampleDevice("TVK52A-32QFN", cache);
    ASSERT_TRUE(device);
    KvExprContextMpnCharacteristics context(device.get());

    // Values come back as text, even a number such as 48, and a list stays one string with
    // semicolons. Attribute names are case-sensitive.
    const struct { const char *expression, *expected; } cases[] = {
        {"getDeviceAttr(\"CPU_MAX_MHZ\")", "STRING 48"},
        {"getDeviceAttr(\"POWER_MODES\")", "STRING Active;Sleep;DeepSleep"},
        {"getDeviceAttr(\"cpu_max_mhz\")", "ERROR getDeviceAttr: Attribute not found: cpu_max_mhz"},
        {"getDeviceAttr()", "ERROR getDeviceAttr: Expected 1 argument but got 0"},
        {"getDeviceAttr(\"CPU_MAX_MHZ\", 1)", "ERROR getDeviceAttr: Expected 1 argument but got 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(evaluated(context, c.expression), QString::fromUtf8(c.expected));
    }
    // Attributes can be reached through the function alone; as plain identifiers they are not
    // defined.
    EXPECT_FALSE(context.lookupIdentifier(exprTypes(), QStringLiteral("CPU_MAX_MHZ")));
    EXPECT_FALSE(context.callFunction(exprTypes(), QStringLiteral("getVersion"), {}));
}

TEST(KvExprContextMpnCharacteristics, MissingDeviceParameterIsEmptyNotAnError)
{
    KvDeviceDbCache cache;
    QTemporaryDir dir;
    // A device whose parameters lack the speed: the attribute is known, its value empty.
    writeFile(dir.filePath(QStringLiteral("studio/view.xml")),
              "<Parameters><Param name=\"Package\" value=\"QFN\"/></Parameters>");
    writeFile(dir.filePath(QStringLiteral("base/view.xml")), "<baseview><vendor>Varnel</vendor></baseview>");
    auto opened = KvDcDevice::open(QDir(dir.path()), &cache);
    // Stops the test here with the reason for the failure, because the next line uses the opened
    // device.
    ASSERT_TRUE(opened.hasValue()) << opened.message().toStdString();
    KvExprContextMpnCharacteristics context(opened.value().get());
    // The text ends in a blank: the kind STRING is followed by an empty value. An unknown
    // attribute name would give an ERROR instead.
    EXPECT_EQ(evaluated(context, "getDeviceAttr(\"CPU_MAX_MHZ\")"), QStringLiteral("STRING "));
}
