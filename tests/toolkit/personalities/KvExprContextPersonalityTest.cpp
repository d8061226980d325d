/*
 * Checks what an expression context built over one personality answers for bare names and for
 * function calls, with answers compared in the "KIND text" form of describeItem. The first two
 * tests share a fixture in which each parameter starts with a successful result, and run tables of
 * expressions against it. The context reads results through a lookup over a table the test still
 * owns, so a result changed after construction shows in the next answer. The last test builds its
 * own one-signal template and a fake design to pin down when a signal's choice values are read.
 */
#include "KvExprContextTestSupport.h"
#include "KvPersonalityFixture.h"
#include "toolkit/expressions/KvExprException.h"
#include "toolkit/personalities/KvExprContextPersonality.h"
#include "toolkit/personalities/KvParamTemplateSignal.h"

#include <gtest/gtest.h>

using namespace orvia::test;
using orvia::config_toolkit::config_hw::eval::KvExprContextPersonality;
using orvia::config_toolkit::fitter::fitlib::KvFitChipLocation;
using orvia::config_toolkit::personalities::KvParamEvaluationResultObj;
using orvia::config_toolkit::personalities::KvPersonality;
using orvia::config_toolkit::KvError;

namespace {

// The members depend on each other in declaration order: the personality takes a raw pointer to
// the template, and the context takes the personality and the lookup of the results. Reordering
// them would hand out pointers to members not yet constructed.
struct PersonalityFixture
{
    // The default location has two levels, which the function table relies on: "zedo" has number
    // 2, "sense" has number 5, and block levels run from 0 to 1.
    explicit PersonalityFixture(const char *location = "zedo[2].sense[5]")
        : personality(templateInfo.get(), KvFitChipLocation::fromString(QString::fromUtf8(location)))
    {
        // Runs after the context is already constructed, which works because the lookup sees the
        // live table. A parameter left without an entry would answer with the "Incorrect parameter
        // ordering" error instead of its value.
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
    // Replaces the success entry with a failure; its message must reappear behind "Parameter
    // evaluation failed."
    f.results.results[f.personality.param(QStringLiteral("tx[1]"))]
        = KvParamEvaluationResultObj(KvError(QStringLiteral("bad range")));
    // No entry at all is a different case from a failed one: it means the parameter was asked for
    // before its evaluation.
    f.results.results.remove(f.personality.param(QStringLiteral("hidden")));
    // The rows also fix the precedence. "Gain" is both a choice value and a parameter, and it
    // answers with its own text here, while getParamValue("Gain") in the next test gives the
    // parameter's value 3.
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
        // An ERROR answer is still a present item, so the last two rows pass this check too. It
        // has to be an ASSERT because the next line dereferences the item.
        ASSERT_TRUE(item);
        EXPECT_EQ(describeItem(*item), QString::fromUtf8(c.expected));
    }
    // Names are case sensitive, and an unknown one gives an empty optional, not an ERROR item.
    EXPECT_FALSE(f.context.lookupIdentifier(exprTypes(), QStringLiteral("gain")));
}

TEST(KvExprContextPersonality, Functions)
{
    PersonalityFixture f;
    // Failures in these rows come back as ERROR items. getBlockFromSignalValue names a block only
    // if all signals in the list share it: two signals of zedo[0] give "zedo[0]", while zedo[0]
    // with zedo[1] gives an empty text. hasConnection joins name and index into an id, so ("tx",
    // 2) looks for "tx[2]". The "t%2x" row guards the message formatting: with chained
    // QString::arg calls the inserted "%2" would itself be replaced, giving "t2x[2]".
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
        // Goes through the parser and evaluator, so quoted texts and negative numbers reach the
        // context as they would from a real expression.
        EXPECT_EQ(evaluated(f.context, c.expression), QString::fromUtf8(c.expected));
    }
    // A wrong argument count throws instead of giving an ERROR item. The context is called
    // directly here so that the exception reaches the check.
    EXPECT_THROW(f.context.callFunction(exprTypes(), QStringLiteral("getBlockType"), {}),
                 orvia::config_toolkit::expressions::KvExprException);
    // A function this context doesn't know is neither an error nor a throw, just an empty
    // optional.
    EXPECT_FALSE(f.context.callFunction(exprTypes(), QStringLiteral("getVersion"), {}));
}

TEST(KvExprContextPersonality, SignalChoiceValuesAreThoseOfWhenItWasMade)
{
    using orvia::config_toolkit::personalities::KvParamTemplateSignal;
    using orvia::config_toolkit::personalities::KvPersonalityTemplateInfo;
    KvPersonalityTemplateInfo::ParamTemplates params;
    // The id "sig[0]" and the text "ip" both come back in the recorded call "targets sig[0] ip",
    // which the checks below search for.
    params.push_back(std::make_unique<KvParamTemplateSignal>(
        QStringLiteral("sig[0]"), QStringLiteral("Out"), QString(), QString(), QStringLiteral("true"),
        QStringLiteral("false"), true, QStringLiteral("true"), QStringLiteral("ip"), QStringLiteral("false"), false,
        orvia::config_toolkit::validation::KvConstraintTemplateList()));
    const KvPersonalityTemplateInfo info(
        QStringLiteral("port"), QStringLiteral("Port"), QStringLiteral("Test/Port"),
        orvia::config_toolkit::KvVersion { 1, 0, -1, -1 }, QString(),
        std::unordered_map<QString, orvia::config_toolkit::KvVersion>(),
        orvia::config_toolkit::personalities::KvPersonalityDependencies(), std::unordered_map<QString, QString>(),
        std::move(params), std::vector<orvia::config_toolkit::personalities::KvPersonalityDrc>(),
        orvia::config_toolkit::personalities::KvPersonalityFirmware(), QFileInfo());
    // The personality is given only the address of info, so info is declared before it and
    // outlives it.
    KvPersonality personality(&info, KvFitChipLocation::fromString(QStringLiteral("blk[0]")));
    auto owned = std::make_unique<FakeDesignContext>();
    // Keeps a way to reach the fake after its ownership moves to the personality; the test goes on
    // changing its signals and reading its recorded calls.
    FakeDesignContext &design = *owned;
    design.addTarget(QStringLiteral("sig[0]"), QStringLiteral("p[0].pad[0]"), QStringLiteral("P0"));
    // Connections are keyed by the full location, "blk[0].sig[0]", whereas the target above is
    // added under the bare parameter id.
    design.signals_[QStringLiteral("blk[0].sig[0]")] = QStringList { QStringLiteral("q[0].pad[0]") };
    // Must come before the context is made, since the constructor already reads the connected
    // signals from the design.
    personality.setDesignContext(std::move(owned));
    // Stays empty: the names below answer as choice values, which need no evaluated result.
    KvResultTable results;
    KvExprContextPersonality context(personality.location(), &personality, [] { return QStringLiteral("Port"); },
                                     results.lookup());
    // The reachable ports are asked for when a name is first looked up, not when the context is made.
    EXPECT_FALSE(design.calls.contains(QStringLiteral("targets sig[0] ip")));

    // The connections change after the context was made: its choice values stay those of that moment.
    design.signals_[QStringLiteral("blk[0].sig[0]")] = QStringList { QStringLiteral("r[0].pad[0]") };
    const struct { const char *name; bool answers; } cases[] = {
        {"p[0].pad[0]", true},  // a reachable port
        {"q[0].pad[0]", true},  // connected when the context was made
        {"r[0].pad[0]", false}, // connected later
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = context.lookupIdentifier(exprTypes(), QString::fromUtf8(c.name));
        // Compares presence first, as the row for the later connection must find nothing and so
        // has no item to describe.
        ASSERT_EQ(bool(item), c.answers);
        if (item) {
            EXPECT_EQ(describeItem(*item), QStringLiteral("STRING %1").arg(QString::fromUtf8(c.name)));
        }
    }
    // Three lookups, one of them without a match, lead to a single request: the reachable ports
    // are kept after the first.
    EXPECT_EQ(design.calls.count(QStringLiteral("targets sig[0] ip")), 1);
}
