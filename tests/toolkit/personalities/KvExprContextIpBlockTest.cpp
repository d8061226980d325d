/*
 * Checks the context that answers expressions from one hardware block instance: its parameters are
 * identifiers, getVersion() gives its version, and lookupExpression() reads a parameter with an
 * optional fallback. A chain of two such contexts shows that the earlier one wins.
 */
#include "KvExprContextTestSupport.h"
#include "toolkit/devicedb/KvHwIpBlocks.h"
#include "toolkit/expressions/KvExprContextChain.h"
#include "toolkit/personalities/KvExprContextIpBlock.h"

#include <gtest/gtest.h>

using namespace orvia::test;
using orvia::config_toolkit::config_hw::eval::KvExprContextIpBlock;
using orvia::config_toolkit::korpa_arch::KvHwIpParameter;

namespace {

KvHwIpParameter zedoInstance()
{
    KvHwIpParameter instance;
    instance.type = QStringLiteral("zedo");
    instance.version = 3;
    instance.parameters.insert(QStringLiteral("CHANNELS"), 4);
    // The value 0 is chosen on purpose: lookupExpression("HAS_DMA", 7) has to give 0, so a
    // parameter that is present but zero must not be taken for a missing one.
    instance.parameters.insert(QStringLiteral("HAS_DMA"), 0);
    return instance;
}

} // namespace

TEST(KvExprContextIpBlock, VersionParametersAndLookups)
{
    const KvHwIpParameter instance = zedoInstance();
    // The context gets the address of the instance, which is declared first and so outlives it.
    KvExprContextIpBlock context(&instance);
    const struct { const char *expression, *expected; } cases[] = {
        {"CHANNELS", "INT64 4"},
        {"getVersion()", "INT64 3"},
        {"getVersion(1)", "ERROR getVersion: Expected 0 arguments but got 1"},
        {"lookupExpression(\"HAS_DMA\")", "INT64 0"},
        {"lookupExpression(\"HAS_DMA\", 7)", "INT64 0"},
        {"lookupExpression(\"MISSING\", 2.5)", "FLOAT 2.5"},
        {"lookupExpression(\"MISSING\", \"x\")", "STRING x"},
        {"lookupExpression(\"MISSING\")", "ERROR lookupExpression: Parameter \"MISSING\" not found"},
        {"lookupExpression()", "ERROR lookupExpression: Expected 1 or 2 arguments but got 0"},
        {"lookupExpression(\"A\", 1, 2)", "ERROR lookupExpression: Expected 1 or 2 arguments but got 3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(evaluated(context, c.expression), QString::fromUtf8(c.expected));
    }
    // Names are case-sensitive, and an unknown name or function gives an empty result, not an
    // error.
    EXPECT_FALSE(context.lookupIdentifier(exprTypes(), QStringLiteral("channels")));
    EXPECT_FALSE(context.callFunction(exprTypes(), QStringLiteral("getDeviceAttr"), {}));
}

TEST(KvExprContextIpBlock, AnswersBeforeLaterContextsOfAChain)
{
    const KvHwIpParameter instance = zedoInstance();
    KvExprContextIpBlock block(&instance);
    KvHwIpParameter other = zedoInstance();
    // Both blocks know CHANNELS, with 4 and 9, so the result tells which one was asked first.
    other.parameters[QStringLiteral("CHANNELS")] = 9;
    KvExprContextIpBlock later(&other);
    orvia::config_toolkit::expressions::KvExprContextChain chain { &block, &later };
    EXPECT_EQ(evaluated(chain, "CHANNELS"), QStringLiteral("INT64 4"));
}
