#include "KvExprContextTestSupport.h"
#include "KvPersonalityFixture.h"
#include "toolkit/expressions/KvExprException.h"
#include "toolkit/personalities/KvExprContextPersonality.h"

#include <gtest/gtest.h>

using namespace orvia::test;
using orvia::config_toolkit::config_hw::eval::KvExprContextPersonality;
using orvia::config_toolkit::fitter::fitlib::KvFitChipLocation;
using orvia::config_toolkit::personalities::KvParamEvaluationResultObj;
using orvia::config_toolkit::personalities::KvPersonality;
using orvia::config_toolkit::KvError;

namespace {

struct PersonalityFixture
{
    explicit PersonalityFixture(const char *location = "zedo[2].sense[5]")
        : personality(templateInfo.get(), KvFitChipLocation::fromString(QString::fromUtf8(location)))
    {
        for (auto *param : personality.params())
            results.results.insert(param, KvParamEvaluationResultObj(KvError::success()));
    }

    std::unique_ptr<orvia::config_toolkit::personalities::KvPersonalityTemplateInfo> templateInfo = zedoLikeTemplate();
    KvPersonality personality;
    KvResultTable results;
    KvExprContextPersonality context { personality.location(), &personality, [] { return QStringLiteral("MyZedo"); },
                                       results.lookup() };
};

} // namespace

TEST(KvExprContextPersonality, IdentifiersInTheirOrder)
{
    PersonalityFixture f;
    f.results.results[f.personality.param(QStringLiteral("tx[1]"))]
        = KvParamEvaluationResultObj(KvError(QStringLiteral("bad range")));
    f.results.results.remove(f.personality.param(QStringLiteral("hidden")));
    const struct { const char *expression, *expected; } cases[] = {
        {"INST_NAME", "STRING MyZedo"},                   // before the choice value of the same text
        {"Gain", "STRING Gain"},                          // a choice value answers as its own text
        {"FAST", "STRING FAST"},
        {"H1", "STRING H1"},
        {"mode", "STRING FAST"},                          // a parameter's value
        {"tx[1]", "ERROR Parameter evaluation failed. bad range"},
        {"hidden", "ERROR Unable to evaluate 'Hidden'. Internal error: Incorrect parameter ordering."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        const auto item = f.context.lookupIdentifier(exprTypes(), QString::fromUtf8(c.expression));
        ASSERT_TRUE(item);
        EXPECT_EQ(describeItem(*item), QString::fromUtf8(c.expected));
    }
    EXPECT_FALSE(f.context.lookupIdentifier(exprTypes(), QStringLiteral("gain")));
}

TEST(KvExprContextPersonality, Functions)
{
    PersonalityFixture f;
    const struct { const char *expression, *expected; } cases[] = {
        {"getDisplayName(\"mode\")", "STRING Mode"},
        {"getDisplayName(\"nope\")", "ERROR Parameter with id 'nope' not found."},
        {"getParamValue(\"Gain\")", "STRING 3"},
        {"getParamValue(\"nope\")", "ERROR Parameter with id 'nope' not found."},
        {"getInstNumber(\"sense\")", "INT64 5"},
        {"getInstNumber(\"zedo\")", "INT64 2"},
        {"getInstNumber(\"port\")", "ERROR Resource hierarchy 'port' not found."},
        {"getBlockType(0)", "STRING zedo"},
        {"getBlockType(1)", "STRING sense"},
        {"getBlockType(2)", "ERROR Unable to get block at level 2. Only 2 levels exist"},
        {"getBlockType(-1)", "ERROR Unable to get block at level -1. Only 2 levels exist"},
        {"getMuxArmSignal(\"sense\", 1)", "STRING "},
        {"getMuxArmSignal(\"sense\", 2)", "ERROR Requested arm '2' is not valid for a mux with 2 arms."},
        {"getMuxArmSignal(\"Gain\", 0)", "ERROR Mux eval function called for non mux parameter"},
        {"getMuxArmSignal(\"nope\", 0)", "ERROR Unable to find mux parameter: nope"},
        {"getBlockFromSignal(\"tx[0]\")", "STRING zedo[0]"},
        {"getBlockFromSignal(\"nope\")", "ERROR Parameter with id 'nope' not found."},
        {"getBlockFromSignalValue(\"zedo[0].tx;zedo[0].rx\")", "STRING zedo[0]"},
        {"getBlockFromSignalValue(\"zedo[0].tx;zedo[1].rx\")", "STRING "},
        {"getBlockFromSignalValue(\"zedo[0].tx;zedo[1].rx;zedo[1].tx\")", "STRING "},
        {"getBlockFromSignalValue(\"tx;zedo[0].rx\")", "ERROR 'tx' is not in a format to process as a signal."},
        {"getBlockFromSignalValue(\"zedo[0].tx;rx;cx\")", "ERROR 'rx' is not in a format to process as a signal."},
        {"getBlockFromSignalValue(\".tx\")", "STRING "},
        {"getBlockFromSignalValue(\"\")", "STRING "},
        {"hasVisibleOption(\"mode\")", "BOOL true"},
        {"hasVisibleOption(\"hidden\")", "BOOL false"},
        {"hasVisibleOption(\"Gain\")", "ERROR Parameter Gain is not a choice based param."},
        {"hasVisibleOption(\"nope\")", "ERROR Unable to find choice based parameter: nope"},
        {"hasConnection(\"tx\", 0)", "BOOL true"},
        {"hasConnection(\"tx\", 1)", "BOOL false"},
        {"hasConnection(\"tx\", 2)", "ERROR Unable to find connection for tx[2]"},
        {"hasConnection(\"t%2x\", 2)", "ERROR Unable to find connection for t%2x[2]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(evaluated(f.context, c.expression), QString::fromUtf8(c.expected));
    }
    EXPECT_THROW(f.context.callFunction(exprTypes(), QStringLiteral("getBlockType"), {}),
                 orvia::config_toolkit::expressions::KvExprException);
    EXPECT_FALSE(f.context.callFunction(exprTypes(), QStringLiteral("getVersion"), {}));
}
