/*
 * Exercises KvPersonalityPlacer: placing, keeping, replacing and removing personalities at chip
 * locations, and the connections and constraints that go with them. The tests use two fixtures,
 * one with a small hand-built block tree, templates and reachability rule, the other with an
 * example part whose templates are read from files. In both, the placer works on a shared element,
 * which stores the personalities, and a shared netlist, which holds the nets, and the tests read
 * results back from those two. The hand-built fixture also logs each evaluation and notification,
 * so the order of the placer's steps can be checked. It creates its placer on first use, which
 * lets a test fill the element beforehand and see what construction does with it.
 */
#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/fitter/KvExampleChip.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/design/KvDesignNetlist.h"
#include "toolkit/design/KvPersonalityPlacer.h"
#include "toolkit/personalities/KvDesignDeviceData.h"
#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/devicedb/KvXmlSchemaRegistry.h"
#include "toolkit/fitter/fitlib/KvFitChipBuild.h"
#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/personalities/IKvPersonalityEvaluator.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/personalities/KvConstraintBase.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamMux.h"
#include "toolkit/personalities/KvParamTemplateBlock.h"
#include "toolkit/personalities/KvParamTemplateMux.h"
#include "toolkit/personalities/KvParamTemplateSignal.h"
#include "toolkit/personalities/KvParamTemplateString.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityExprEval.h"
#include "toolkit/personalities/KvPersonalityFileReader.h"
#include "toolkit/personalities/KvPersonalityTemplateManager.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"
#include "toolkit/projmgmt/KvDesignFileElementPersonalities.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace orvia::config_toolkit;
using config_hw::KvDesignNetlist;
using config_hw::KvPersonalityPlacer;
using devicedb::KvDesignDeviceData;
using devicedb::KvLocationNode;
using fitter::fitlib::KvFitChipLocation;
using fitter::fitlib::KvFitChipPort;
using fitter::fitlib::KvFitDirection;
using fitter::fitlib::KvFitSignalType;
using personalities::KvPersonality;
using personalities::KvPersonalityTemplateInfo;

// The template constructors below take some of their flags as text and others as plain bool, so
// these two strings stand in wherever text is expected.
const QString placerTrue = QStringLiteral("true");
const QString placerFalse = QStringLiteral("false");

// The id doubles as the second argument. The editable flag decides whether setPersonality may
// change the parameter: "fixed" is built with false, and a later test passes it the value
// "changed" and still reads back its default "f".
std::unique_ptr<personalities::KvParamTemplate> placerString(const char *id, const char *defaultValue,
                                                             bool editable = true)
{
    return std::make_unique<personalities::KvParamTemplateString>(
        QString::fromUtf8(id), QString::fromUtf8(id), QStringLiteral("G"), QString(), QString::fromUtf8(defaultValue),
        placerTrue, editable ? placerTrue : placerFalse, placerFalse);
}

// The port text serves as the parameter id too. A signal made for "rx[0]" is therefore set with
// setParamValue("rx[0]", ...), while its net is looked up under the full terminal name
// "blk[0].rx[0]".
std::unique_ptr<personalities::KvParamTemplate> placerSignal(const char *port)
{
    return std::make_unique<personalities::KvParamTemplateSignal>(
        QString::fromUtf8(port), QString::fromUtf8(port), QStringLiteral("G"), QString(), placerTrue, placerFalse,
        false, placerFalse, QString(), placerFalse, false, validation::KvConstraintTemplateList());
}

// Builds a mux with id "sense" from two copies of the same arm over the single port "sense[0]".
// Tests address the arms by position as "sense#MUX#0" and "sense#MUX#1"; an arm that was given no
// connection reads as an empty string.
std::unique_ptr<personalities::KvParamTemplate> placerMux()
{
    const personalities::KvParamMuxArmTemplate arm { QStringLiteral("Arm"), QString(), QString(), placerTrue,
                                                     placerFalse, placerTrue };
    return std::make_unique<personalities::KvParamTemplateMux>(
        QStringLiteral("sense"), QStringLiteral("Sense"), QStringLiteral("G"), QStringList { QStringLiteral("sense[0]") },
        std::vector<personalities::KvParamMuxArmTemplate> { arm, arm }, QString(), placerFalse,
        validation::KvConstraintTemplateList());
}

std::unique_ptr<personalities::KvParamTemplate> placerBlock(const char *id)
{
    return std::make_unique<personalities::KvParamTemplateBlock>(
        QString::fromUtf8(id), QString::fromUtf8(id), QStringLiteral("G"), QString(), placerTrue, placerFalse,
        QStringLiteral("pin"), placerTrue, validation::KvConstraintTemplateList());
}

// Each hand-made template has version 1.0 and no dependencies, rules, firmware or source file, so
// templates differ just in id and parameters. The parameter list is moved in, which leaves the
// caller's local vector not to be used again.
std::unique_ptr<KvPersonalityTemplateInfo> placerTemplate(const char *id,
                                                         KvPersonalityTemplateInfo::ParamTemplates params)
{
    return std::make_unique<KvPersonalityTemplateInfo>(
        QString::fromUtf8(id), QString::fromUtf8(id), QStringLiteral("Test/") + QString::fromUtf8(id),
        KvVersion { 1, 0, -1, -1 }, QString(), std::unordered_map<QString, KvVersion>(),
        personalities::KvPersonalityDependencies(), std::unordered_map<QString, QString>(), std::move(params),
        std::vector<personalities::KvPersonalityDrc>(), personalities::KvPersonalityFirmware(), QFileInfo());
}

// Templates by hand, usable where the test says; "broken[0]" offers alpha but cannot instantiate it.
class PlacerTemplates : public personalities::IKvPersonalityTemplateMgr
{
public:
    // The three templates are chosen for their overlaps. Beta shares "gain" and "tx[0]" with alpha
    // but lacks "rx[0]" and "sense", so replacing alpha by beta has connections to keep and
    // connections to release. The locations blk[0] and pair[0] offer two templates and are
    // therefore ambiguous, while each pin offers exactly one and can be filled without asking.
    PlacerTemplates()
    {
        KvPersonalityTemplateInfo::ParamTemplates alpha;
        alpha.push_back(placerString("gain", "1"));
        alpha.push_back(placerString("mode", "a"));
        alpha.push_back(placerString("fixed", "f", false));
        alpha.push_back(placerSignal("tx[0]"));
        alpha.push_back(placerSignal("rx[0]"));
        alpha.push_back(placerMux());
        alpha.push_back(placerBlock("peer"));
        add(placerTemplate("alpha", std::move(alpha)), { "blk[0]", "pair[0]", "broken[0]" });
        KvPersonalityTemplateInfo::ParamTemplates beta;
        beta.push_back(placerString("gain", "2"));
        beta.push_back(placerSignal("tx[0]"));
        add(placerTemplate("beta", std::move(beta)), { "blk[0]", "pair[0]" });
        KvPersonalityTemplateInfo::ParamTemplates pin;
        pin.push_back(placerSignal("pad[0]"));
        add(placerTemplate("pin", std::move(pin)), { "pin[0]", "pin[1]", "pin[2]" });
    }

    // Looking up an unlisted location through operator[] adds an empty list for it, so the
    // function can return a reference for any text. References into a std::map stay valid when
    // other keys are added, so lists handed out earlier are not disturbed.
    const std::vector<const KvPersonalityTemplateInfo *> &templatesForLocation(KvDesignDeviceData &, KvLocationNode &,
                                                                              const devicedb::KvDcDevice &,
                                                                              const KvFitChipLocation &location) override
    {
        return usable[location.text];
    }
    // Gives the same list as templatesForLocation, because no hand-made template exists in more
    // than one version.
    const std::vector<const KvPersonalityTemplateInfo *> &
    latestTemplatesForLocation(KvDesignDeviceData &, KvLocationNode &, const devicedb::KvDcDevice &,
                               const KvFitChipLocation &location) override
    {
        return usable[location.text];
    }
    bool hasTemplate(const QString &) const override { return true; }
    std::vector<const KvPersonalityTemplateInfo *> allTemplates() const override { return {}; }
    // The failure at broken[0] comes after the template was found usable there, which lets a test
    // tell an instantiation error from a failed lookup. Elsewhere the new personality gets a
    // pointer to the template, which this manager keeps alive in its owned list.
    KvResultOrError<std::shared_ptr<KvPersonality>> instantiateAt(KvDesignDeviceData &, KvLocationNode &,
                                                                  const devicedb::KvDcDevice &,
                                                                  const KvFitChipLocation &location,
                                                                  const KvPersonalityTemplateInfo &info) override
    {
        if (location.text == QLatin1String("broken[0]"))
            return KvError(-1, QStringLiteral("Template cannot be instantiated"));
        return std::make_shared<KvPersonality>(&info, location);
    }
    // Searches by id alone and ignores the version and the stored values, so the result starts
    // with the template's defaults. Tests call it directly to make a personality that has not gone
    // through the placer, as if it had been loaded with a design. An unknown id gives an error
    // rather than a null pointer.
    KvResultOrError<std::shared_ptr<KvPersonality>> createPersonality(const QString &id, const KvVersion &,
                                                                      const personalities::KvStoredParamValues &,
                                                                      const KvFitChipLocation &location,
                                                                      const QString &lockReason) override
    {
        for (const auto &info : owned) {
            if (info->id() == id) {
                auto personality = std::make_shared<KvPersonality>(info.get(), location);
                personality->setLockReason(lockReason);
                return personality;
            }
        }
        return KvError(-1, QStringLiteral("no template ") + id);
    }
    std::shared_ptr<KvPersonality> createPlaceholderPersonality(const QString &, const KvVersion &,
                                                                const personalities::KvStoredParamValues &,
                                                                const KvFitChipLocation &, const QString &,
                                                                const KvError &) override
    {
        return nullptr;
    }
    const personalities::KvTemplateUpgradeMap &upgradeMap() const override { return upgrades; }

private:
    // The raw pointer is handed to the location lists first, since the move into owned leaves info
    // null. The pointers stay good when owned grows, because a vector reallocation moves the
    // unique_ptrs and not the templates they point to.
    void add(std::unique_ptr<KvPersonalityTemplateInfo> info, std::initializer_list<const char *> locations)
    {
        for (const char *location : locations)
            usable[QString::fromUtf8(location)].push_back(info.get());
        owned.push_back(std::move(info));
    }

    std::vector<std::unique_ptr<KvPersonalityTemplateInfo>> owned;
    std::map<QString, std::vector<const KvPersonalityTemplateInfo *>> usable;
    personalities::KvTemplateUpgradeMap upgrades;
};

// Finds personalities in the design file's element and logs every evaluation and notification.
class PlacerEvaluator : public personalities::IKvPersonalityEvaluator
{
public:
    // Keeps a reference to the element, not a copy, so lookups see personalities added or removed
    // after construction. The element has to outlive the evaluator.
    explicit PlacerEvaluator(projmgmt::KvDesignFileElementPersonalities &element)
        : element(element)
    {
    }

    QList<personalities::KvDesignNotice> notices() override { return {}; }
    // Evaluates nothing; it records that it was called and takes a snapshot of blk[0] at that
    // moment, such as "1/a" for gain 1 and mode a. Testing for "mode" is enough before reading
    // both, because alpha is the one hand-made template with that parameter and it has "gain" as
    // well. With beta at blk[0], or nothing there, the call is logged but no snapshot is added.
    QList<personalities::KvDesignNotice> evaluateAll() override
    {
        log << QStringLiteral("evaluate");
        KvPersonality *watched = personalityById(QStringLiteral("blk[0]"));
        if (watched && watched->param(QStringLiteral("mode")))
            seen << watched->param(QStringLiteral("gain"))->value() + QLatin1Char('/') + watched->param(QStringLiteral("mode"))->value();
        return {};
    }
    // Returning false from the callback ends the walk, so the first match in the element's order
    // wins. That matters when two personalities share a location: with alpha and beta both stored
    // at blk[0], this yields alpha.
    KvPersonality *personalityById(const QString &location) override
    {
        KvPersonality *found = nullptr;
        element.forEachPersonality([&](KvPersonality *personality) {
            if (personality->locationId() == location)
                found = personality;
            return !found;
        });
        return found;
    }
    QStringList aliases(const QString &) override { return {}; }
    const Personalities &chainedPersonalities() override { return chained; }
    expressions::IKvExprContext *contextChain(const KvPersonality *, bool) override { return nullptr; }
    void markDirty() override {}
    // Logs the full personality id, location and template together, as in "notify blk[0]:alpha",
    // with " removed" appended for a removal. Tests compare these strings exactly, so a change of
    // format here breaks them.
    void notifyPersonalityChanged(const KvPersonality *personality, bool removed) override
    {
        log << QStringLiteral("notify %1%2").arg(personality->id(), removed ? QStringLiteral(" removed") : QString());
    }
    void clearCaches() override {}
    void invalidatePersonality(const KvPersonality *) override {}

    projmgmt::KvDesignFileElementPersonalities &element;
    Personalities chained;
    QStringList log;
    // "gain/mode" of blk[0]'s personality at each evaluation, when it has both.
    QStringList seen;
};

// A constraint on one parameter: satisfied by one value, which it suggests.
class PlacerConstraint : public validation::KvConstraintBase
{
public:
    // Device and location are fixed to dev[0] and blk[0], the place where the constraint tests put
    // their personality. Just the parameter, the wanted value and whether it can be satisfied
    // vary.
    PlacerConstraint(const char *param, const char *wanted, bool satisfiable = true)
        : KvConstraintBase(QStringLiteral("dev[0]"), QStringLiteral("blk[0]"), QString::fromUtf8(param),
                           std::nullopt, QStringLiteral("wants ") + QString::fromUtf8(wanted))
        , wanted(QString::fromUtf8(wanted))
        , satisfiable(satisfiable)
    {
    }
    bool isSatisfiable() const override { return satisfiable; }
    QString suggestedValue() const override { return wanted; }
    // QMap::value returns an empty string for a parameter that is not in the map, so a constraint
    // on an absent parameter counts as unsatisfied as long as its wanted value is not empty.
    bool isSatisfied(const QMap<QString, QString> &values) const override { return values.value(paramId()) == wanted; }

    QString wanted;
    bool satisfiable;
};

// The device: blocks blk[0], pair[0] and broken[0] with ports tx, rx and sense, and pins pin[0..2] with a pad;
// blk[0].tx[0] reaches only pin[0], every other block port reaches every pin.
struct PlacerDevice
{
    // The blocks and pins are added before the device data is created, and the pins go in index
    // order, because the reachability lambda takes the front of pads to be pin[0]. For
    // blk[0].tx[0] it returns that one pad, for blk[0].rx[0] all three, which is what separates a
    // port that can be connected automatically from one that needs a choice. The lambda captures
    // this, so the fixture must stay at the address where it was built.
    PlacerDevice()
    {
        device = library.open(QStringLiteral("TVK52A-32QFN"));
        environment.templateManager = &templates;
        root.location = KvFitChipLocation(QStringLiteral("chip"), 0);
        for (const char *block : { "blk[0]", "pair[0]", "broken[0]" })
            addBlock(block, { "tx", "rx", "sense" });
        for (const char *pin : { "pin[0]", "pin[1]", "pin[2]" })
            addBlock(pin, { "pad" });
        data = std::make_unique<KvDesignDeviceData>(
            QStringLiteral("dev[0]"), QStringLiteral("TVK52A-32QFN"), device.get(), &root, &netlist, &graph,
            &environment, nullptr, nullptr,
            [this](const fitter::router::KvRoutingGraph &, const KvFitChipPort *source, const QString &) {
                fitter::router::KvReachablePorts reachable;
                for (const KvFitChipPort *pad : pads) {
                    if (source->locationText != QLatin1String("blk[0].tx[0]") || pad == pads.front())
                        reachable[pad] = 1;
                }
                return reachable;
            });
    }

    // Hangs the block directly under the root, named by the last name and index of its parsed
    // location. Ownership of each port passes on through addPort, while the returned pointer is
    // remembered for ports called "pad", so pads ends up holding the pins' ports in the order they
    // were added.
    void addBlock(const char *text, std::initializer_list<const char *> ports)
    {
        const KvFitChipLocation location = KvFitChipLocation::fromString(QString::fromUtf8(text));
        KvLocationNode *node = root.addChild(location.names.back(), location.indices.back(), location.text);
        node->location = location;
        for (const char *port : ports) {
            const QString name = QString::fromUtf8(port);
            KvFitChipPort *added = node->addPort(std::make_unique<KvFitChipPort>(location, name, 0, name,
                                                                                 KvFitSignalType::ANALOG,
                                                                                 KvFitDirection::IN_OUT, true),
                                                 name, 0);
            if (name == QLatin1String("pad"))
                pads.push_back(added);
        }
    }

    // Creates the placer on the first call and returns the same one afterwards. Construction
    // itself triggers an evaluation and picks up personalities already in the element, so a test
    // decides when that happens by when it first calls this. The constraint source reads the
    // constraints member each time it is asked, so constraints may be assigned before or after the
    // placer exists, and it records each question as "dev[0] blk[0]".
    KvPersonalityPlacer &placer()
    {
        if (!made) {
            made = std::make_unique<KvPersonalityPlacer>(&templates, data.get(), &element, &evaluator);
            made->setConstraintSource([this](const QString &deviceId, const QString &location) {
                constraintQuestions << deviceId + QLatin1Char(' ') + location;
                return constraints;
            });
        }
        return *made;
    }

    KvPersonality *at(const char *location) { return evaluator.personalityById(QString::fromUtf8(location)); }

    QString value(const char *location, const char *param)
    {
        KvPersonality *personality = at(location);
        if (!personality)
            return QStringLiteral("<none>");
        return personality->param(QString::fromUtf8(param))->value();
    }

    QStringList ids()
    {
        QStringList list;
        element.forEachPersonality([&](KvPersonality *personality) {
            list << personality->id();
            return true;
        });
        return list;
    }

    // Joins the terminals of the net with spaces, and the asked terminal is itself among them: a
    // connected tx reads "blk[0].tx[0] pin[0].pad[0]". An unconnected terminal gives an empty
    // string.
    QString connected(const char *terminal)
    {
        QStringList texts;
        for (const KvFitChipLocation &location : netlist.getConnectedTerminals(QString::fromUtf8(terminal)))
            texts << location.text;
        return texts.join(QLatin1Char(' '));
    }

    // The declaration order of these members matters. Members are initialised from top to bottom
    // and destroyed from bottom to top, so the placer goes first, then the evaluator, the element
    // and the device data, and last the templates, device and library they were given pointers or
    // references to.
    orvia::test::KvExampleLibrary library;
    std::unique_ptr<devicedb::KvDcDevice> device;
    PlacerTemplates templates;
    KvBackendEnvironment environment;
    KvLocationNode root;
    std::vector<const KvFitChipPort *> pads;
    KvDesignNetlist netlist;
    // Set up over the root while it is still without children, since the constructor body adds the
    // blocks later. The reachability lambda ignores the graph it is passed, so the answers come
    // from pads alone.
    fitter::router::KvRoutingGraph graph { root, {} };
    std::unique_ptr<KvDesignDeviceData> data;
    projmgmt::KvDesignFileElementPersonalities element { &templates };
    PlacerEvaluator evaluator { element };
    validation::KvConstraintList constraints;
    QStringList constraintQuestions;
    std::unique_ptr<KvPersonalityPlacer> made;
};

using Values = KvPersonalityPlacer::ParamValues;

// Four ways to fail: an id no template has, a known template not usable at that location, a usable
// template whose instantiation fails, and a location that cannot be parsed. The first two share
// one message, the third passes the template manager's own error through, and for the fourth just
// a non-empty text is required. Each case gets a new device, so the check that nothing was placed
// cannot be affected by an earlier one.
TEST(KvPersonalityPlacer, ReportsUnusableTemplatesAndBadLocations)
{
    const struct
    {
        const char *location;
        const char *templateId;
        const char *message;
    } cases[] = {
        { "blk[0]", "gamma", "Unable to create personality at 'blk[0]'. Could not find the resource or personality "
                             "template." },
        { "pin[0]", "alpha", "Unable to create personality at 'pin[0]'. Could not find the resource or personality "
                             "template." },
        { "broken[0]", "alpha", "Template cannot be instantiated" },
        { "blk[", "alpha", nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location);
        PlacerDevice device;
        const KvError result = device.placer().setPersonality(QString::fromUtf8(c.location), QString(),
                                                               QString::fromUtf8(c.templateId), Values());
        EXPECT_EQ(result.code, -1);
        if (c.message)
            EXPECT_EQ(result.message(), QString::fromUtf8(c.message));
        else
            EXPECT_FALSE(result.message().isEmpty());
        EXPECT_TRUE(device.ids().isEmpty());
    }
}

TEST(KvPersonalityPlacer, CreatesAndAutoConnectsTheSingleChoice)
{
    PlacerDevice device;
    // Creating the placer logs an evaluation of its own. Doing it here and clearing the log means
    // the entries compared below belong to setPersonality alone.
    device.placer();
    device.evaluator.log.clear();
    ASSERT_TRUE(device.placer()
                    .setPersonality(QStringLiteral("blk[0]"), QStringLiteral("Tuned"), QStringLiteral("alpha"),
                                    Values { { QStringLiteral("mode"), QStringLiteral("b") } })
                    .isSuccess());
    KvPersonality *placed = device.at("blk[0]");
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->lockReason(), QStringLiteral("Tuned"));
    EXPECT_EQ(device.value("blk[0]", "mode"), QStringLiteral("b"));
    EXPECT_EQ(device.value("blk[0]", "gain"), QStringLiteral("1"));
    // tx reaches one pin only and is connected to it, which places the pin's only template there; rx has three.
    EXPECT_EQ(device.connected("blk[0].tx[0]"), QStringLiteral("blk[0].tx[0] pin[0].pad[0]"));
    EXPECT_EQ(device.connected("blk[0].rx[0]"), QString());
    EXPECT_EQ(device.ids(), (QStringList { "blk[0]:alpha", "pin[0]:pin" }));
    // QStringList::value returns an empty string when the list is too short, so the check fails
    // cleanly if the constraint source was never asked.
    EXPECT_EQ(device.constraintQuestions.value(0), QStringLiteral("dev[0] blk[0]"));
    // Added and evaluated; values applied (the parameter tells the design, the placer notifies), evaluated.
    EXPECT_EQ(device.evaluator.log.mid(0, 6),
              (QStringList { "notify blk[0]:alpha", "evaluate", "evaluate", "notify blk[0]:alpha",
                             "notify blk[0]:alpha", "evaluate" }));
}

TEST(KvPersonalityPlacer, SameTemplateKeepsThePersonalityAndAppliesValuesInDeclaredOrder)
{
    PlacerDevice device;
    // Places alpha with its defaults first, gain 1 and mode a, so that the second call meets the
    // same template at the same location and has to reuse the object rather than make a new one.
    ASSERT_TRUE(device.placer().setPersonality("blk[0]", QString(), "alpha", Values()).isSuccess());
    KvPersonality *before = device.at("blk[0]");
    device.evaluator.log.clear();
    device.evaluator.seen.clear();
    // Four kinds of entry in one map: two editable parameters, one that is not editable and one
    // the template does not have. The last two are passed over without an error and leave no trace
    // in the log.
    const Values values { { "mode", "z" }, { "fixed", "changed" }, { "gain", "7" }, { "unknown", "x" } };
    ASSERT_TRUE(device.placer().setPersonality("blk[0]", "Locked", "alpha", values).isSuccess());
    EXPECT_EQ(device.at("blk[0]"), before);
    EXPECT_EQ(before->lockReason(), QStringLiteral("Locked"));
    EXPECT_EQ(device.value("blk[0]", "gain"), QStringLiteral("7"));
    EXPECT_EQ(device.value("blk[0]", "mode"), QStringLiteral("z"));
    EXPECT_EQ(device.value("blk[0]", "fixed"), QStringLiteral("f"));
    // The first notification and evaluation come before the values are applied, when the snapshot
    // still reads 1/a. Each applied value then adds two notifications and one evaluation: gain
    // gives 7/a and mode gives 7/z. That makes eight entries and three snapshots.
    EXPECT_EQ(device.evaluator.log,
              (QStringList { "notify blk[0]:alpha", "evaluate", "notify blk[0]:alpha", "notify blk[0]:alpha",
                             "evaluate", "notify blk[0]:alpha", "notify blk[0]:alpha", "evaluate" }));
    // Declared order, whatever the order of the map: gain before mode, an evaluation after each.
    EXPECT_EQ(device.evaluator.seen, (QStringList { "1/a", "7/a", "7/z" }));
}

// A mux has no value of its own: its arms take their connections by arm id, as the personality's records list
// them, whether the personality is placed anew or kept; a value under the mux's own id changes nothing.
TEST(KvPersonalityPlacer, MuxArmsTakeTheirValuesByArmId)
{
    PlacerDevice device;
    // Looks the mux up again on every call instead of keeping a pointer, so the same lambda serves
    // both placements. The static_cast relies on "sense" being the mux parameter of alpha.
    const auto arms = [&device] {
        const auto *mux = static_cast<parameters::KvParamMux *>(device.at("blk[0]")->param("sense"));
        return QStringList { mux->arms()[0]->value(), mux->arms()[1]->value() };
    };
    ASSERT_TRUE(device.placer()
                    .setPersonality("blk[0]", QString(), "alpha",
                                    Values { { "sense#MUX#1", "pin[1].pad[0]" }, { "sense", "pin[2].pad[0]" } })
                    .isSuccess());
    EXPECT_EQ(arms(), (QStringList { QString(), QStringLiteral("pin[1].pad[0]") }));

    // Alpha is already in place, so this call takes the path that keeps the personality. Arm 1 is
    // given the connection it already has and must still hold it, while the empty arm 0 receives
    // pin[2].
    const Values kept { { "sense#MUX#0", "pin[2].pad[0]" }, { "sense#MUX#1", "pin[1].pad[0]" } };
    ASSERT_TRUE(device.placer().setPersonality("blk[0]", QString(), "alpha", kept).isSuccess());
    EXPECT_EQ(arms(), (QStringList { QStringLiteral("pin[2].pad[0]"), QStringLiteral("pin[1].pad[0]") }));
}

// Sets up three connections on alpha: tx to pin[0] made automatically, rx to pin[2] and mux arm 1
// to pin[1] made by hand. Beta has tx but neither rx nor the mux, so after the replacement the tx
// net must survive and the other two must be gone.
TEST(KvPersonalityPlacer, ReplacingReleasesOnlyTheConnectionsTheNewTemplateLacks)
{
    PlacerDevice device;
    ASSERT_TRUE(device.placer().setPersonality("blk[0]", QString(), "alpha", Values()).isSuccess());
    // Used just until the replacement below, which takes this personality out of the element.
    KvPersonality *alpha = device.at("blk[0]");
    ASSERT_TRUE(alpha->setParamValue("rx[0]", "pin[2].pad[0]").isSuccess());
    ASSERT_TRUE(alpha->setParamValue("sense#MUX#1", "pin[1].pad[0]").isSuccess());
    ASSERT_EQ(device.connected("blk[0].rx[0]"), QStringLiteral("blk[0].rx[0] pin[2].pad[0]"));

    ASSERT_TRUE(device.placer().setPersonality("blk[0]", QString(), "beta", Values { { "gain", "5" } }).isSuccess());
    // The pins keep their personalities even though pin[1] and pin[2] have lost their nets. The
    // expected list runs by location and not by time of placement: beta was placed last and pin[2]
    // was connected before pin[1].
    EXPECT_EQ(device.ids(), (QStringList { "blk[0]:beta", "pin[0]:pin", "pin[1]:pin", "pin[2]:pin" }));
    EXPECT_EQ(device.value("blk[0]", "gain"), QStringLiteral("5"));
    EXPECT_EQ(device.connected("blk[0].tx[0]"), QStringLiteral("blk[0].tx[0] pin[0].pad[0]"));
    EXPECT_EQ(device.connected("blk[0].rx[0]"), QString());
    EXPECT_TRUE(device.netlist.armConnections("blk[0]:sense", 1).empty());
    EXPECT_TRUE(device.evaluator.log.contains("notify blk[0]:alpha removed"));
}

// The template lookup fails before the old personality is touched: the object, its gain of 9 and
// its tx net are unchanged, and no removal was ever announced. The log is not cleared here, so the
// last check covers the whole test.
TEST(KvPersonalityPlacer, AFailedReplaceKeepsTheOldPersonality)
{
    PlacerDevice device;
    ASSERT_TRUE(device.placer().setPersonality("blk[0]", "Mine", "alpha", Values { { "gain", "9" } }).isSuccess());
    KvPersonality *before = device.at("blk[0]");
    const KvError result = device.placer().setPersonality("blk[0]", QString(), "gamma", Values());
    EXPECT_EQ(result.message(), QStringLiteral("Unable to create personality at 'blk[0]'. Could not find the resource "
                                             "or personality template."));
    EXPECT_EQ(device.at("blk[0]"), before);
    EXPECT_EQ(device.value("blk[0]", "gain"), QStringLiteral("9"));
    EXPECT_EQ(device.connected("blk[0].tx[0]"), QStringLiteral("blk[0].tx[0] pin[0].pad[0]"));
    EXPECT_FALSE(device.evaluator.log.contains("notify blk[0]:alpha removed"));
}

// Covers a replacement that fails later than a lookup does. The new personality can be made, but
// the element refuses it because its id is taken, so the old one has to return as the same object
// and in its former position.
TEST(KvPersonalityPlacer, AReplacementTheElementRefusesPutsTheOldOneBack)
{
    PlacerDevice device;
    // A damaged design with two personalities at one location: the evaluator finds alpha there.
    for (const char *id : { "alpha", "beta" }) {
        // Goes straight to the element, because setPersonality would replace alpha by beta instead
        // of storing both. The element accepts them since ids combine location and template:
        // "blk[0]:alpha" and "blk[0]:beta" differ.
        auto stored = device.templates.createPersonality(id, KvVersion { 1, 0, -1, -1 }, {},
                                                         KvFitChipLocation::fromString("blk[0]"), QString());
        ASSERT_TRUE(device.element.addPersonality(stored.value()).isSuccess());
    }
    KvPersonality *alpha = device.at("blk[0]");
    ASSERT_EQ(alpha->id(), QStringLiteral("blk[0]:alpha"));
    const KvError result = device.placer().setPersonality("blk[0]", QString(), "beta", Values());
    EXPECT_EQ(result.message(), QStringLiteral("Personality with id 'blk[0]:beta' already exists"));
    EXPECT_EQ(device.ids(), (QStringList { "blk[0]:alpha", "blk[0]:beta" }));
    EXPECT_EQ(device.at("blk[0]"), alpha);
}

// An empty template id asks for removal. At a location where nothing is placed that succeeds and
// changes nothing, which the first call checks before the removal of a connected personality is
// tried.
TEST(KvPersonalityPlacer, RemovingClearsConnectionsAndDisconnectsTheBlock)
{
    PlacerDevice device;
    EXPECT_TRUE(device.placer().setPersonality("blk[0]", QString(), QString(), Values()).isSuccess());
    EXPECT_TRUE(device.ids().isEmpty());

    ASSERT_TRUE(device.placer().setPersonality("blk[0]", QString(), "alpha", Values()).isSuccess());
    ASSERT_TRUE(device.at("blk[0]")->setParamValue("sense#MUX#0", "pin[1].pad[0]").isSuccess());
    // A net that no parameter of the personality holds still reaches the block.
    device.netlist.setConnections("blk[0].sense[0]", { KvFitChipLocation::fromString("pin[2].pad[0]") });

    // Clearing the parameters' own connections would not be enough here, because the net on
    // sense[0] was written directly into the netlist. The removal must also disconnect the block's
    // ports, and the loop checks all three of them along with the record of mux arm 0.
    ASSERT_TRUE(device.placer().setPersonality("blk[0]", QString(), QString(), Values()).isSuccess());
    EXPECT_FALSE(device.at("blk[0]"));
    for (const char *terminal : { "blk[0].tx[0]", "blk[0].rx[0]", "blk[0].sense[0]" })
        EXPECT_EQ(device.connected(terminal), QString()) << terminal;
    EXPECT_TRUE(device.netlist.armConnections("blk[0]:sense", 0).empty());
}

// Neither pair[0], which offers alpha and beta, nor the port location blk[0].tx[0] leads to a
// placement, while pin[1] with its one template does. Repeating the call for pin[1] must not add a
// second personality.
TEST(KvPersonalityPlacer, EnsurePlacesOnlyASingleCandidate)
{
    PlacerDevice device;
    device.placer().ensurePersonality(KvFitChipLocation::fromString("pair[0]"));
    device.placer().ensurePersonality(KvFitChipLocation::fromString("blk[0].tx[0]"));
    EXPECT_TRUE(device.ids().isEmpty());
    device.placer().ensurePersonality(KvFitChipLocation::fromString("pin[1]"));
    EXPECT_EQ(device.ids(), QStringList { "pin[1]:pin" });
    // Reached through the pointer the personality design context holds.
    KvPersonalityPlacer *asHook = &device.placer();
    asHook->ensurePersonality(KvFitChipLocation::fromString("pin[1]"));
    EXPECT_EQ(device.ids(), QStringList { "pin[1]:pin" });
}

TEST(KvPersonalityPlacer, AppliesSatisfiableConstraintsInOrder)
{
    PlacerDevice device;
    // The unsatisfiable constraint on "mode" is skipped, so mode stays at its default a, and the
    // one naming a parameter alpha lacks is passed over without failing the placement. Gain goes
    // from 1 to 4 and then to 6.
    device.constraints = { std::make_shared<PlacerConstraint>("gain", "4"),
                           std::make_shared<PlacerConstraint>("mode", "never", false),
                           std::make_shared<PlacerConstraint>("missing", "1"),
                           std::make_shared<PlacerConstraint>("gain", "6") };
    ASSERT_TRUE(device.placer().setPersonality("blk[0]", QString(), "alpha", Values()).isSuccess());
    // The second gain constraint sees the first one's fix and replaces it.
    EXPECT_EQ(device.value("blk[0]", "gain"), QStringLiteral("6"));
    EXPECT_EQ(device.value("blk[0]", "mode"), QStringLiteral("a"));
}

// A personality already in the element when the placer is built gets one evaluation and no
// notification, and its free ports are left alone. Unlike setPersonality, construction makes no
// connections; tx is joined to pin[0] once autoConnectAll is called.
TEST(KvPersonalityPlacer, ConstructionGivesStoredPersonalitiesTheirContextAndAutoConnectAllConnects)
{
    PlacerDevice device;
    auto stored = device.templates.createPersonality("alpha", KvVersion { 1, 0, -1, -1 }, {},
                                                     KvFitChipLocation::fromString("blk[0]"), QString());
    ASSERT_TRUE(stored.isSuccess());
    ASSERT_TRUE(device.element.addPersonality(stored.value()).isSuccess());
    device.placer();
    EXPECT_EQ(device.evaluator.log, QStringList { "evaluate" });
    EXPECT_EQ(device.connected("blk[0].tx[0]"), QString());
    device.placer().autoConnectAll();
    EXPECT_EQ(device.connected("blk[0].tx[0]"), QStringLiteral("blk[0].tx[0] pin[0].pad[0]"));
}

// Both personalities hold a "peer" value, but just the one equal to the old name changes, from
// "pin_0" to "left". The other keeps "other", which shows that the rename compares values and does
// not overwrite every block parameter.
TEST(KvPersonalityPlacer, RenamesBlockReferences)
{
    PlacerDevice device;
    ASSERT_TRUE(device.placer().setPersonality("blk[0]", QString(), "alpha", Values()).isSuccess());
    ASSERT_TRUE(device.placer().setPersonality("pair[0]", QString(), "alpha", Values()).isSuccess());
    device.at("blk[0]")->param("peer")->storeValue("pin_0");
    device.at("pair[0]")->param("peer")->storeValue("other");
    device.placer().replaceParameterReferences("pin_0", "left");
    EXPECT_EQ(device.value("blk[0]", "peer"), QStringLiteral("left"));
    EXPECT_EQ(device.value("pair[0]", "peer"), QStringLiteral("other"));
}

} // namespace

namespace {

using personalities::KvPersonalityExprEval;

// The example part with its real chip, routing graph, evaluator and the example library's touch and counter
// templates, and an empty design.
struct PlacerExampleDevice
{
    // The order of the steps matters. The environment gets its schema registry and template
    // manager before files are read with it, the chip is built from the opened device, and the
    // graph, evaluator and device data are built from the chip. The placer comes last because it
    // takes pointers to the rest. No constraint source is set, in contrast to PlacerDevice.
    PlacerExampleDevice()
    {
        environment.schemaRegistry = &registry;
        environment.templateManager = &templates;
        for (const char *file : { "touch/tvk52zedo-1.0.kvpersonality", "timer/tvk5counter-1.0.kvpersonality",
                                  "timer/tvk5counter-2.0.kvpersonality" }) {
            auto [error, info] = personalities::readPersonalityFile(
                QFileInfo(QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/personalities-1.0/"
                                         "personalities/")
                          + QString::fromUtf8(file)),
                environment);
            // GoogleTest's fatal ASSERT macros cannot be used in a constructor, so a file that
            // fails to load is reported here and then skipped by the null check, and the remaining
            // files are still read.
            EXPECT_TRUE(error.isSuccess()) << error.message().toStdString();
            if (info)
                templates.addTemplate(std::move(info));
        }
        device = library.open(QStringLiteral("TVK52A-32QFN"));
        chip = std::make_unique<fitter::fitlib::KvFitChip>(fitter::fitlib::buildFitChip(*device));
        graph = fitter::router::makeRoutingGraph(*chip->root, chip->data.muxes);
        // The evaluator receives a function that lists the element's personalities rather than a
        // fixed list. It collects them on each call, so those the placer adds or removes
        // afterwards are seen.
        evaluator = std::make_unique<KvPersonalityExprEval>(
            chip->root.get(), device.get(), QStringLiteral("TVK52A-32QFN[0]"), QStringLiteral("TVK52A-32QFN"),
            &environment, KvPersonalityExprEval::IpBlockTable(), QFileInfo(),
            [this] {
                std::vector<const KvPersonality *> stored;
                element.forEachPersonality([&](KvPersonality *personality) {
                    stored.push_back(personality);
                    return true;
                });
                return stored;
            },
            nullptr);
        data = std::make_unique<KvDesignDeviceData>(QStringLiteral("TVK52A-32QFN[0]"), QStringLiteral("TVK52A-32QFN"),
                                                    device.get(), chip->root.get(), &netlist, graph.get(),
                                                    &environment, nullptr, nullptr, &fitter::router::reachablePorts);
        placer = std::make_unique<KvPersonalityPlacer>(&templates, data.get(), &element, evaluator.get());
    }

    QString connectedTo(const char *terminal)
    {
        QStringList texts;
        for (const KvFitChipLocation &location : netlist.getConnectedTerminals(QString::fromUtf8(terminal)))
            texts << location.text;
        return texts.join(QLatin1Char(' '));
    }

    xml_utils::KvXmlSchemaRegistry registry { KvVersion(1, 0) };
    content::KvPersonalityTemplateManager templates { personalities::KvTemplateUpgradeMap() };
    KvBackendEnvironment environment;
    orvia::test::KvExampleLibrary library;
    std::unique_ptr<devicedb::KvDcDevice> device;
    std::unique_ptr<fitter::fitlib::KvFitChip> chip;
    std::unique_ptr<fitter::router::KvRoutingGraph> graph;
    projmgmt::KvDesignFileElementPersonalities element { &templates };
    KvDesignNetlist netlist;
    std::unique_ptr<KvPersonalityExprEval> evaluator;
    std::unique_ptr<KvDesignDeviceData> data;
    std::unique_ptr<KvPersonalityPlacer> placer;
};

// Repeats the removal check on a real chip tree, where the block sits two levels deep. One
// connection is made through mux arm 0 and another is written straight into the netlist for
// sense[1], and removal has to clear both.
TEST(KvPersonalityPlacer, PlacesAndRemovesTheExampleTouchBlock)
{
    PlacerExampleDevice example;
    ASSERT_TRUE(example.placer
                    ->setPersonality("zedo[0].zedo[0]", QString(), "tvk52zedo", Values { { "SensorCount", "2" } })
                    .isSuccess());
    KvPersonality *touch = example.evaluator->personalityById("zedo[0].zedo[0]");
    ASSERT_TRUE(touch);
    EXPECT_EQ(touch->id(), QStringLiteral("zedo[0].zedo[0]:tvk52zedo"));
    EXPECT_EQ(touch->param("SensorCount")->value(), QStringLiteral("2"));

    ASSERT_TRUE(touch->setParamValue("sense#MUX#0", "ioss[0].port[1].pin[0]").isSuccess());
    // A net on the block's second sensing port, which no parameter of the personality holds.
    example.netlist.setConnections("zedo[0].zedo[0].sense[1]",
                                   { KvFitChipLocation::fromString("ioss[0].port[1].pin[5]") });
    // Confirms that the arm connection was really recorded, since the check for an empty record
    // after the removal would otherwise pass without proving anything.
    ASSERT_FALSE(example.netlist.armConnections("zedo[0].zedo[0]:sense", 0).empty());

    ASSERT_TRUE(example.placer->setPersonality("zedo[0].zedo[0]", QString(), QString(), Values()).isSuccess());
    EXPECT_FALSE(example.evaluator->personalityById("zedo[0].zedo[0]"));
    EXPECT_TRUE(example.netlist.armConnections("zedo[0].zedo[0]:sense", 0).empty());
    EXPECT_EQ(example.connectedTo("zedo[0].zedo[0].sense[1]"), QString());
}

// The service lists templates by key (id and version) and its clients hand the key back: the personality's own
// template, by id or by key, keeps the personality and its values; another version of it replaces the personality.
TEST(KvPersonalityPlacer, TheOwnTemplateByIdOrKeyKeepsThePersonalityAndItsValues)
{
    const struct
    {
        const char *templateId;
        bool kept;
        const char *version;
        const char *runMode;
    } cases[] = {
        { "tvk5counter", true, "1.0", "oneshot" },
        { "tvk5counter-1.0", true, "1.0", "oneshot" },
        { "tvk5counter-2.0", false, "2.0", "continuous" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.templateId);
        PlacerExampleDevice example;
        const QString counter = QStringLiteral("tcpwm[0].cnt[0]");
        ASSERT_TRUE(example.placer->setPersonality(counter, QString(), "tvk5counter-1.0",
                                                   Values { { "RunMode", "oneshot" } })
                        .isSuccess());
        KvPersonality *placed = example.evaluator->personalityById(counter);
        ASSERT_TRUE(placed);
        ASSERT_EQ(placed->param("RunMode")->value(), QStringLiteral("oneshot"));

        // Passes no values, so what RunMode reads afterwards shows whether the personality was
        // kept. In the first two cases "oneshot" survives; with the 2.0 key a new personality is
        // made, the earlier value is not carried over and it reads "continuous". The lock reason
        // "Held" must arrive in all three cases.
        ASSERT_TRUE(example.placer->setPersonality(counter, QStringLiteral("Held"), QString::fromUtf8(c.templateId),
                                                   Values())
                        .isSuccess());
        KvPersonality *now = example.evaluator->personalityById(counter);
        ASSERT_TRUE(now);
        EXPECT_EQ(now == placed, c.kept);
        EXPECT_EQ(now->templateData()->version().toString(false), QString::fromUtf8(c.version));
        EXPECT_EQ(now->param("RunMode")->value(), QString::fromUtf8(c.runMode));
        EXPECT_EQ(now->lockReason(), QStringLiteral("Held"));
    }
}

// Versions 1.0 and 2.0 of the counter can both be placed at this location, yet they count as one
// choice because they share an id. That differs from pair[0] in the hand-built fixture, where two
// ids are on offer and nothing is placed.
TEST(KvPersonalityPlacer, EnsurePlacesTheExampleCounterWhoseVersionsShareOneId)
{
    PlacerExampleDevice example;
    example.placer->ensurePersonality(KvFitChipLocation::fromString("tcpwm[0].cnt[0]"));
    KvPersonality *counter = example.evaluator->personalityById("tcpwm[0].cnt[0]");
    ASSERT_TRUE(counter);
    // Placed by template id: the first usable template of that id in catalogue order is the one made.
    EXPECT_EQ(counter->id(), QStringLiteral("tcpwm[0].cnt[0]:tvk5counter"));
    EXPECT_EQ(counter->templateData()->version().toString(false), QStringLiteral("1.0"));
}

} // namespace
