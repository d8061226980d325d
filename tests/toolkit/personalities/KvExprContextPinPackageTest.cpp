/*
 * Checks getPadDisplayName, first against the pin package of an example device opened from disk
 * and then against a context without a package. The evaluator turns each expression text into a
 * call on the context, while the argument checks call the context directly to see the exception.
 */
#include "KvExprContextTestSupport.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvPinPackage.h"
#include "toolkit/expressions/KvExprException.h"
#include "toolkit/personalities/KvExprContextPinPackage.h"

#include <gtest/gtest.h>

using namespace orvia::test;
using orvia::config_toolkit::config_hw::eval::KvExprContextPinPackage;
using orvia::config_toolkit::devicedb::KvDcDevice;
using orvia::config_toolkit::devicedb::KvDeviceDbCache;

TEST(KvExprContextPinPackage, PadDisplayNamesOfTheExampleDevice)
{
    // Declared before the device, which is opened with its address, so that it is destroyed after
    // it.
    KvDeviceDbCache cache;
    const auto device = openExampleDevice("TVK52B-24QFN", cache);
    ASSERT_TRUE(device);
    const auto package = device->pinPackage();
    ASSERT_TRUE(package.hasValue()) << package.message().toStdString();
    KvExprContextPinPackage context(package.value());

    // Pads 6 and 7 of port 1 share the name P1[6], and the part in brackets tells them apart. A
    // number given as text is accepted, and (2, 5) gives an empty text, not an error.
    const struct { const char *expression, *expected; } cases[] = {
        {"getPadDisplayName(1, 6)", "STRING P1[6] (pad: P1[6])"},
        {"getPadDisplayName(1, 7)", "STRING P1[6] (pad: P1[7])"},
        {"getPadDisplayName(\"1\", 7)", "STRING P1[6] (pad: P1[7])"},
        {"getPadDisplayName(2, 5)", "STRING "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(evaluated(context, c.expression), QString::fromUtf8(c.expected));
    }
}

TEST(KvExprContextPinPackage, ArgumentChecksThrowAndNoPackageIsAnError)
{
    KvExprContextPinPackage context(nullptr);
    const auto one = KvExprItem(exprTypes().int64Type(), 1);
    const auto word = KvExprItem(exprTypes().stringType(), QStringLiteral("p"));
    EXPECT_THROW(context.callFunction(exprTypes(), QStringLiteral("getPadDisplayName"), { one }),
                 orvia::config_toolkit::expressions::KvExprException);
    // "p" can't be read as a number. Both bad calls throw even though the package is null, so the
    // argument checks take precedence over the missing package.
    EXPECT_THROW(context.callFunction(exprTypes(), QStringLiteral("getPadDisplayName"), { one, word }),
                 orvia::config_toolkit::expressions::KvExprException);
    EXPECT_EQ(evaluated(context, "getPadDisplayName(1, 1)"),
              QStringLiteral("ERROR getPadDisplayName: The device has no pin package"));
    EXPECT_FALSE(context.callFunction(exprTypes(), QStringLiteral("getVersion"), {}));
}
