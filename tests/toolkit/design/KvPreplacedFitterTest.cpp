/*
 * Runs placed designs on a small example chip through the fitter and checks the routes, errors and
 * notices that come out. A FitterTestDevice holds its own netlist, evaluator and notices;
 * KvPreplacedFitter points to such devices and owns the code generator it hands the routes to. A
 * test fills a netlist, calls deviceRouting or generate, and reads the outcome from the fitter or
 * from what FitterTestCodeGen recorded. Results are kept per device, so a test that changes a
 * device's input after a first result must mark its evaluator dirty. The final test uses the real
 * generator and reads its files.
 */
#include "toolkit/design/KvPreplacedFitter.h"

#include "base/KvSettingsStore.h"
#include "tests/toolkit/codegen/KvFakePersonalityEvaluator.h"
#include "tests/toolkit/fitter/KvExampleChip.h"
#include "toolkit/codegen/IKvCodeGenDevice.h"
#include "toolkit/design/KvDesignNetlist.h"
#include "toolkit/devicedb/KvHwBlockProfileLookup.h"
#include "toolkit/fitter/fitlib/KvFitChipBuild.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/projmgmt/KvDesignFileElementNetlist.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <memory>

using namespace orvia::config_toolkit;
using namespace orvia::test;
using config_hw::KvDesignNetlist;
using config_hw::codegen::KvDesignRoutingData;
using fitter::IKvFitterDevice;
using fitter::KvPreplacedFitter;
using personalities::KvDesignNotice;

namespace {

const QString fitterPart = QStringLiteral("TVK52A-32QFN");

// One example device with a netlist of the test's own, a fake evaluator and the validator's notices as set; to the
// code generator it shows its architecture view, no personalities and the connectivity of its chip.
class FitterTestDevice : public IKvFitterDevice, public config_hw::codegen::IKvCodeGenDevice
{
public:
    // The chip is built from the opened device, and the graph from the chip's location tree and
    // muxes. Members are initialised in the order of their declarations, whatever this list says,
    // so m_device, m_chip and m_graph must stay declared in that order.
    FitterTestDevice(KvExampleLibrary &library, const std::string &id)
        : m_id(id)
        , m_device(library.open(fitterPart))
        , m_chip(fitter::fitlib::buildFitChip(*m_device))
        , m_graph(fitter::router::makeRoutingGraph(*m_chip.root, m_chip.data.muxes))
    {
    }

    std::string deviceId() const override { return m_id; }
    QString partNumber() const override { return fitterPart; }
    devicedb::KvLocationNode &locationRoot() override { return *m_chip.root; }
    fitter::router::KvRoutingGraph &routingGraph() override { return *m_graph; }
    // Hands out the public field itself, so nets that a test adds between two runs are there the
    // next time the fitter reads the netlist.
    const KvDesignNetlist &netlist() const override { return designNetlist; }
    personalities::IKvPersonalityEvaluator &evaluator() override { return fakeEvaluator; }
    std::vector<KvDesignNotice> validationNotices() override { return validatorNotices; }

    // appendArchViewProfiles fills a QList while the interface wants a std::vector, so the
    // profiles are copied over.
    std::vector<devicedb::KvHwBlockProfile> archViewProfiles() const override
    {
        QList<devicedb::KvHwBlockProfile> profiles;
        devicedb::appendArchViewProfiles(profiles, *m_device);
        return { profiles.begin(), profiles.end() };
    }
    std::vector<config_hw::codegen::KvCodeGenPersonality> personalities() override { return {}; }
    void resetCodeGenerator() override {}
    // The first callback returns the location text unchanged and the second an empty list,
    // whatever they are asked.
    std::vector<std::unique_ptr<config_hw::codegen::IKvConnectivityGenContributor>> createContributors() override
    {
        return config_hw::codegen::makeDeviceContributors(
            m_chip, [](const QString &location) { return location; }, [](const QString &) { return QStringList(); });
    }

    KvDesignNetlist designNetlist;
    KvFakePersonalityEvaluator fakeEvaluator;
    std::vector<KvDesignNotice> validatorNotices;

private:
    std::string m_id;
    std::unique_ptr<devicedb::KvDcDevice> m_device;
    fitter::fitlib::KvFitChip m_chip;
    std::unique_ptr<fitter::router::KvRoutingGraph> m_graph;
};

// Keeps what it was asked to write and answers with the result the test chose.
class FitterTestCodeGen : public config_hw::codegen::IKvCodeGen
{
public:
    // Records before it looks at failure, so a run that was told to fail still leaves its routes
    // and notice count behind. The routing is copied, since the argument need not outlive the
    // call.
    KvResultOrError<std::vector<QFileInfo>> generate(const KvDesignRoutingData &routing,
                                                     const std::vector<KvDesignNotice> &notices) override
    {
        ++runs;
        lastRouting = routing;
        lastNoticeCount = notices.size();
        if (failure)
            return *failure;
        return std::vector<QFileInfo>();
    }
    KvError clean() override { return KvError::success(); }

    int runs = 0;
    KvDesignRoutingData lastRouting;
    std::size_t lastNoticeCount = 0;
    // Unset, generate succeeds with an empty list of files; set, it is returned after the run has
    // been counted.
    std::optional<KvError> failure;
};

fitter::fitlib::KvFitChipLocation fitterLocation(const char *text)
{
    return fitter::fitlib::KvFitChipLocation(QString::fromUtf8(text));
}

// A mux from the pins to a Zedo sense terminal; the first arm's route may be locked onto one switch.
std::shared_ptr<projmgmt::KvDesignFileMuxData> senseMux(const char *name, const char *common,
                                                        std::initializer_list<const char *> pins,
                                                        const char *lockedSwitch = nullptr)
{
    auto mux = std::make_shared<projmgmt::KvDesignFileMuxData>();
    mux->name = QString::fromUtf8(name);
    mux->commonLocations = { fitterLocation(common) };
    int arm = 0;
    // Arms are numbered from 0 in the order of the pins, and the number serves both as the key in
    // the map and as the arm's own index. With pin[2] and pin[5] given, arm 0 gets pin[2] and arm
    // 1 gets pin[5].
    for (const char *pin : pins) {
        auto data = std::make_shared<projmgmt::KvDesignFileMuxArmData>();
        data->index = arm;
        data->ports = { fitterLocation(pin) };
        mux->arms[arm++] = std::move(data);
    }
    if (lockedSwitch) {
        auto route = std::make_unique<projmgmt::KvDesignFileLockedRouteData>();
        route->switches = { QString::fromUtf8(lockedSwitch) };
        // A locked route is keyed by the common terminal and the arm index, so the 0 ties the lock
        // to the first pin.
        mux->lockedRoutes[{ fitterLocation(common), 0 }] = std::move(route);
    }
    return mux;
}

// The netlist element of an example design, read as the design file reads it.
void readExampleNetlist(const char *design, projmgmt::KvDesignFileElementNetlist &element)
{
    // KV_SOURCE_DIR has to expand to a string literal, as it is joined to the path at compile
    // time.
    QFile file(QStringLiteral(KV_SOURCE_DIR "/examples/designs/") + QString::fromUtf8(design));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);
    int version = 0;
    // Moves on until the reader stands on the Netlist start tag, where readXml takes over. The
    // Design element is passed on the way, so its version is known by then; toInt gives 0 if the
    // attribute is absent or not a number. Without a Netlist element, or on a parse error, the
    // loop ends through atEnd.
    while (!reader.atEnd() && !(reader.isStartElement() && reader.name() == QLatin1String("Netlist"))) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Design"))
            version = reader.attributes().value(QStringLiteral("version")).toInt();
    }
    element.readXml(reader, version);
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
}

// The sensing mux of the example touch design's netlist element, with the common terminal that the design netlist
// gives it: the Zedo channel's sense terminal. The design's net to the Zedo block's modulator terminal stays out: the
// example chip has no such port.
void readTouchNetlist(KvDesignNetlist &netlist)
{
    projmgmt::KvDesignFileElementNetlist element;
    // An ASSERT inside a helper returns from that helper alone, so this wrapper is needed to stop
    // the calling function too. The tests wrap readTouchNetlist for the same reason.
    ASSERT_NO_FATAL_FAILURE(readExampleNetlist("touch.orvia", element));
    for (const auto &mux : element.muxes()) {
        mux->commonLocations = { fitterLocation("zedo[0].zedo[0].sense[0]") };
        netlist.addMux(mux);
    }
}

// In these tests severity 0 together with rootCause makes a configuration error; severity 1, or an
// error that is not a root cause, does not.
KvDesignNotice fitterNotice(int severity, bool rootCause, const char *message)
{
    KvDesignNotice notice;
    notice.severity = severity;
    notice.isRootCause = rootCause;
    notice.message = QString::fromUtf8(message);
    return notice;
}

class KvPreplacedFitterTest : public ::testing::Test
{
protected:
    KvPreplacedFitterTest()
    {
        // The generator is moved into the fitter, so its address is taken first. writer stays
        // valid as long as the fitter lives and lets a test read the records or set failure.
        auto codeGen = std::make_unique<FitterTestCodeGen>();
        writer = codeGen.get();
        fitter = std::make_unique<KvPreplacedFitter>(std::vector<IKvFitterDevice *> { &first, &second },
                                                     std::move(codeGen));
    }

    KvExampleLibrary library;
    // The devices open their part from library and so are declared after it. Both are the same
    // part; the [1] in the second id keeps their entries apart in the routing map.
    FitterTestDevice first { library, "TVK52A-32QFN" };
    FitterTestDevice second { library, "TVK52A-32QFN[1]" };
    FitterTestCodeGen *writer = nullptr;
    // Declared last and so destroyed first, while the devices it points to still exist.
    std::unique_ptr<KvPreplacedFitter> fitter;
};

} // namespace

// The router gets its work bounds from the settings through the fitter, which owns them: unset, not a number or not
// positive keeps the router's default.
TEST(KvPreplacedFitterKeys, TheWorkBoundsComeFromTheSettings)
{
    using fitter::router::KvRouterOptions;
    // A row pairs a settings key with its default and with the option it fills, given as a pointer
    // to member, so one loop can check both bounds in the same way.
    const struct
    {
        const char *key;
        std::size_t fallback;
        std::size_t KvRouterOptions::*bound;
    } bounds[] = { { KvRouterOptions::maxWorkUnitsSetting, fitter::router::KvRouteSearch::defaultMaxWorkUnits,
                     &KvRouterOptions::maxWorkUnits },
                   { KvRouterOptions::maxRunWorkUnitsSetting, KvRouterOptions::defaultMaxRunWorkUnits,
                     &KvRouterOptions::maxRunWorkUnits } };
    const struct
    {
        const char *setting; // null: unset
        std::size_t bound;   // 0: the default
    } cases[] = { { nullptr, 0 }, { "100", 100 }, { "none", 0 }, { "0", 0 }, { "200000", 200000 } };
    for (const auto &b : bounds) {
        const QString key = QString::fromLatin1(b.key);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(b.key) + " = " + (c.setting ? c.setting : "unset"));
            if (c.setting)
                openSettingsStore()->setValue(key, QString::fromLatin1(c.setting));
            else
                openSettingsStore()->remove(key);
            // The options are read afresh after the store has changed. For "100" the bound must be
            // 100, while "none" and "0" must give the fallback of the row.
            const KvRouterOptions options = fitter::routerOptions();
            EXPECT_EQ(options.*b.bound, c.bound ? c.bound : b.fallback);
            // These two values must stay the same whichever bound is being set.
            EXPECT_EQ(options.maxIterations, 200);
            EXPECT_EQ(options.historyFactor, 0.23);
        }
        // The value outlives the call that stored it, so the key is taken out again. Otherwise
        // 200000, the last case, would stay in force for code that runs later.
        openSettingsStore()->remove(key);
    }
}

TEST(KvPreplacedFitterKeys, ResourceKeysAndConfigurationErrors)
{
    // A key is the name in lower case, with brackets dropped and dots turned into underscores:
    // a[1].b[2].c gives a1_b2_c. The row starting with Z@ holds the ASCII neighbours of the letter
    // ranges, of which only the brackets may change. The last row needs Unicode lower casing,
    // where one capital letter becomes two code points and the text grows.
    const struct
    {
        const char *qualified;
        const char *key;
    } keys[] = {
        { "Abc[3].Wire_X", "abc3_wire_x" },
        { "a[1].b[2].c", "a1_b2_c" },
        { "P0_0", "p0_0" },
        { "ioss[0].pad_amuxa_2", "ioss0_pad_amuxa_2" },
        { "", "" },
        { "[].[]", "_" },
        { "Z@[9]`{", "z@9`{" },
        { "\xc3\x84rger[1].\xc4\xb0", "\xc3\xa4rger1_i\xcc\x87" },
    };
    for (const auto &c : keys)
        EXPECT_EQ(fitter::resourceKey(QString::fromUtf8(c.qualified)), QString::fromUtf8(c.key));

    EXPECT_EQ(fitter::configurationErrors({}), KvError::success());
    // An error that is not a root cause and a root cause that is a warning both leave the result a
    // success.
    EXPECT_TRUE(fitter::configurationErrors({ fitterNotice(0, false, "x"), fitterNotice(1, true, "y") }).isSuccess());
    // Of these four, only m1 and m2 have severity 0 and are root causes. They appear in the order
    // given, one to a line with four spaces of indent, under a fixed heading. Later tests compare
    // whole messages in this form.
    const KvError errors = fitter::configurationErrors(
        { fitterNotice(0, true, "m1"), fitterNotice(1, true, "warn"), fitterNotice(0, false, "later"),
          fitterNotice(0, true, "m2") });
    EXPECT_EQ(errors.code, -1);
    EXPECT_EQ(errors.message(), QStringLiteral("Errors exist in the project's configuration:\n    m1\n    m2"));
}

TEST_F(KvPreplacedFitterTest, RoutesEachDeviceOnceAndHandsTheRoutesToTheCodeGenerator)
{
    // Two arms on one common terminal give two connections and so two routes. The lock names its
    // switch by resource key, the lower-case form that resourceKey makes.
    first.designNetlist.addMux(senseMux("zedo[0].zedo[0]:sense", "zedo[0].zedo[0].sense[0]",
                                        { "ioss[0].port[0].pin[2]", "ioss[0].port[1].pin[5]" }, "ioss0_pad_amuxa_2"));
    // The warning must reach the writer, as the notice count below shows, and must not fail the
    // run.
    const KvError result = fitter->generate({ fitterNotice(1, true, "a warning") });
    EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
    ASSERT_EQ(writer->runs, 1);
    EXPECT_EQ(writer->lastNoticeCount, 1u);
    // The second device has nothing to route and so no entry.
    ASSERT_EQ(writer->lastRouting.size(), 1u);
    const auto &routes = writer->lastRouting.at("TVK52A-32QFN");
    EXPECT_EQ(routes.size(), 2u);
    bool lockedSwitchRouted = false;
    // Searches the trees of both connections, this time by the qualified name of the switch that
    // the lock gave by key.
    for (const auto &[connection, tree] : routes) {
        for (const auto &entry : tree)
            lockedSwitchRouted = lockedSwitchRouted || entry.first->qualifiedName() == "ioss[0].pad_amuxa_2";
    }
    EXPECT_TRUE(lockedSwitchRouted);

    // Kept: a second run neither evaluates nor routes again; a dirty evaluator drops only its own device.
    EXPECT_EQ(first.fakeEvaluator.evaluations, 1);
    fitter->generate({});
    EXPECT_EQ(first.fakeEvaluator.evaluations, 1);
    fitter->resetRoutes("no such device");
    // Equal addresses show that two calls in a row return the stored result itself and not a copy.
    EXPECT_EQ(&fitter->deviceRouting(first), &fitter->deviceRouting(first));
    // The first generate evaluated the second device too, although it has nothing to route, so its
    // count goes from 1 to 2 here.
    second.fakeEvaluator.markDirty();
    fitter->generate({});
    EXPECT_EQ(first.fakeEvaluator.evaluations, 1);
    EXPECT_EQ(second.fakeEvaluator.evaluations, 2);
    first.fakeEvaluator.markDirty();
    fitter->generate({});
    EXPECT_EQ(first.fakeEvaluator.evaluations, 2);
    EXPECT_EQ(writer->lastRouting.at("TVK52A-32QFN").size(), 2u);

    // Reaches the evaluators of both devices, so both counts rise from 2 to 3.
    EXPECT_TRUE(fitter->markEvaluatorsDirty().isSuccess());
    fitter->generate({});
    EXPECT_EQ(first.fakeEvaluator.evaluations, 3);
    EXPECT_EQ(second.fakeEvaluator.evaluations, 3);
}

TEST_F(KvPreplacedFitterTest, ValidatorRootCauseErrorsStopRoutingOthersDoNot)
{
    first.designNetlist.addMux(
        senseMux("zedo[0].zedo[0]:sense", "zedo[0].zedo[0].sense[0]", { "ioss[0].port[0].pin[2]" }));
    // An error that only follows from another and a warning that is a root cause: neither may stop
    // the routing.
    first.validatorNotices = { fitterNotice(0, false, "follows"), fitterNotice(1, true, "warned") };
    EXPECT_TRUE(fitter->deviceRouting(first).error.isSuccess());
    EXPECT_EQ(fitter->deviceRouting(first).routes.size(), 1u);

    first.validatorNotices.push_back(fitterNotice(0, true, "broken"));
    // The good result from above is still kept, so without this call the added notice would have
    // no effect.
    first.fakeEvaluator.markDirty();
    // Before :: the compiler looks for namespaces and types only, so fitter::KvDeviceRouting means
    // the namespace even though the fixture has a member called fitter.
    const fitter::KvDeviceRouting &refused = fitter->deviceRouting(first);
    EXPECT_EQ(refused.error.message(), QStringLiteral("Errors exist in the project's configuration:\n    broken"));
    // The earlier route is gone, and the refusal is told by the error alone; the validator's
    // notices are not repeated as routing notices.
    EXPECT_TRUE(refused.routes.empty());
    EXPECT_TRUE(refused.notices.empty());
}

TEST_F(KvPreplacedFitterTest, TwoNetsFixingOneSwitchAreShortedAndNotRouted)
{
    // Both muxes take the same pin and are locked onto the same switch but end at different
    // terminals, sense[0] and sense[1], so that switch would tie two nets together.
    first.designNetlist.addMux(
        senseMux("zedo[0].zedo[0]:a", "zedo[0].zedo[0].sense[0]", { "ioss[0].port[0].pin[2]" }, "ioss0_pad_amuxa_2"));
    first.designNetlist.addMux(
        senseMux("zedo[0].zedo[0]:b", "zedo[0].zedo[0].sense[1]", { "ioss[0].port[0].pin[2]" }, "ioss0_pad_amuxa_2"));
    const fitter::KvDeviceRouting &routing = fitter->deviceRouting(first);
    ASSERT_TRUE(routing.error.isFailure());
    EXPECT_TRUE(routing.routes.empty());
    EXPECT_TRUE(routing.error.message().startsWith(QStringLiteral("Nets are shorted by resources: ")))
        << routing.error.message().toStdString();
    EXPECT_TRUE(routing.error.message().contains(QStringLiteral("ioss0_pad_amuxa_2")));
    ASSERT_FALSE(routing.notices.empty());
    QStringList names;
    for (const KvDesignNotice &notice : routing.notices) {
        // The checks below index ownerPath, so its size is asserted first. The path holds the
        // device id and then the resource key, and the displayed path and the message repeat that
        // key.
        ASSERT_EQ(notice.ownerPath.size(), 2);
        EXPECT_EQ(notice.ownerPath[0], QStringLiteral("TVK52A-32QFN"));
        EXPECT_EQ(notice.ownerPathDisplay, QStringLiteral("TVK52A-32QFN: ") + notice.ownerPath[1]);
        EXPECT_EQ(notice.message, QStringLiteral("The routing resource '%1' shorts two nets").arg(notice.ownerPath[1]));
        EXPECT_EQ(notice.severity, 0);
        EXPECT_TRUE(notice.isRootCause);
        names << notice.ownerPath[1];
    }
    // The error sums up the notices: the same keys in the same order, joined with commas.
    EXPECT_EQ(routing.error.message(), QStringLiteral("Nets are shorted by resources: ") + names.join(", "));
    // The locked switch and its two wires, each wire under the owner of its joined group.
    EXPECT_EQ(names, QStringList({ "ioss0_pad2", "ioss0_pad_amuxa_2", "p0_0" }));
    // Checks the ordering rule apart from the exact names above: shorted resources are listed by
    // the text of their keys.
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);

    // The code is still written, without this device's routes; its notices then fail the generation.
    std::vector<KvDesignNotice> all(routing.notices.begin(), routing.notices.end());
    const KvError result = fitter->generate(all);
    EXPECT_EQ(writer->runs, 1);
    // The first device's routing failed and the second has no nets, so neither has an entry.
    EXPECT_TRUE(writer->lastRouting.empty());
    EXPECT_TRUE(result.message().startsWith(QStringLiteral("Errors exist in the project's configuration:\n    "
                                                           "The routing resource '")));
}

TEST_F(KvPreplacedFitterTest, NetBuildingAndRoutingFailuresBecomeRoutingResultsNotices)
{
    first.designNetlist.addMux(
        senseMux("zedo[0].zedo[0]:a", "zedo[0].zedo[0].sense[0]", { "ioss[0].port[0].pin[2]" }));
    // The second device's two sensing muxes take the same pin, whose pad neither can leave to the other (nor the
    // channel's one select).
    second.designNetlist.addMux(
        senseMux("zedo[0].zedo[0]:a", "zedo[0].zedo[0].sense[0]", { "ioss[0].port[0].pin[2]" }));
    second.designNetlist.addMux(
        senseMux("zedo[0].zedo[0]:b", "zedo[0].zedo[0].sense[1]", { "ioss[0].port[0].pin[2]" }));

    // No generate has run yet; deviceRouting produces the result on demand.
    const fitter::KvDeviceRouting &overused = fitter->deviceRouting(second);
    ASSERT_TRUE(overused.error.isFailure());
    EXPECT_TRUE(overused.error.message().startsWith(QStringLiteral("Resources '")))
        << overused.error.message().toStdString();
    EXPECT_TRUE(overused.error.message().contains(QStringLiteral("pad[2]")))
        << overused.error.message().toStdString();
    EXPECT_TRUE(overused.routes.empty());
    // Shorts give one notice per resource, but a routing failure gives a single notice that holds
    // the whole error message.
    ASSERT_EQ(overused.notices.size(), 1u);
    const KvDesignNotice &notice = overused.notices[0];
    // The path uses the device id with its [1], while the displayed text below leaves the [1] out.
    EXPECT_EQ(notice.ownerPath, QStringList({ "TVK52A-32QFN[1]", "" }));
    EXPECT_EQ(notice.ownerPathDisplay, QStringLiteral("TVK52A-32QFN: Routing Results"));
    EXPECT_EQ(notice.message, overused.error.message());
    EXPECT_TRUE(notice.isRootCause);

    // The first device's routes are written; the second's routing message comes back as a configuration error.
    std::vector<KvDesignNotice> all = overused.notices;
    // generate reports the second device's notice, and yet the writer has received the first
    // device's route.
    EXPECT_EQ(fitter->generate(all).message(),
              QStringLiteral("Errors exist in the project's configuration:\n    ") + notice.message);
    EXPECT_EQ(writer->lastRouting.size(), 1u);
    EXPECT_EQ(writer->lastRouting.count("TVK52A-32QFN"), 1u);

    // A terminal without a port fails net building.
    auto net = std::make_shared<projmgmt::KvDesignFileNetData>();
    // The second port names a terminal for which the chip has no port, and the error quotes it in
    // full.
    net->ports = { fitterLocation("ioss[0].port[0].pin[3]"), fitterLocation("zedo[0].zedo[9].sense[0]") };
    first.designNetlist.addNet(net);
    // The generate above stored a good result for this device, so the added net counts only once
    // the evaluator is dirty.
    first.fakeEvaluator.markDirty();
    const fitter::KvDeviceRouting &missing = fitter->deviceRouting(first);
    EXPECT_EQ(missing.error.message(), QStringLiteral("Could not find port for zedo[0].zedo[9].sense[0]"));
    ASSERT_EQ(missing.notices.size(), 1u);
    EXPECT_EQ(missing.notices[0].message, missing.error.message());

    // A failure of the code generator is returned as it is.
    writer->failure = KvError(-1, QStringLiteral("Code generation errors:\n\t- Unable to create directory.\n"));
    // The routing of both devices has failed by now, but no notices are handed in, so the writer's
    // own error is what comes back, code and text alike.
    EXPECT_EQ(fitter->generate({}), *writer->failure);
}

// Three nets of output enables that have no route, beside the example trigger design's own: whatever the order the
// netlist lists them in, the refusal names the first of them in the design's order of nets, by their ports.
TEST_F(KvPreplacedFitterTest, OfSeveralNetsWithoutARouteTheFirstInTheDesignsOrderIsNamed)
{
    // The element and the three extra nets live outside the loop, and the devices built in it
    // share them.
    projmgmt::KvDesignFileElementNetlist element;
    ASSERT_NO_FATAL_FAILURE(readExampleNetlist("triggers-dsi.orvia", element));
    std::vector<std::shared_ptr<projmgmt::KvDesignFileNetData>> unroutable;
    for (const auto &[enable, port] : { std::pair("ioss[0].oe[24]", "udb[0].port_oe[0]"),
                                        std::pair("ioss[0].oe[26]", "udb[0].port_oe[2]"),
                                        std::pair("ioss[0].oe[27]", "udb[0].port_oe[3]") }) {
        auto net = std::make_shared<projmgmt::KvDesignFileNetData>();
        net->ports = { fitterLocation(enable), fitterLocation(port) };
        unroutable.push_back(net);
    }
    // Must start in ascending order: next_permutation returns false when it wraps round to that
    // order, so the loop covers all 6 orders of the three nets.
    std::vector<std::size_t> order { 0, 1, 2 };
    do {
        SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
        // A new device for every order, because nets are only added to a netlist here. The fitter
        // is declared after the device and so is destroyed before it.
        FitterTestDevice device(library, "TVK52A-32QFN");
        for (const auto &net : element.nets())
            device.designNetlist.addNet(net);
        for (const std::size_t index : order)
            device.designNetlist.addNet(unroutable[index]);
        KvPreplacedFitter placed({ &device }, std::make_unique<FitterTestCodeGen>());
        // Listing port_oe[2] or port_oe[3] ahead of port_oe[0] must not change the net that is
        // named.
        EXPECT_EQ(placed.deviceRouting(device).error.message(), QStringLiteral("Cannot route net 'udb[0].port_oe[0]'"));
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(KvPreplacedFitterTest, TheExampleTouchDesignRoutesItsSensingPins)
{
    ASSERT_NO_FATAL_FAILURE(readTouchNetlist(first.designNetlist));
    const fitter::KvDeviceRouting &routing = fitter->deviceRouting(first);
    ASSERT_TRUE(routing.error.isSuccess()) << routing.error.message().toStdString();
    EXPECT_TRUE(routing.notices.empty());
    QStringList routed;
    // The connections carry the names of their pins. The names are sorted before the comparison,
    // so the test does not depend on the order of the routes.
    for (const auto &[connection, tree] : routing.routes)
        routed << connection->name;
    routed.sort();
    EXPECT_EQ(routed, QStringList({ "ioss[0].port[1].pin[0]", "ioss[0].port[1].pin[2]" }));
    EXPECT_TRUE(fitter->generate({}).isSuccess());
    EXPECT_EQ(writer->lastRouting.at("TVK52A-32QFN").size(), 2u);
}

// The whole road with the code generator of the design: the routes become the connectivity pair, and a device
// whose routing fails leaves its routes out and fails the generation after the files are written.
TEST(KvPreplacedFitterCodeGen, WritesTheRoutedConnectivityAndThenReportsRoutingErrors)
{
    KvExampleLibrary library;
    FitterTestDevice touch { library, "TVK52A-32QFN" };
    FitterTestDevice congested { library, "TVK52A-32QFN[1]" };
    ASSERT_NO_FATAL_FAILURE(readTouchNetlist(touch.designNetlist));
    congested.designNetlist.addMux(
        senseMux("zedo[0].zedo[0]:a", "zedo[0].zedo[0].sense[0]", { "ioss[0].port[0].pin[2]" }));
    congested.designNetlist.addMux(
        senseMux("zedo[0].zedo[0]:b", "zedo[0].zedo[0].sense[1]", { "ioss[0].port[0].pin[2]" }));
    QTemporaryDir output;
    // The fitter and the generator get the same two devices, each through a different base class
    // of FitterTestDevice. The devices and the output folder are declared first and so outlive the
    // fitter.
    KvPreplacedFitter fitter({ &touch, &congested },
                             std::make_unique<config_hw::codegen::KvCodeGen>(
                                 std::vector<config_hw::codegen::IKvCodeGenDevice *> { &touch, &congested },
                                 config_hw::codegen::KvCodeGen::KvLibraryLine(), QDir(output.path())));

    EXPECT_TRUE(fitter.generate({}).isSuccess()) << "only the notices handed in decide";
    // Kept for the comparison further down, after the second run has written the files again.
    const QString connectivity = QString::fromUtf8(readFile(output.filePath(QStringLiteral("kvcfg_routing.c"))));
    EXPECT_TRUE(connectivity.contains(QStringLiteral("\tHSIOM_AMUXA_CTL = "))) << connectivity.toStdString();
    for (const char *name : { "kvcfg.timestamp", "kvcfg_notices.h", "kvcfg_routing.h", "kvcfg.h", "kvcfg.c" })
        EXPECT_TRUE(QFile::exists(output.filePath(QString::fromUtf8(name)))) << name;

    // Takes a copy of the notices, which then go back into generate as the caller's own list.
    const std::vector<KvDesignNotice> notices = fitter.deviceRouting(congested).notices;
    ASSERT_EQ(notices.size(), 1u);
    const KvError result = fitter.generate(notices);
    EXPECT_EQ(result.message(), QStringLiteral("Errors exist in the project's configuration:\n    ") + notices[0].message);
    // Handing in notices changes the result and the notices header, but not the connectivity.
    EXPECT_EQ(QString::fromUtf8(readFile(output.filePath(QStringLiteral("kvcfg_routing.c")))), connectivity);
    // An #error line stops a C compiler, so code that includes this header and reaches the line
    // does not build while the errors stand.
    EXPECT_TRUE(QString::fromUtf8(readFile(output.filePath(QStringLiteral("kvcfg_notices.h"))))
                    .contains(QStringLiteral("#error")));
}
