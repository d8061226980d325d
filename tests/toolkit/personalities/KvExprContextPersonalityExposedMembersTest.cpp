/*
 * Checks how personalities make parameter values available to expressions under exposed names,
 * first within one device and then across several. Each Device fixture stores a gain, registers
 * its exposed members with its own context when expose() is called, and answers from the stored
 * evaluation results. The global context is given these device contexts and searches them, either
 * by location or by a name that the design's records map to a device and a location. Members have
 * to be added before they can be read, and the parameters behind them need an evaluation result.
 */
#include "KvExprContextTestSupport.h"
#include "KvPersonalityFixture.h"
#include "toolkit/personalities/IKvGlobalDesignContext.h"
#include "toolkit/personalities/KvExprContextPersonalityExposedMembers.h"
#include "toolkit/personalities/KvExprContextPersonalityGloballyExposedMembers.h"

#include <gtest/gtest.h>

using namespace orvia::test;
using orvia::config_toolkit::KvError;
using orvia::config_toolkit::KvResultOrError;
using orvia::config_toolkit::config_hw::IKvGlobalDesignContext;
using orvia::config_toolkit::config_hw::KvPersonalityRecord;
using orvia::config_toolkit::config_hw::eval::KvExprContextPersonalityExposedMembers;
using orvia::config_toolkit::config_hw::eval::KvExprContextPersonalityGloballyExposedMembers;
using orvia::config_toolkit::fitter::fitlib::KvFitChipLocation;
using orvia::config_toolkit::personalities::KvParamEvaluationResultObj;
using orvia::config_toolkit::personalities::KvPersonality;

namespace {

// One device holding one personality of the test template at zedo[0], its gain evaluated to the given value.
struct Device
{
    // Passing false for evaluated leaves the result table empty although the gain is stored, which
    // is the state of a member that is read before its parameter has been evaluated.
    Device(const char *id, const char *gain, bool evaluated = true)
        : personality(templateInfo.get(), KvFitChipLocation::fromString(QStringLiteral("zedo[0]")))
    {
        personality.param(QStringLiteral("Gain"))->storeValue(QString::fromUtf8(gain));
        if (evaluated) {
            for (auto *param : personality.params())
                results.results.insert(param, KvParamEvaluationResultObj(KvError::success()));
        }
        // The set names the blocks the device has, and the callback lists the personalities placed
        // on it. That is how ioss[0] can exist without being used. The callback holds the address
        // of this Device, so the object must not be copied or moved.
        context = std::make_unique<KvExprContextPersonalityExposedMembers>(
            QString::fromUtf8(id), QSet<QString> { QStringLiteral("zedo[0]"), QStringLiteral("ioss[0]") },
            [this] { return std::vector<const KvPersonality *> { &personality }; });
    }

    // Kept apart from the constructor so that a test can look at the context before and after the
    // members are known.
    void expose() { context->addMembers(personality.locationId(), &personality, templateInfo->exposedMembers(), results.lookup()); }

    // The personality is built from the template info in the initializer list, so templateInfo has
    // to be declared before it. The context comes last and is destroyed first, as it refers to the
    // others.
    std::unique_ptr<orvia::config_toolkit::personalities::KvPersonalityTemplateInfo> templateInfo = zedoLikeTemplate();
    KvPersonality personality;
    KvResultTable results;
    std::unique_ptr<KvExprContextPersonalityExposedMembers> context;
};

} // namespace

TEST(KvExprContextPersonalityExposedMembers, DeviceFunctions)
{
    Device device("dev0", "7");
    // Block questions are answered without exposed members, while reading a member needs expose()
    // first. A signal name needs a location before its last part: "zedo[0].tx" becomes zedo_0_tx,
    // with the brackets and the dot turned into underscores. "zedo[1].tx" has the right form but
    // no personality at its location, and ".tx" and "tx" lack the location.
    const struct { const char *expression, *expected; } before[] = {
        {"isBlockUsed(\"zedo[0]\")", "BOOL true"}, // stored, although its chain is not built yet
        {"isBlockUsed(\"ioss[0]\")", "BOOL false"},
        {"hasBlock(\"ioss[0]\")", "BOOL true"},
        {"hasBlock(\"ioss[1]\")", "BOOL false"},
        {"hasExposedMember(\"zedo[0]\", \"gain\")", "BOOL false"},
        {"getExposedMember(\"zedo[0]\", \"gain\")",
         "ERROR Unable to evaluate getExposedMember(zedo[0], gain). Referenced element 'zedo[0]' does not appear to "
         "be enabled."},
        {"getDefineNameFromSignal(\"zedo[0].tx\")", "STRING zedo_0_tx"},
        {"getDefineNameFromSignal(\"zedo[1].tx\")", "ERROR No personality found for location 'zedo[1]'."},
        {"getDefineNameFromSignal(\".tx\")", "ERROR '.tx' is not in a format to process as a signal."},
        {"getDefineNameFromSignal(\"tx\")", "ERROR 'tx' is not in a format to process as a signal."},
    };
    for (const auto &c : before) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(evaluated(*device.context, c.expression), QString::fromUtf8(c.expected));
    }
    device.expose();
    // "dangling" is exposed but refers to a parameter that the personality does not have.
    // hasExposedMember answers false for it just as for the unknown "other", and the two messages
    // of getExposedMember tell the cases apart.
    const struct { const char *expression, *expected; } after[] = {
        {"hasExposedMember(\"zedo[0]\", \"gain\")", "BOOL true"},
        {"hasExposedMember(\"zedo[0]\", \"dangling\")", "BOOL false"},
        {"hasExposedMember(\"zedo[0]\", \"other\")", "BOOL false"},
        {"getExposedMember(\"zedo[0]\", \"gain\")", "STRING 7"},
        {"getExposedMember(\"zedo[0]\", \"other\")",
         "ERROR Unable to evaluate getExposedMember(zedo[0], other). Hardware element 'zedo[0]' does not have a member "
         "'other'."},
        {"getExposedMember(\"zedo[0]\", \"dangling\")",
         "ERROR Unable to evaluate getExposedMember(zedo[0], dangling). Hardware element 'zedo[0]' does not have a "
         "parameter 'NoSuchParam' referenced by 'dangling'."},
    };
    for (const auto &c : after) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(evaluated(*device.context, c.expression), QString::fromUtf8(c.expected));
    }
    // Removal goes by location and brings back the state before expose(): asking for the member
    // gives false again, not an error.
    device.context->removeMembers(QStringLiteral("zedo[0]"));
    EXPECT_EQ(evaluated(*device.context, "hasExposedMember(\"zedo[0]\", \"gain\")"), QStringLiteral("BOOL false"));
}

TEST(KvExprContextPersonalityExposedMembers, NotYetEvaluatedMemberReportsTheOrdering)
{
    // The member is known but its parameter has no result, so the call must report the wrong order
    // instead of handing out the stored 7.
    Device device("dev0", "7", false);
    device.expose();
    EXPECT_EQ(evaluated(*device.context, "getExposedMember(\"zedo[0]\", \"gain\")"),
              QStringLiteral("ERROR Unable to evaluate 'getExposedMember(zedo[0],gain)'. Internal error: Incorrect "
                             "parameter ordering."));
}

TEST(KvExprContextPersonalityGloballyExposedMembers, CountsDevicesThatExposeAMember)
{
    const QString tooMany
        = QStringLiteral("ERROR Unable to evaluate 'getExposedMember' call. Too many exposed members found.");
    // What counts is how many devices expose the member, not how many values there are: two
    // devices with gain 1 are as ambiguous as gains 1 and 2. hasExposedMember is true for exactly
    // one device, so true means that getExposedMember can give a value here.
    const struct { const char *name; const char *gainA, *gainB; bool exposeA, exposeB; QString get, has; } cases[] = {
        {"both, different values", "1", "2", true, true, tooMany, QStringLiteral("BOOL false")},
        {"both, equal values", "1", "1", true, true, tooMany, QStringLiteral("BOOL false")},
        {"only the second", "1", "2", false, true, QStringLiteral("STRING 2"), QStringLiteral("BOOL true")},
        {"only the first", "1", "2", true, false, QStringLiteral("STRING 1"), QStringLiteral("BOOL true")},
        {"neither", "1", "2", false, false,
         QStringLiteral("ERROR Unable to evaluate getExposedMember(zedo[0], gain). Referenced element 'zedo[0]' does "
                        "not appear to be enabled."),
         QStringLiteral("BOOL false")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both devices hold their personality at zedo[0], so the location alone does not tell them
        // apart.
        Device a("devA", c.gainA);
        Device b("devB", c.gainB);
        if (c.exposeA)
            a.expose();
        if (c.exposeB)
            b.expose();
        FakeDesign design;
        KvExprContextPersonalityGloballyExposedMembers global(&design);
        global.addDeviceContext(a.context.get());
        global.addDeviceContext(b.context.get());
        EXPECT_EQ(evaluated(global, "getExposedMember(\"zedo[0]\", \"gain\")"), c.get);
        EXPECT_EQ(evaluated(global, "hasExposedMember(\"zedo[0]\", \"gain\")"), c.has);
    }
}

TEST(KvExprContextPersonalityGloballyExposedMembers, ByIdentifierName)
{
    Device a("devA", "1");
    Device b("devB", "2");
    a.expose();
    b.expose();
    FakeDesign design;
    // Both records name the same location, so the device id decides. "Second" leads to devB and
    // its gain of 2, although devA exposes a gain at zedo[0] as well. "Elsewhere" leads to devC,
    // for which no context is added below.
    design.records = {
        { KvFitChipLocation::fromString(QStringLiteral("zedo[0]")), QStringLiteral("devB"), QString(),
          QStringLiteral("Second") },
        { KvFitChipLocation::fromString(QStringLiteral("zedo[0]")), QStringLiteral("devC"), QString(),
          QStringLiteral("Elsewhere") },
    };
    KvExprContextPersonalityGloballyExposedMembers global(&design);
    global.addDeviceContext(a.context.get());
    global.addDeviceContext(b.context.get());
    // A lookup by name can fail at different steps, each with its own message: "Nobody" has no
    // record, and "Elsewhere" has a record whose device is not among the added contexts. The has
    // form turns such a failure into false.
    const struct { const char *expression, *expected; } cases[] = {
        {"getExposedMemberFromIdentifierName(\"Second\", \"gain\")", "STRING 2"},
        {"hasExposedMemberFromIdentifierName(\"Second\", \"gain\")", "BOOL true"},
        {"hasExposedMemberFromIdentifierName(\"Second\", \"other\")", "BOOL false"},
        {"getExposedMemberFromIdentifierName(\"Elsewhere\", \"gain\")",
         "ERROR Unable to evaluate getExposedMemberFromIdentifierName(Elsewhere, gain). Cannot find device."},
        {"hasExposedMemberFromIdentifierName(\"Elsewhere\", \"gain\")", "BOOL false"},
        {"getExposedMemberFromIdentifierName(\"Nobody\", \"gain\")",
         "ERROR Unable to evaluate getExposedMemberFromIdentifierName(Nobody, gain). No personality with the name "
         "'Nobody' was found."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(evaluated(global, c.expression), QString::fromUtf8(c.expected));
    }
    // Exposed members are not plain identifiers, and isBlockUsed belongs to the context of a
    // single device, so the global context leaves both unanswered.
    EXPECT_FALSE(global.lookupIdentifier(exprTypes(), QStringLiteral("gain")));
    EXPECT_FALSE(global.callFunction(exprTypes(), QStringLiteral("isBlockUsed"), {}));
}
