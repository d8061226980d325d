/*
 * Checks how a KvPersonalityDesignContext built for the personality at zedo[0] resolves locations,
 * names neighbours, and reads and stores connections. DesignFixture surrounds the context with an
 * example device, a small location tree, a netlist, a fake design, and an evaluator and placer
 * that only write down what they are asked. The tests compare either the context's own answers or
 * those recordings, so a store can be followed from the call through the netlist to the placement
 * and dirty notices it causes. A new fixture per test keeps recordings apart; the captured debug
 * lines are the one piece of shared state and have to be cleared before use.
 */
#include "KvExprContextTestSupport.h"
#include "KvPersonalityFixture.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/design/KvDesignNetlist.h"
#include "toolkit/design/KvPersonalityPlacer.h"
#include "toolkit/personalities/KvDesignDeviceData.h"
#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/personalities/IKvPersonalityEvaluator.h"
#include "toolkit/personalities/KvPersonalityDesignContext.h"
#include "toolkit/personalities/KvPersonalityTemplateManager.h"

#include <gtest/gtest.h>

using namespace orvia::test;
using orvia::config_toolkit::KvBackendEnvironment;
using orvia::config_toolkit::config_hw::KvDesignNetlist;
using orvia::config_toolkit::config_hw::KvPersonalityPlacer;
using orvia::config_toolkit::devicedb::KvDcDevice;
using orvia::config_toolkit::devicedb::KvDesignDeviceData;
using orvia::config_toolkit::devicedb::KvDeviceDbCache;
using orvia::config_toolkit::devicedb::KvLocationNode;
using orvia::config_toolkit::fitter::fitlib::KvFitChipLocation;
using orvia::config_toolkit::fitter::fitlib::KvFitChipPort;
using orvia::config_toolkit::fitter::fitlib::KvFitDirection;
using orvia::config_toolkit::fitter::fitlib::KvFitSignalType;
using orvia::config_toolkit::personalities::IKvPersonalityEvaluator;
using orvia::config_toolkit::personalities::KvDesignNotice;
using orvia::config_toolkit::personalities::KvPersonality;
using orvia::config_toolkit::personalities::KvPersonalityDesignContext;

namespace {

// A catalogue without templates.
class NoTemplates : public orvia::config_toolkit::content::KvPersonalityTemplateManager
{
public:
    NoTemplates() : KvPersonalityTemplateManager(orvia::config_toolkit::personalities::KvTemplateUpgradeMap()) { }
};

// Records what the context asks of the evaluator; knows one other personality, at zedo[1].
class RecordingEvaluator : public IKvPersonalityEvaluator
{
public:
    QList<KvDesignNotice> notices() override { return {}; }
    QList<KvDesignNotice> evaluateAll() override { return {}; }
    // Stands in for the evaluator's lookup: zedo[1] is the one location that can answer, and even
    // that answers null until `other` has been set.
    KvPersonality *personalityById(const QString &location) override
    {
        return location == QLatin1String("zedo[1]") ? other : nullptr;
    }
    QStringList aliases(const QString &location) override
    {
        return location == QLatin1String("zedo[0]") ? QStringList { QStringLiteral("MyZedo") } : QStringList();
    }
    // The interface hands out a reference, so the container has to be a member. No test here fills
    // it, which means personalities the context finds by name cannot come from this list.
    const Personalities &chainedPersonalities() override { return chained; }
    orvia::config_toolkit::expressions::IKvExprContext *contextChain(const KvPersonality *, bool) override
    {
        return nullptr;
    }
    void markDirty() override { calls << QStringLiteral("markDirty"); }
    void notifyPersonalityChanged(const KvPersonality *, bool invalidate) override
    {
        // The flag is written as a number, so a change without invalidation is recorded as
        // "changed 0" and one with it as "changed 1".
        calls << QStringLiteral("changed %1").arg(invalidate);
    }
    void clearCaches() override {}
    void invalidatePersonality(const KvPersonality *) override {}

    // Not owned: DesignFixture keeps the personality alive and sets this pointer in its
    // constructor.
    KvPersonality *other = nullptr;
    Personalities chained;
    QStringList calls;
};

class RecordingPlacer : public KvPersonalityPlacer
{
public:
    // Repeated requests are kept rather than merged, so a test can see how often a location was
    // asked for as well as which.
    void ensurePersonality(const KvFitChipLocation &location) override { ensured << location.text; }
    QStringList ensured;
};

// Global because a Qt message handler is a plain function pointer and has no way to carry a target
// list.
QStringList designContextDebugLines;

// Matches the signature of QtMessageHandler. The message type is ignored, so warnings emitted
// while this is installed are collected along with debug output.
void recordDebug(QtMsgType, const QMessageLogContext &, const QString &message)
{
    designContextDebugLines << message;
}

struct DesignFixture
{
    // The members with default initializers, among them `personality`, already exist when this
    // body runs. What is left has to be built in dependency order: the tree and environment, then
    // the device data that points at them, then the context that points at the data, evaluator and
    // placer.
    DesignFixture()
    {
        device = openExampleDevice("TVK52A-32QFN", cache);
        environment.templateManager = &templates;
        KvLocationNode *zedo0 = root.addChild(QStringLiteral("zedo"), 0, QStringLiteral("Zedo 0"));
        root.addChild(QStringLiteral("zedo"), 1, QStringLiteral("Zedo 1"));
        // Inputs, an output and a bidirectional port let the connection tests cover the direction
        // rules. They sit on zedo[0] alone; zedo[1] gets a node but no ports.
        const struct { const char *port; KvFitDirection direction; } ports[] = {
            {"in", KvFitDirection::INPUT},
            {"in2", KvFitDirection::INPUT},
            {"out", KvFitDirection::OUTPUT},
            {"io", KvFitDirection::IN_OUT},
        };
        for (const auto &p : ports) {
            const QString name = QString::fromUtf8(p.port);
            zedo0->addPort(std::make_unique<KvFitChipPort>(KvFitChipLocation::fromString(QStringLiteral("zedo[0]")),
                                                           name, 0, name, KvFitSignalType::ANALOG, p.direction, true),
                           name, 0);
        }
        data = std::make_unique<KvDesignDeviceData>(QStringLiteral("dev0"), QStringLiteral("M1"), device.get(), &root,
                                                    &netlist, nullptr, &environment, &design, nullptr, nullptr);
        // Sits where RecordingEvaluator looks for a neighbour, at zedo[1], and shares the template
        // of the personality under test.
        other = std::make_unique<KvPersonality>(templateInfo.get(), KvFitChipLocation::fromString(QStringLiteral("zedo[1]")));
        evaluator.other = other.get();
        context = std::make_unique<KvPersonalityDesignContext>(personality.get(), data.get(), &evaluator, &placer);
    }

    // Declaration order matters from here on: members are destroyed in reverse, so `context` goes
    // first while the objects it points at still exist, and `device` goes before the cache it was
    // opened with.
    KvDeviceDbCache cache;
    std::unique_ptr<KvDcDevice> device;
    NoTemplates templates;
    KvBackendEnvironment environment;
    KvLocationNode root;
    KvDesignNetlist netlist;
    FakeDesign design;
    std::unique_ptr<KvDesignDeviceData> data;
    // Has to stay above `personality`, whose initializer already reads this pointer.
    std::unique_ptr<orvia::config_toolkit::personalities::KvPersonalityTemplateInfo> templateInfo = zedoLikeTemplate();
    std::unique_ptr<KvPersonality> personality
        = std::make_unique<KvPersonality>(templateInfo.get(), KvFitChipLocation::fromString(QStringLiteral("zedo[0]")));
    std::unique_ptr<KvPersonality> other;
    RecordingEvaluator evaluator;
    RecordingPlacer placer;
    std::unique_ptr<KvPersonalityDesignContext> context;
};

// Reads the netlist directly by its stored key instead of through the context, so a test can check
// the key itself, for example "zedo[0]:sense" for the name "sense".
QStringList textsOfArm(const KvDesignNetlist &netlist, const char *key, int arm)
{
    QStringList texts;
    for (const KvFitChipLocation &location : netlist.armConnections(QString::fromUtf8(key), arm))
        texts << location.text;
    return texts;
}

} // namespace

TEST(KvPersonalityDesignContext, ResolvesTheLastSegmentBelowThePersonality)
{
    DesignFixture f;
    // Only the last segment survives and is put below zedo[0]: "a[1].b[2].y[3]" loses a[1] and
    // b[2] and becomes "zedo[0].y[3]". A null `expected` marks text that must fail to resolve,
    // here because of the empty index brackets.
    const struct { const char *text, *expected; } cases[] = {
        {"x.y[3]", "zedo[0].y[3]"},
        {"port[2]", "zedo[0].port[2]"},
        {"a[1].b[2].y[3]", "zedo[0].y[3]"},
        {"a[]", nullptr},
        {"x.y[]", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto resolved = f.context->resolveLocation(QString::fromUtf8(c.text));
        if (c.expected) {
            // ASSERT leaves the test on failure, so value() is not read from a result that holds
            // an error.
            ASSERT_TRUE(resolved.hasValue()) << resolved.message().toStdString();
            EXPECT_EQ(resolved.value().text, QString::fromUtf8(c.expected));
        } else {
            EXPECT_TRUE(resolved.isFailure());
            // A port text that names no location reaches nothing, so that the parameter offers no choice.
            EXPECT_TRUE(f.context->deviceResource(QString::fromUtf8(c.text), QString()).targets.empty());
        }
    }
    // A port without a node answers the shared empty record.
    EXPECT_TRUE(f.context->deviceResource(QStringLiteral("nothing[0]"), QString()).targets.empty());
}

TEST(KvPersonalityDesignContext, NamesAndPersonalitiesOfTheDesign)
{
    DesignFixture f;
    // The design knows a single personality, at zedo[1] on the same device, with both a display
    // text and the short name "Z1".
    f.design.records = { { KvFitChipLocation::fromString(QStringLiteral("zedo[1]")), QStringLiteral("dev0"),
                           QStringLiteral("Zedo 1 (Z1)"), QStringLiteral("Z1") } };
    EXPECT_EQ(f.context->locationId(), QStringLiteral("zedo[0]"));
    EXPECT_EQ(f.context->deviceId(), QStringLiteral("dev0"));
    // The display name is the one given to the tree node, not the "Zedo 1 (Z1)" of the design
    // record. A location without a node falls back to the text passed in.
    EXPECT_EQ(f.context->locationDisplayName(QStringLiteral("zedo[1]")), QStringLiteral("Zedo 1"));
    EXPECT_EQ(f.context->locationDisplayName(QStringLiteral("nowhere[0]")), QStringLiteral("nowhere[0]"));
    EXPECT_EQ(f.context->locationAliases(KvFitChipLocation::fromString(QStringLiteral("zedo[0]"))),
              QStringList { QStringLiteral("MyZedo") });
    EXPECT_TRUE(f.context->hasPersonalityAt(QStringLiteral("zedo[1]")));
    EXPECT_FALSE(f.context->hasPersonalityAt(QStringLiteral("zedo[2]")));
    // The instance name differs from the record's "Z1". Where no personality sits, the answer is
    // an empty string and not an error.
    EXPECT_EQ(f.context->instanceNameAt(QStringLiteral("zedo[1]")), QStringLiteral("zedo_1"));
    EXPECT_EQ(f.context->instanceNameAt(QStringLiteral("zedo[2]")), QString());
    EXPECT_EQ(f.context->findPersonalities(QStringLiteral("zedo")).size(), 1u);
    // The lookup goes by the record's short name and returns the whole record; an unknown name is
    // a failure result.
    EXPECT_EQ(f.context->getPersonalityByName(QStringLiteral("Z1")).value().displayText, QStringLiteral("Zedo 1 (Z1)"));
    EXPECT_TRUE(f.context->getPersonalityByName(QStringLiteral("Z9")).isFailure());
    f.context->paramChanged();
    // A parameter change is passed on without invalidation. The list holding exactly this entry
    // also shows that none of the lookups above notified the evaluator.
    EXPECT_EQ(f.evaluator.calls, QStringList { QStringLiteral("changed 0") });
}

TEST(KvPersonalityDesignContext, SignalConnectionsByDirection)
{
    DesignFixture f;
    // One stored entry makes a net of five ends. The last, zedo[9].free[0], has no port in the
    // tree and therefore no known direction.
    f.netlist.setConnections(QStringLiteral("zedo[0].in[0]"),
                             { KvFitChipLocation::fromString(QStringLiteral("zedo[0].in2[0]")),
                               KvFitChipLocation::fromString(QStringLiteral("zedo[0].out[0]")),
                               KvFitChipLocation::fromString(QStringLiteral("zedo[0].io[0]")),
                               KvFitChipLocation::fromString(QStringLiteral("zedo[9].free[0]")) });
    // An end sees the others on its net, except that an input does not see another input: in[0]
    // leaves out in2[0], while out[0], io[0] and the directionless free[0] see both. The net is
    // found from any of its ends, though it was stored under in[0]. Results are not in stored
    // order: io[0] comes before out[0] although it was stored after it. A signal on no net gives
    // an empty list.
    const struct { const char *signal; QStringList expected; } cases[] = {
        {"zedo[0].in[0]", { QStringLiteral("zedo[0].io[0]"), QStringLiteral("zedo[0].out[0]"), QStringLiteral("zedo[9].free[0]") }},
        {"zedo[0].out[0]", { QStringLiteral("zedo[0].in[0]"), QStringLiteral("zedo[0].in2[0]"), QStringLiteral("zedo[0].io[0]"), QStringLiteral("zedo[9].free[0]") }},
        {"zedo[0].io[0]", { QStringLiteral("zedo[0].in[0]"), QStringLiteral("zedo[0].in2[0]"), QStringLiteral("zedo[0].out[0]"), QStringLiteral("zedo[9].free[0]") }},
        {"zedo[9].free[0]", { QStringLiteral("zedo[0].in[0]"), QStringLiteral("zedo[0].in2[0]"), QStringLiteral("zedo[0].io[0]"), QStringLiteral("zedo[0].out[0]") }},
        {"zedo[0].unconnected[0]", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.signal);
        EXPECT_EQ(f.context->signalConnections(QString::fromUtf8(c.signal)), c.expected);
    }
}

TEST(KvPersonalityDesignContext, StoringConnectionsPlacesPersonalitiesAndMarksDirty)
{
    DesignFixture f;
    designContextDebugLines.clear();
    // Keep the earlier handler, since it must be put back before the test goes on or later
    // messages would land in the list too.
    const QtMessageHandler previous = qInstallMessageHandler(recordDebug);
    // Three inputs leave one connection: the duplicate of zedo[1].a[0] is merged, and "bad[]" is
    // dropped with a debug line while the rest is still stored.
    f.context->setArmConnections(QStringLiteral("sense"), 1,
                                 { QStringLiteral("zedo[1].a[0]"), QStringLiteral("zedo[1].a[0]"), QStringLiteral("bad[]") });
    qInstallMessageHandler(previous);
    EXPECT_EQ(designContextDebugLines, QStringList { QStringLiteral("Unable to parse connected port: bad[]") });
    EXPECT_EQ(f.context->armConnections(QStringLiteral("sense"), 1), QStringList { QStringLiteral("zedo[1].a[0]") });
    // Arms are stored separately, so writing arm 1 leaves arm 0 empty.
    EXPECT_EQ(f.context->armConnections(QStringLiteral("sense"), 0), QStringList());
    EXPECT_EQ(textsOfArm(f.netlist, "zedo[0]:sense", 1), QStringList { QStringLiteral("zedo[1].a[0]") });
    // The placer is asked for the personality's location, zedo[1], without the port segment a[0],
    // and only once despite the duplicate.
    EXPECT_EQ(f.placer.ensured, QStringList { QStringLiteral("zedo[1]") });
    EXPECT_EQ(f.evaluator.calls, QStringList { QStringLiteral("markDirty") });

    // The port name is stored below the personality but read as given.
    f.context->setSignalConnections(QStringLiteral("p[0]"),
                                    { QStringLiteral("zedo[2].q[0]"), QStringLiteral("zedo[3].r[1]") });
    EXPECT_EQ(f.context->signalConnections(QStringLiteral("zedo[0].p[0]")),
              (QStringList { QStringLiteral("zedo[2].q[0]"), QStringLiteral("zedo[3].r[1]") }));
    EXPECT_EQ(f.context->signalConnections(QStringLiteral("p[0]")), QStringList());
    // The recording runs on from the arm call above, so zedo[1] still leads the list.
    EXPECT_EQ(f.placer.ensured,
              (QStringList { QStringLiteral("zedo[1]"), QStringLiteral("zedo[2]"), QStringLiteral("zedo[3]") }));
    // The arm call made one entry; storing two signal connections adds two more. Only the number
    // is checked here, not the kind of call.
    EXPECT_EQ(f.evaluator.calls.size(), 3);

    // Storing again replaces the earlier connections.
    f.context->setSignalConnections(QStringLiteral("p[0]"), { QStringLiteral("zedo[4].s[0]") });
    // Neither zedo[2].q[0] nor zedo[3].r[1] remains, so a second store under the same name does
    // not append.
    EXPECT_EQ(f.context->signalConnections(QStringLiteral("zedo[0].p[0]")), QStringList { QStringLiteral("zedo[4].s[0]") });
}
