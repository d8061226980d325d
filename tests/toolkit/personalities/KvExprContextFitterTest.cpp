/*
 * Checks getInstFromLocation, which finds a named segment in a chip location and returns the
 * number in its brackets. A name that is not in the location gives an ERROR item, while a location
 * that cannot be parsed throws out of the context and is turned into an ERROR by the evaluator.
 */
#include "KvExprContextTestSupport.h"
#include "toolkit/devicedb/KvFitChipLocationParseException.h"
#include "toolkit/personalities/KvExprContextFitter.h"

#include <gtest/gtest.h>

using namespace orvia::test;
using orvia::config_toolkit::config_hw::eval::KvExprContextFitter;

TEST(KvExprContextFitter, InstanceOfANamedSegment)
{
    KvExprContextFitter context;
    // When a name occurs twice the first segment from the left counts: "zedo[3].zedo[5]" gives 3.
    const struct { const char *expression, *expected; } cases[] = {
        {"getInstFromLocation(\"zedo[3].sense[7]\", \"sense\")", "INT64 7"},
        {"getInstFromLocation(\"zedo[3].sense[7]\", \"zedo\")", "INT64 3"},
        {"getInstFromLocation(\"zedo[3].zedo[5]\", \"zedo\")", "INT64 3"},
        {"getInstFromLocation(\"zedo[3].sense[7]\", \"port\")",
         "ERROR getInstFromLocation: Cannot find hierarchy 'port' in 'zedo[3].sense[7]'"},
        {"getInstFromLocation(\"zedo[3]\")", "ERROR getInstFromLocation: Expected 2 arguments but got 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(evaluated(context, c.expression), QString::fromUtf8(c.expected));
    }
}

TEST(KvExprContextFitter, UnparsableLocationThrowsFromTheContextAndFailsTheStep)
{
    KvExprContextFitter context;
    // The items are built by hand so that the context can be called without the evaluator, which
    // would catch the exception the test wants to see.
    const std::vector<KvExprItem> arguments {
        KvExprItem(exprTypes().stringType(), QStringLiteral("zedo[")),
        KvExprItem(exprTypes().stringType(), QStringLiteral("zedo")),
    };
    EXPECT_THROW(context.callFunction(exprTypes(), QStringLiteral("getInstFromLocation"), arguments),
                 orvia::config_toolkit::fitter::fitlib::KvFitChipLocationParseException);
    // The evaluator turns the exception into an ERROR item of the step.
    EXPECT_TRUE(evaluated(context, "getInstFromLocation(\"zedo[\", \"zedo\")").startsWith(QStringLiteral("ERROR ")));
}
