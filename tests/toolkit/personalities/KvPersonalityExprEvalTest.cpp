/*
 * Checks how KvPersonalityExprEval evaluates the personalities of a device: in which order, which
 * notices and fix-ups come out, what is cached and what empties the caches, and how exposed
 * members are looked up. Most tests use EvaluatorFixture, which places personalities with a single
 * parameter whose default value decides whether evaluation succeeds, suggests fixes or throws.
 * Notices then serve as the trace of what was evaluated and when. The final test replaces the
 * made-up templates with the example library's and follows a personality from its stored values to
 * evaluated parameters, including one computed by an external tool.
 */
#include "KvExprContextTestSupport.h"
#include "KvPersonalityFixture.h"
#include "tests/toolkit/personalities/KvContentTestSupport.h"
#include "toolkit/personalities/IKvGlobalDesignContext.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/devicedb/KvHwIpBlocks.h"
#include "toolkit/devicedb/KvHwKorpaWexelDieView.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/devicedb/KvXmlSchemaRegistry.h"
#include "toolkit/personalities/KvExplicitLocationPathUtils.h"
#include "toolkit/personalities/KvExprContextPersonalityGloballyExposedMembers.h"
#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamCustom.h"
#include "toolkit/personalities/KvParamString.h"
#include "toolkit/personalities/KvPersonalityExprEval.h"
#include "toolkit/personalities/KvPersonalityTemplateManager.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace orvia::test;
using orvia::config_toolkit::KvError;
using orvia::config_toolkit::KvResultOrError;
using orvia::config_toolkit::config_hw::IKvGlobalDesignContext;
using orvia::config_toolkit::config_hw::KvPersonalityRecord;
using orvia::config_toolkit::config_hw::eval::KvExprContextPersonalityGloballyExposedMembers;
using orvia::config_toolkit::devicedb::KvDcDevice;
using orvia::config_toolkit::devicedb::KvDeviceDbCache;
using orvia::config_toolkit::devicedb::KvLocationNode;
using orvia::config_toolkit::fitter::fitlib::KvFitChipLocation;
using orvia::config_toolkit::parameters::KvParamIssue;
using orvia::config_toolkit::personalities::KvDesignNotice;
using orvia::config_toolkit::personalities::KvPersonality;
using orvia::config_toolkit::personalities::KvPersonalityExprEval;
using orvia::config_toolkit::personalities::KvPersonalityTemplateInfo;
using orvia::config_toolkit::KvBackendEnvironment;
using orvia::config_toolkit::KvVersion;
using orvia::config_toolkit::content::KvExplicitLocationPathUtils;
using orvia::config_toolkit::content::KvPersonalityTemplateManager;
using orvia::config_toolkit::korpa_arch::KvHwIpBlocks;
using orvia::config_toolkit::korpa_arch::KvHwIpParameter;
using orvia::config_toolkit::korpa_arch::KvHwKorpaWexelDieView;
using orvia::config_toolkit::parameters::KvParamCustom;
using orvia::config_toolkit::personalities::KvStoredParamValues;
using orvia::config_toolkit::personalities::KvTemplateUpgradeMap;

namespace {

// A string parameter whose value decides what validation finds: "ask" suggests two values, "throw" throws.
class SuggestingParam : public orvia::config_toolkit::parameters::KvParamString
{
public:
    using KvParamString::KvParamString;
    // Any value other than "ask" and "throw", such as "fine", passes without an issue.
    std::vector<KvParamIssue> validate() const override
    {
        if (value() == QLatin1String("throw"))
            throw std::runtime_error("validation broke");
        if (value() != QLatin1String("ask"))
            return {};
        // Each suggestion pairs the value to store with the text shown for it, so "1" and "One"
        // later become a fix-up that sets 1 and is described as setting 'One'.
        return { KvParamIssue { -1, QStringLiteral("Pick a gain"), QStringLiteral("Gain"),
                                { { QStringLiteral("1"), QStringLiteral("One") },
                                  { QStringLiteral("2"), QStringLiteral("Two") } } } };
    }
};

// Exists so that personalities made from it get a SuggestingParam: createParam() is the hook
// through which a template decides the type of its parameter.
class SuggestingTemplate : public orvia::config_toolkit::personalities::KvParamTemplateString
{
public:
    // The default may be plain text or an expression in backticks. "`${undefinedName}`" names
    // nothing that exists, so evaluating it fails.
    explicit SuggestingTemplate(const char *defaultValue)
        : KvParamTemplateString(QStringLiteral("Gain"), QStringLiteral("Gain"), QStringLiteral("G"), QString(),
                                QString::fromUtf8(defaultValue), QStringLiteral("true"), QStringLiteral("true"),
                                QStringLiteral("false"))
    {
    }
    std::unique_ptr<orvia::config_toolkit::parameters::KvParam> createParam() const override
    {
        return std::make_unique<SuggestingParam>(*this);
    }
};

// One parameter "Gain" of the given default, exposed as "gain".
std::unique_ptr<KvPersonalityTemplateInfo> oneParamTemplate(const char *defaultValue)
{
    KvPersonalityTemplateInfo::ParamTemplates params;
    params.push_back(std::make_unique<SuggestingTemplate>(defaultValue));
    return std::make_unique<KvPersonalityTemplateInfo>(
        QStringLiteral("one"), QStringLiteral("One"), QStringLiteral("Test/One"),
        orvia::config_toolkit::KvVersion { 1, 0, -1, -1 }, QString(),
        std::unordered_map<QString, orvia::config_toolkit::KvVersion>(),
        orvia::config_toolkit::personalities::KvPersonalityDependencies(),
        std::unordered_map<QString, QString> { { QStringLiteral("gain"), QStringLiteral("Gain") } }, std::move(params),
        std::vector<orvia::config_toolkit::personalities::KvPersonalityDrc>(),
        orvia::config_toolkit::personalities::KvPersonalityFirmware(), QFileInfo());
}

// Creates the nodes along a path that are still missing and returns the last one. Existing nodes
// are reused: "peri[0].div[0]" followed by "peri[0].div[1]" yields one peri[0] with two children.
// Without that, a dependency set on one peri[0] would not cover the other divider.
KvLocationNode *addPath(KvLocationNode &root, const QString &text)
{
    const KvFitChipLocation location = KvFitChipLocation::fromString(text);
    KvLocationNode *node = &root;
    for (std::size_t i = 0; i < location.names.size(); ++i) {
        KvLocationNode *next = nullptr;
        for (const auto &child : node->children) {
            // Name and index both have to match, as siblings such as div[0] and div[1] differ in
            // the index alone.
            if (child->name == location.names[i] && child->index == location.indices[i])
                next = child.get();
        }
        node = next ? next : node->addChild(location.names[i], location.indices[i], location.names[i]);
    }
    return node;
}

// The example device with a hand-built location tree and personalities whose default decides their findings.
struct EvaluatorFixture
{
    EvaluatorFixture()
    {
        device = openExampleDevice("TVK52A-32QFN", cache);
        // srss[1] is left out on purpose for the tests that place a personality where the tree has
        // no node.
        for (const char *text : { "tcpwm[0].cnt[0]", "zedo[0].zedo[0]", "ioss[0].port[0].pin[1]", "srss[0]",
                                  "peri[0].div[0]", "peri[0].div[1]", "udb[0]" })
            addPath(root, QString::fromUtf8(text));
    }

    // Each personality gets its own template, since the default value is part of the template.
    // Both are held by unique_ptr, so the returned pointer stays valid when later calls make the
    // vectors grow.
    KvPersonality *place(const char *location, const char *defaultValue)
    {
        templates.push_back(oneParamTemplate(defaultValue));
        personalities.push_back(std::make_unique<KvPersonality>(
            templates.back().get(), KvFitChipLocation::fromString(QString::fromUtf8(location))));
        return personalities.back().get();
    }

    // Builds the evaluator on first use. Whatever it takes at construction, `global` above all,
    // has to be set before that; a later change would go unnoticed.
    KvPersonalityExprEval &evaluator()
    {
        if (!eval) {
            eval = std::make_unique<KvPersonalityExprEval>(
                &root, device.get(), QStringLiteral("dev0"), QStringLiteral("M1"), nullptr,
                KvPersonalityExprEval::IpBlockTable(), QFileInfo(), [this] {
                    // Collected anew on each call, in the order of placing, so personalities
                    // placed after the evaluator was built can still reach it once it asks again.
                    std::vector<const KvPersonality *> stored;
                    for (const auto &personality : personalities)
                        stored.push_back(personality.get());
                    return stored;
                },
                global);
        }
        return *eval;
    }

    // Destruction runs from the bottom up: the evaluator goes before the personalities it refers
    // to, and these before their templates.
    KvDeviceDbCache cache;
    std::unique_ptr<KvDcDevice> device;
    KvLocationNode root;
    std::vector<std::unique_ptr<KvPersonalityTemplateInfo>> templates;
    std::vector<std::unique_ptr<KvPersonality>> personalities;
    // Not owned. Left null, the evaluator works without design-wide exposed members.
    KvExprContextPersonalityGloballyExposedMembers *global = nullptr;
    std::unique_ptr<KvPersonalityExprEval> eval;
};

// The owner path lists device, location, template and parameter, so entry 1 is the location.
// value() gives an empty string for a shorter path instead of failing.
QStringList locationsOf(const QList<KvDesignNotice> &notices)
{
    QStringList locations;
    for (const KvDesignNotice &notice : notices)
        locations << notice.ownerPath.value(1);
    return locations;
}

} // namespace

TEST(KvPersonalityExprEval, EvaluatesByProfileThenDependencyDepthThenLevel)
{
    // Eight personalities are placed but six are expected: srss[1] has no node in the tree, and
    // udb[0] yields no notice although it has one. The two dividers show the tie rule, as div[1]
    // is placed before div[0] and comes out first.
    const struct { const char *name; bool srssDependsOnPeri; QStringList expected; } cases[] = {
        {"no dependencies: profile priority (equal ones in view order), then level, ties in stored order", false,
         { QStringLiteral("ioss[0].port[0].pin[1]"), QStringLiteral("srss[0]"), QStringLiteral("peri[0].div[1]"),
           QStringLiteral("peri[0].div[0]"), QStringLiteral("zedo[0].zedo[0]"), QStringLiteral("tcpwm[0].cnt[0]") }},
        {"a dependent block comes after what it depends on", true,
         { QStringLiteral("ioss[0].port[0].pin[1]"), QStringLiteral("peri[0].div[1]"), QStringLiteral("peri[0].div[0]"),
           QStringLiteral("srss[0]"), QStringLiteral("zedo[0].zedo[0]"), QStringLiteral("tcpwm[0].cnt[0]") }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per case, so that neither the dependency nor cached results carry over.
        EvaluatorFixture f;
        // Every personality fails its one step, so the notices tell the order of evaluation.
        for (const char *location : { "tcpwm[0].cnt[0]", "zedo[0].zedo[0]", "srss[0]", "peri[0].div[1]",
                                      "ioss[0].port[0].pin[1]", "peri[0].div[0]", "udb[0]", "srss[1]" })
            f.place(location, "`${undefinedName}`");
        if (c.srssDependsOnPeri) {
            KvLocationNode *srss = KvLocationNode::find(f.root, KvFitChipLocation::fromString(QStringLiteral("srss[0]")));
            KvLocationNode *div0 = KvLocationNode::find(f.root, KvFitChipLocation::fromString(QStringLiteral("peri[0].div[0]")));
            // The key depends on the nodes listed. Only div[0] is named, yet in the expected order
            // div[1] moves ahead of srss[0] as well, so the dependency counts for the whole peri
            // block.
            f.root.forwardDependencies[srss] = { div0 };
        }
        EXPECT_EQ(locationsOf(f.evaluator().evaluateAll()), c.expected);
    }
}

// Two nodes that depend on each other have no valid order. What counts is that evaluation ends and
// that both personalities still produce their notice; the order is left unchecked.
TEST(KvPersonalityExprEval, DependencyCycleTerminates)
{
    EvaluatorFixture f;
    f.place("srss[0]", "`${undefinedName}`");
    f.place("peri[0].div[0]", "`${undefinedName}`");
    KvLocationNode *srss = KvLocationNode::find(f.root, KvFitChipLocation::fromString(QStringLiteral("srss[0]")));
    KvLocationNode *div0 = KvLocationNode::find(f.root, KvFitChipLocation::fromString(QStringLiteral("peri[0].div[0]")));
    f.root.forwardDependencies[srss] = { div0 };
    f.root.forwardDependencies[div0] = { srss };
    EXPECT_EQ(f.evaluator().evaluateAll().size(), 2);
}

TEST(KvPersonalityExprEval, NoticesAndFixups)
{
    // Four personalities, one per outcome: a failing expression, a suggestion, an exception and a
    // clean pass. The last gives no notice, hence three in total, and they come in evaluation
    // order (srss, peri, zedo) rather than in the order of placing.
    EvaluatorFixture f;
    f.place("zedo[0].zedo[0]", "`${undefinedName}`");
    f.place("srss[0]", "ask");
    f.place("peri[0].div[0]", "throw");
    f.place("tcpwm[0].cnt[0]", "fine");
    const QList<KvDesignNotice> notices = f.evaluator().evaluateAll();
    ASSERT_EQ(notices.size(), 3);

    const KvDesignNotice &asked = notices[0];
    EXPECT_EQ(asked.ownerPath, (QStringList { QStringLiteral("dev0"), QStringLiteral("srss[0]"), QStringLiteral("one"),
                                              QStringLiteral("Gain") }));
    // The display text uses the device's name "M1", whereas the owner path above carries its id
    // "dev0".
    EXPECT_EQ(asked.ownerPathDisplay, QStringLiteral("M1: srss[0] [Gain]"));
    EXPECT_EQ(asked.message, QStringLiteral("Pick a gain"));
    EXPECT_EQ(asked.severity, 0);
    EXPECT_TRUE(asked.isRootCause);
    ASSERT_EQ(asked.fixups.size(), 2);
    const struct { const char *value, *description; } fixups[] = {
        {"1", "Set parameter value to 'One'"},
        {"2", "Set parameter value to 'Two'"},
    };
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(asked.fixups[i].description, QString::fromUtf8(fixups[i].description));
        // The fix-up's data has the device at 0 and the parameter at 3, as in the owner path, and
        // adds the new value at 4. Code that applies a fix-up depends on these positions.
        EXPECT_EQ(asked.fixups[i].data.at(4), QString::fromUtf8(fixups[i].value));
        EXPECT_EQ(asked.fixups[i].data.at(0), QStringLiteral("dev0"));
        EXPECT_EQ(asked.fixups[i].data.at(3), QStringLiteral("Gain"));
    }

    // A validation that throws stays a notice of its personality.
    EXPECT_EQ(notices[1].ownerPath.value(1), QStringLiteral("peri[0].div[0]"));
    EXPECT_EQ(notices[1].message, QStringLiteral("Unable to evaluate the personality: validation broke"));

    // A failed step: one notice without fix-ups, and the parameter's result says why.
    EXPECT_EQ(notices[2].ownerPath.value(1), QStringLiteral("zedo[0].zedo[0]"));
    EXPECT_TRUE(notices[2].fixups.isEmpty());
    // The first 38 characters end within the word after "failed.", so the test pins the prefix and
    // not the full wording of the cause. The indices into `personalities` follow the order of
    // placing: 0 is the zedo, 3 the tcpwm.
    EXPECT_EQ(evaluated(*f.evaluator().contextChain(f.personalities[0].get(), true), "Gain").left(38),
              QStringLiteral("ERROR Parameter evaluation failed. Und"));
    EXPECT_EQ(evaluated(*f.evaluator().contextChain(f.personalities[3].get(), true), "Gain"),
              QStringLiteral("STRING fine"));
}

// evaluationCount() grows by one per personality evaluated, which makes cache hits visible. Here
// it runs 2, still 2 on the repeat, 4 after markDirty() and 5 after a single invalidation.
TEST(KvPersonalityExprEval, CachesAndWhatEmptiesThem)
{
    EvaluatorFixture f;
    KvPersonality *zedo = f.place("zedo[0].zedo[0]", "`${undefinedName}`");
    f.place("srss[0]", "fine");
    KvPersonalityExprEval &eval = f.evaluator();
    const auto first = eval.evaluateAll();
    EXPECT_EQ(eval.evaluationCount(), 2);
    // The cached run has to return the same notices, not merely skip the work.
    EXPECT_EQ(locationsOf(eval.evaluateAll()), locationsOf(first));
    EXPECT_EQ(eval.evaluationCount(), 2);

    // Taken before markDirty() so that the addresses can be compared afterwards.
    auto *chain = eval.contextChain(zedo, true);
    eval.markDirty();
    eval.evaluateAll();
    EXPECT_EQ(eval.evaluationCount(), 4);
    EXPECT_EQ(eval.contextChain(zedo, true), chain); // chains survive markDirty
    EXPECT_EQ(eval.chainedPersonalities().size(), 2);

    eval.invalidatePersonality(zedo);
    // Invalidation, unlike markDirty(), also drops the personality's context chain, leaving only
    // that of srss[0].
    EXPECT_EQ(eval.chainedPersonalities().size(), 1);
    eval.evaluateAll();
    EXPECT_EQ(eval.evaluationCount(), 5); // only the invalidated one again

    // A personality placed later is evaluated once the design says it changed.
    f.place("tcpwm[0].cnt[0]", "`${undefinedName}`");
    // Still the single notice of the zedo: srss[0] is fine, and the cached run does not ask for
    // stored personalities again, so the new tcpwm is missed until markDirty().
    EXPECT_EQ(eval.evaluateAll().size(), 1);
    eval.markDirty();
    EXPECT_EQ(eval.evaluateAll().size(), 2);
}

TEST(KvPersonalityExprEval, PersonalityByIdUsesAnIndexEmptiedByMarkDirty)
{
    EvaluatorFixture f;
    KvPersonality *srss = f.place("srss[0]", "fine");
    KvPersonalityExprEval &eval = f.evaluator();
    EXPECT_EQ(eval.personalityById(QStringLiteral("srss[0]")), srss);
    EXPECT_EQ(eval.personalityById(QStringLiteral("srss[1]")), nullptr);
    KvPersonality *later = f.place("srss[1]", "fine");
    // The index was built by the first lookup, and a miss does not rebuild it, so callers who add
    // a personality must call markDirty() before looking it up. Once that is done srss[1] is found
    // even without a node in the tree, as the index comes from the stored personalities.
    EXPECT_EQ(eval.personalityById(QStringLiteral("srss[1]")), nullptr);
    eval.markDirty();
    EXPECT_EQ(eval.personalityById(QStringLiteral("srss[1]")), later);
}

TEST(KvPersonalityExprEval, SignalsInTheirOrder)
{
    // The dirty signal is sent in both cases and comes last, so a listener that reacts to it has
    // already heard which personality changed.
    const struct { bool invalidate; QStringList expected; } cases[] = {
        {false, { QStringLiteral("markedDirty") }},
        {true, { QStringLiteral("personalityChanged"), QStringLiteral("markedDirty") }},
    };
    for (const auto &c : cases) {
        EvaluatorFixture f;
        KvPersonality *srss = f.place("srss[0]", "fine");
        KvPersonalityExprEval &eval = f.evaluator();
        QStringList heard;
        // Connected without a receiver object, the lambdas run directly during the emit, so
        // `heard` is complete as soon as notifyPersonalityChanged() returns.
        QObject::connect(&eval, &KvPersonalityExprEval::markedDirty, [&] { heard << QStringLiteral("markedDirty"); });
        QObject::connect(&eval, &KvPersonalityExprEval::personalityChanged, [&](const KvPersonality *p) {
            EXPECT_EQ(p, srss);
            heard << QStringLiteral("personalityChanged");
        });
        eval.notifyPersonalityChanged(srss, c.invalidate);
        EXPECT_EQ(heard, c.expected);
    }
}

TEST(KvPersonalityExprEval, GlobalChainAnswersExposedMembersFirst)
{
    FakeDesign design;
    // Declared before the two fixtures, so it outlives the evaluators that hold a pointer to it.
    KvExprContextPersonalityGloballyExposedMembers global(&design);
    // Two devices expose the same member: the design-wide answer is an error, the device's own a value.
    EvaluatorFixture a;
    EvaluatorFixture b;
    // Has to happen before the first evaluator() call, which is when the pointer is handed over.
    a.global = &global;
    b.global = &global;
    KvPersonality *pa = a.place("srss[0]", "fine");
    KvPersonality *pb = b.place("srss[0]", "fine");
    a.evaluator().evaluateAll();
    b.evaluator().evaluateAll();
    const char *call = "getExposedMember(\"srss[0]\", \"gain\")";
    // With true the chain answers from the device's own personalities, so the equal member on the
    // other device does not matter. With false the question goes to the whole design, where two
    // matches are an error and not a silent pick.
    EXPECT_EQ(evaluated(*a.evaluator().contextChain(pa, true), call), QStringLiteral("STRING fine"));
    EXPECT_EQ(evaluated(*a.evaluator().contextChain(pa, false), call),
              QStringLiteral("ERROR Unable to evaluate 'getExposedMember' call. Too many exposed members found."));
    // Destroying the second evaluator withdraws its exposed members, so the call that failed a
    // moment ago now finds exactly one and returns its value.
    b.eval.reset();
    EXPECT_EQ(evaluated(*a.evaluator().contextChain(pa, false), call), QStringLiteral("STRING fine"));
    (void)pb;
}

// The example library's Zedo template, read and placed as a stored design does it, evaluated on the example part: the
// channel count from the part's own IP block, the scan period from the library's tool, the visibility that follows
// the sensor count, and the design file for the tuner; its rule checks are the validator's, not notices here.
TEST(KvPersonalityExprEval, ExampleZedoEvaluatesEndToEnd)
{
    KvExplicitLocationPathUtils paths { QDir(exampleLibraryRoot()) };
    KvPersonalityTemplateManager manager { KvTemplateUpgradeMap() };
    orvia::config_toolkit::xml_utils::KvXmlSchemaRegistry registry { KvVersion(1, 0) };
    // Holds plain pointers to the three objects above and is declared after them, so it is
    // destroyed before they are. The pointers must be set before the templates are loaded, since
    // loading receives the environment.
    KvBackendEnvironment environment;
    environment.pathUtils = &paths;
    environment.templateManager = &manager;
    environment.schemaRegistry = &registry;
    loadPersonalityTemplates(manager, paths, environment);
    // Templates are registered under id and version joined by a hyphen, while createPersonality()
    // below takes the two separately.
    ASSERT_TRUE(manager.hasTemplate(QStringLiteral("tvk52zedo-1.0")));

    EvaluatorFixture f;
    // Goes through two files: the die view is read first, the lambda picks the IP block file it
    // names, and that file is then read into the block table.
    const auto ipBlocks = f.device->loadViaWexelDieView<KvHwIpBlocks>(
        f.device->wexelViewPath, false, [](const KvHwKorpaWexelDieView &view) { return view.ipBlocksFile; },
        orvia::config_toolkit::korpa_arch::readHwKorpaWexelDieView,
        orvia::config_toolkit::korpa_arch::readHwIpBlocks, nullptr);
    ASSERT_TRUE(ipBlocks.isSuccess()) << ipBlocks.message().toStdString();
    // A reference into the loaded table, whose address is also handed to the evaluators, so
    // `ipBlocks` has to stay in scope to the end of the test.
    const KvHwIpParameter &block = ipBlocks.value()->blocks.at(QStringLiteral("zedo")).at(0);
    const KvFitChipLocation location(QStringLiteral("zedo[0].zedo[0]"));
    // Nothing here creates the file; only its path matters, as it should turn up among the tuner's
    // arguments.
    const QFileInfo designFile(QDir::temp().filePath(QStringLiteral("board.orvia")));
    // Makes an evaluator that knows just the given personality, which it captures by reference and
    // which must therefore outlive it. The block table is keyed by location text, so the entry
    // applies to the zedo placed at that same location.
    const auto evaluatorOf = [&](const KvPersonality &zedo) {
        return std::make_unique<KvPersonalityExprEval>(
            &f.root, f.device.get(), QStringLiteral("dev0"), f.device->name, &environment,
            KvPersonalityExprEval::IpBlockTable { { location.text, &block } }, designFile,
            [&zedo] { return std::vector<const KvPersonality *> { &zedo }; }, nullptr);
    };

    // The expected scan periods fit sensors × 1,000,000,000 / clock, cut to a whole number: 8
    // sensors at 24000000 give 333, and 32 at 1000000 give 32000. A count of n makes SensorName0
    // to SensorName(n-1) visible, so 4 shows SensorName3 and hides SensorName4. Null skips a
    // check: with 32 sensors no hidden name is tested, and without stored values there is no
    // visible one.
    const struct
    {
        KvStoredParamValues stored;
        const char *scanPeriod;
        const char *lastVisibleName, *firstHiddenName;
    } cases[] = {
        { { { "SensorCount", "4" } }, "83", "SensorName3", "SensorName4" },
        { { { "SensorCount", "8" }, { "periClkFreq", "24000000" } }, "333", "SensorName7", "SensorName8" },
        { { { "SensorCount", "32" }, { "periClkFreq", "1000000" } }, "32000", "SensorName31", nullptr },
        { {}, "0", nullptr, "SensorName0" },
    };
    // Must be set before evaluating, because the scan period comes from running the library's
    // tool.
    environment.toolProgramsAllowed = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scanPeriod);
        const auto made = manager.createPersonality(QStringLiteral("tvk52zedo"), KvVersion(1, 0), c.stored, location,
                                                    QString());
        ASSERT_TRUE(made.isSuccess()) << made.message().toStdString();
        // Refers to the personality held by `made`, so it is valid only within this round of the
        // loop.
        KvPersonality &zedo = *made.value();
        // The evaluator is a temporary and is gone after this statement. The checks below still
        // work because evaluation leaves its results in the personality's parameters.
        const QList<KvDesignNotice> notices = evaluatorOf(zedo)->evaluateAll();
        QStringList messages;
        for (const KvDesignNotice &notice : notices)
            messages << notice.message;
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

        // Compared with the count read from the part's own data instead of a fixed number, so the
        // check shows that the value came through the block table.
        EXPECT_EQ(zedo.param(QStringLiteral("numChannels"))->value(),
                  QString::number(block.parameters.value(QStringLiteral("CHANNELS"))));
        EXPECT_EQ(zedo.param(QStringLiteral("CapacitorCount"))->value(), QStringLiteral("1"));
        EXPECT_EQ(zedo.param(QStringLiteral("scanPeriod"))->value(), QString::fromUtf8(c.scanPeriod));
        // The cast gives null if the template declares the tuner as another kind of parameter,
        // which the next check turns into a failure before arguments() is called.
        const auto *tuner = dynamic_cast<const KvParamCustom *>(zedo.param(QStringLiteral("tuner")));
        ASSERT_TRUE(tuner);
        EXPECT_EQ(tuner->arguments(), QStringList({ QStringLiteral("--design"), designFile.absoluteFilePath() }));
        if (c.lastVisibleName) {
            EXPECT_TRUE(zedo.param(QString::fromUtf8(c.lastVisibleName))->visible());
        }
        if (c.firstHiddenName) {
            EXPECT_FALSE(zedo.param(QString::fromUtf8(c.firstHiddenName))->visible());
        }
    }

    // Without the permission the tool does not run, and the scan period says why.
    environment.toolProgramsAllowed = false;
    // Uses a new personality, so a scan period computed in the loop cannot be mistaken for a
    // result of this run.
    const auto made = manager.createPersonality(QStringLiteral("tvk52zedo"), KvVersion(1, 0),
                                                { { "SensorCount", "4" } }, location, QString());
    ASSERT_TRUE(made.isSuccess()) << made.message().toStdString();
    KvPersonality &refused = *made.value();
    const QList<KvDesignNotice> refusals = evaluatorOf(refused)->evaluateAll();
    // Searches the list because other notices may accompany this one. The last path entry names
    // the parameter, and only the start of the message is compared, leaving its ending free.
    const bool refusedToRun = std::any_of(refusals.begin(), refusals.end(), [](const KvDesignNotice &notice) {
        return notice.ownerPath.last() == QLatin1String("scanPeriod")
            && notice.message.startsWith(QStringLiteral("runTool: Tool programs are not allowed"));
    });
    EXPECT_TRUE(refusedToRun);
    // The refusal stays with the one parameter: the channel count, which needs no tool, is still
    // evaluated.
    EXPECT_EQ(refused.param(QStringLiteral("numChannels"))->value(),
              QString::number(block.parameters.value(QStringLiteral("CHANNELS"))));
}
