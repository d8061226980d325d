/*
 * Tests how KvDesignDeviceData finds the signal locations of a device's location tree and lists
 * the targets a source port can reach. The fixture builds a small tree by hand and supplies fake
 * template and lock managers plus a scripted search function instead of real routing. Templates
 * and blocks must be in place before makeData(), because signal locations are collected during
 * construction; reach tables and locks are read later, when a query runs. Results are compared as
 * text lines, or by address where a test shows that an answer was kept. The list of recorded
 * patterns shows how often a search ran.
 */
#include "toolkit/personalities/KvDesignDeviceData.h"

#include "KvDeviceDbTestSupport.h"
#include "toolkit/design/IKvLockedResourcesManager.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/personalities/IKvPersonalityTemplateMgr.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamTemplateMux.h"
#include "toolkit/personalities/KvParamTemplateSignal.h"
#include "toolkit/personalities/KvParamTemplateString.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"
#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::devicedb;
using fitter::fitlib::KvFitChipLocationParseException;
using fitter::fitlib::KvFitDirection;
using fitter::fitlib::KvFitSignalType;
using fitter::router::KvReachablePorts;
using fitter::router::KvRoutingGraph;
using personalities::KvPersonalityTemplateInfo;

namespace {

KvFitChipLocation at(const QString &text)
{
    return KvFitChipLocation(text);
}

// Templates by location text: each lists the signal ports and mux common ports it declares there.
class FakeTemplateManager : public personalities::IKvPersonalityTemplateMgr
{
public:
    // The port is relative to the location: addSignal("pin[0]", "pad[0]") leads to the signal
    // location "pin[0].pad[0]". A second call for the same location adds another template beside
    // the first.
    void addSignal(const QString &location, const QString &port)
    {
        KvPersonalityTemplateInfo::ParamTemplates params;
        // The ninth argument is the allowed IP pattern and the eleventh the dependency flag. Both
        // are neutral here, since these templates serve only to declare ports.
        params.push_back(std::make_unique<personalities::KvParamTemplateSignal>(
            port, "", "", "", "true", "false", true, "false", "", "false", false,
            validation::KvConstraintTemplateList()));
        add(location, std::move(params));
    }
    void addMux(const QString &location, const QStringList &commonPorts)
    {
        KvPersonalityTemplateInfo::ParamTemplates params;
        // The string parameter has no port and stands before the mux, so collection must step over
        // it and still reach the mux.
        params.push_back(std::make_unique<personalities::KvParamTemplateString>("plain", "", "", "", "", "true",
                                                                                "true", "false"));
        // The arm list stays empty, so the signal locations of this template can come only from
        // its common ports.
        params.push_back(std::make_unique<personalities::KvParamTemplateMux>(
            "mux", "", "", commonPorts, std::vector<personalities::KvParamMuxArmTemplate>(), "", "false",
            validation::KvConstraintTemplateList()));
        add(location, std::move(params));
    }

    // The returned reference points into byLocation. operator[] adds an empty list for an unknown
    // location, so there is something to refer to, and std::map keeps earlier references valid
    // while later locations are added.
    const std::vector<const KvPersonalityTemplateInfo *> &
    templatesForLocation(KvDesignDeviceData &deviceData, KvLocationNode &resources, const KvDcDevice &device,
                         const KvFitChipLocation &location) override
    {
        // These are EXPECT checks because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one. They compare addresses, so a copied tree or
        // device would be noticed.
        EXPECT_EQ(deviceData.locationRoot, &resources);
        EXPECT_EQ(deviceData.device, &device);
        asked.push_back(location.text);
        return byLocation[location.text];
    }

    // The device data asks only for the templates of a location.
    const std::vector<const KvPersonalityTemplateInfo *> &
    latestTemplatesForLocation(KvDesignDeviceData &, KvLocationNode &, const KvDcDevice &,
                               const KvFitChipLocation &location) override
    {
        return byLocation[location.text];
    }
    bool hasTemplate(const QString &) const override { return false; }
    std::vector<const KvPersonalityTemplateInfo *> allTemplates() const override { return {}; }
    // Creating a personality fails with an error here, so no test on this fixture can depend on
    // having a real one.
    KvResultOrError<std::shared_ptr<personalities::KvPersonality>>
    instantiateAt(KvDesignDeviceData &, KvLocationNode &, const KvDcDevice &, const KvFitChipLocation &,
                  const KvPersonalityTemplateInfo &) override
    {
        return KvError(QStringLiteral("not offered"));
    }
    KvResultOrError<std::shared_ptr<personalities::KvPersonality>>
    createPersonality(const QString &, const KvVersion &, const personalities::KvStoredParamValues &,
                      const KvFitChipLocation &, const QString &) override
    {
        return KvError(QStringLiteral("not offered"));
    }
    std::shared_ptr<personalities::KvPersonality>
    createPlaceholderPersonality(const QString &, const KvVersion &, const personalities::KvStoredParamValues &,
                                 const KvFitChipLocation &, const QString &, const KvError &) override
    {
        return nullptr;
    }
    const personalities::KvTemplateUpgradeMap &upgradeMap() const override { return upgrades; }

    // A list rather than a set, since both the order of the requests and repeated requests must
    // stay visible to the test.
    QStringList asked;
    personalities::KvTemplateUpgradeMap upgrades;

private:
    // Wraps the parameters in a template whose other fields are fillers. All templates share one
    // id and version, so they can be told apart only by their location and parameters.
    void add(const QString &location, KvPersonalityTemplateInfo::ParamTemplates params)
    {
        auto info = std::make_unique<KvPersonalityTemplateInfo>(
            "tmpl", "Template", "", KvVersion(1, 0), "", std::unordered_map<QString, KvVersion>(),
            personalities::KvPersonalityDependencies(), std::unordered_map<QString, QString>(), std::move(params),
            std::vector<personalities::KvPersonalityDrc>(), personalities::KvPersonalityFirmware(), QFileInfo());
        // The raw pointer must be taken before the move below empties info. It stays valid when
        // the owning vector grows, because only the unique_ptr moves and not the template it
        // points to.
        byLocation[location].push_back(info.get());
        owned.push_back(std::move(info));
    }

    // Non-owning pointers to the templates held in owned. One location may have several.
    std::map<QString, std::vector<const KvPersonalityTemplateInfo *>> byLocation;
    std::vector<std::unique_ptr<KvPersonalityTemplateInfo>> owned;
};

// Locks are stored by block location, such as "pin[2]", not by port. A target port counts as
// locked when its block is in the set.
class FakeLockedResources : public config_hw::IKvLockedResourcesManager
{
public:
    bool isLocked(const QString &deviceId, const KvFitChipLocation &location) const override
    {
        // Only "dev1", the id used in makeData(), has locks. If the device data asked with another
        // string, such as its die name, nothing would be locked and the expected constrained
        // targets would not appear.
        return deviceId == QLatin1String("dev1") && locked.count(location.text);
    }
    QString getLockReason(const QString &deviceId, const KvFitChipLocation &location) const override
    {
        return isLocked(deviceId, location) ? QStringLiteral("locked") : QString();
    }
    void addNotices(std::vector<orvia::config_toolkit::personalities::KvDesignNotice> &,
                    const std::vector<config_hw::KvLockedResourcesDevice> &) const override
    {
    }
    config_hw::KvLockOwner getRoutingLockReason(const QString &, const config_hw::KvReservedRoutingEntry &) const override
    {
        return {};
    }
    const RoutingEntries &getReservedRoutingResources(const QString &) const override
    {
        // Static, because the method returns a reference that must outlive the call.
        static const RoutingEntries none;
        return none;
    }

    std::set<QString> locked;
};

// A small device: a Zedo block, an analog bus of two bits, four pins, a digital block and a block that no
// template uses, with a reachability table per source port.
class DesignDeviceData : public ::testing::Test
{
protected:
    // The opened die supplies only the device object; the tree is built by hand below and does not
    // mirror that die. The order of the blocks matters, as one test expects the templates to be
    // requested in it.
    void SetUp() override
    {
        auto opened = KvDcDevice::open(QDir(orvia::test::exampleDiePath(QStringLiteral("TVK52A-32QFN"))), &cache);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // device.
        ASSERT_TRUE(opened.isSuccess()) << opened.message().toStdString();
        device = std::move(opened.value());

        addBlock("zedo", 0, "Zedo", "sense", 1, "sense", KvFitSignalType::ANALOG, KvFitDirection::IN_OUT);
        addBlock("amux", 0, "AMUX A", "bus", 2, "amuxa", KvFitSignalType::ANALOG, KvFitDirection::IN_OUT);
        // P10 comes before P2 both in insertion order and in plain text order. Only a natural sort
        // that reads 2 as less than 10 puts P2 first.
        addBlock("pin", 0, "P10", "pad", 1, "pad", KvFitSignalType::ANALOG, KvFitDirection::IN_OUT);
        addBlock("pin", 1, "P2", "pad", 1, "pad", KvFitSignalType::ANALOG, KvFitDirection::IN_OUT);
        addBlock("pin", 2, "P3", "pad", 1, "pad", KvFitSignalType::ANALOG, KvFitDirection::IN_OUT);
        // The one pin with direction INPUT, which gives the driver test an analog port that does
        // not drive.
        addBlock("pin", 3, "P4", "pad", 1, "pad", KvFitSignalType::ANALOG, KvFitDirection::INPUT);
        addBlock("other", 0, "Other", "x", 1, "x", KvFitSignalType::ANALOG, KvFitDirection::IN_OUT);
        KvLocationNode *tcpwm
            = addBlock("tcpwm", 0, "TCPWM", "out", 1, "line", KvFitSignalType::DIGITAL, KvFitDirection::OUTPUT);
        // Further port groups on the same block give digital ports of each direction: out, in and
        // in-out.
        addPorts(*tcpwm, "in", 1, "cnt_in", KvFitSignalType::DIGITAL, KvFitDirection::INPUT);
        addPorts(*tcpwm, "io", 1, "cnt_io", KvFitSignalType::DIGITAL, KvFitDirection::IN_OUT);

        // Templates are what turn a port into a signal location. zedo, other and tcpwm get none,
        // so their ports can be sources but never appear as targets.
        for (const char *pin : { "pin[0]", "pin[1]", "pin[2]", "pin[3]" })
            templates.addSignal(QString::fromUtf8(pin), QStringLiteral("pad[0]"));
        templates.addMux(QStringLiteral("amux[0]"), { QStringLiteral("bus[0]"), QStringLiteral("bus[1]") });
        environment.templateManager = &templates;
        // P3 is locked from the start, so it lands in the last category however few steps it takes
        // to reach.
        locked.locked.insert(QStringLiteral("pin[2]"));
    }

    KvLocationNode *addBlock(const char *name, int index, const char *display, const char *port, int width,
                             const char *signal, KvFitSignalType type, KvFitDirection direction)
    {
        KvLocationNode *node = root.addChild(QString::fromUtf8(name), index, QString::fromUtf8(display));
        addPorts(*node, port, width, signal, type, direction);
        return node;
    }

    // Adds one port object per bit: port "bus" with width 2 becomes bus[0] and bus[1]. The block
    // location is made from the node's own name and index, so the helper suits only direct
    // children of the root; a nested node would lose its parent's part of the path.
    void addPorts(KvLocationNode &node, const char *port, int width, const char *signal, KvFitSignalType type,
                  KvFitDirection direction)
    {
        const KvFitChipLocation block(node.name, node.index);
        for (int bit = 0; bit < width; ++bit)
            node.addPort(std::make_unique<KvFitChipPort>(block, QString::fromUtf8(port), bit, QString::fromUtf8(signal),
                                                         type, direction, false),
                         QString::fromUtf8(port), bit);
    }

    // A misspelt text is reported with the text itself, and null is returned. The failure is not
    // fatal, so the test goes on with that null.
    const KvFitChipPort *port(const char *text)
    {
        const KvFitChipPort *found = KvLocationNode::findByText(root, QString::fromUtf8(text));
        EXPECT_NE(found, nullptr) << text;
        return found;
    }

    // Fills the table that the fake search returns for this source; the numbers are steps. Ports
    // are keyed by address, so a lookup matches only a port object from this same tree. A second
    // call for the same source adds to its table instead of replacing it.
    void reaches(const char *source, const std::vector<std::pair<const char *, int>> &targets)
    {
        KvReachablePorts &table = reach[port(source)];
        for (const auto &target : targets)
            table[port(target.first)] = target.second;
    }

    // The result holds pointers to fixture members, and its search function captures this, so it
    // must not outlive the test. The search function looks into reach each time it runs, which
    // lets a test change the tables after construction.
    std::unique_ptr<KvDesignDeviceData> makeData()
    {
        auto data = std::make_unique<KvDesignDeviceData>(
            QStringLiteral("dev1"), QStringLiteral("TVK52A-32QFN"), device.get(), &root, nullptr, &graph, &environment,
            nullptr, &locked,
            [this](const KvRoutingGraph &searched, const KvFitChipPort *source, const QString &allowedIp) {
                EXPECT_EQ(&searched, &graph);
                // Recorded once per search, so an answer taken from memory leaves no entry here.
                patterns.push_back(allowedIp);
                // A source without a table reaches nothing. find() is used so that asking does not
                // add an empty table to reach.
                const auto found = reach.find(source);
                return found == reach.end() ? KvReachablePorts() : found->second;
            });
        return data;
    }

    // Declared before device, which is opened with a pointer to it. Members are destroyed in
    // reverse order, so the cache outlives the device.
    KvDeviceDbCache cache;
    std::unique_ptr<KvDcDevice> device;
    KvLocationNode root;
    // Built from root, so it must be declared after it. The tree is still empty at that moment,
    // but the fake search only compares the graph's address and takes its answers from reach.
    KvRoutingGraph graph { root, {} };
    FakeTemplateManager templates;
    FakeLockedResources locked;
    KvBackendEnvironment environment;
    std::map<const KvFitChipPort *, KvReachablePorts> reach;
    QStringList patterns;
};

// Gives one line per target as category number, shown name and resource, for example "0|P2
// pad|pin[1].pad[0]", so that order and content are compared together.
QStringList describe(const KvSignalTargets &record)
{
    QStringList lines;
    // The two texts are filled in by a single arg() call, so a shown name that happened to contain
    // "%3" would stay as it is.
    for (const KvSignalTarget &target : record.targets)
        lines << QStringLiteral("%1|%2|%3").arg(target.category).arg(target.display, target.resource);
    return lines;
}

} // namespace

TEST_F(DesignDeviceData, CollectsSignalLocationsChildrenFirst)
{
    KvLocationNode *a = root.addChild(QStringLiteral("a"), 0, QStringLiteral("A"));
    a->addChild(QStringLiteral("b"), 2, QStringLiteral("B"));
    templates.addSignal(QStringLiteral("a[0].b[2]"), QStringLiteral("s[0]"));
    // pin[0] already has this template from SetUp. The repeated location must collapse into one
    // entry of the set.
    templates.addSignal(QStringLiteral("pin[0]"), QStringLiteral("pad[0]"));
    const auto data = makeData();

    // Siblings keep their insertion order, a[0].b[2] comes before its parent a[0], and the root
    // comes last with an empty text. Blocks without templates are asked about as well.
    const QStringList expectedOrder = { "zedo[0]",  "amux[0]",  "pin[0]",    "pin[1]", "pin[2]", "pin[3]",
                                        "other[0]", "tcpwm[0]", "a[0].b[2]", "a[0]",   "" };
    EXPECT_EQ(templates.asked, expectedOrder);
    // Four pads, two bus bits and the nested port, which carries its full path.
    const std::unordered_set<QString> expected = { "pin[0].pad[0]",  "pin[1].pad[0]",  "pin[2].pad[0]", "pin[3].pad[0]",
                                                   "amux[0].bus[0]", "amux[0].bus[1]", "a[0].b[2].s[0]" };
    EXPECT_EQ(data->signalLocations, expected);
}

TEST_F(DesignDeviceData, OrdersTargetsByCategoryThenNaturalName)
{
    // other[0].x[0] is reached in no step but is no signal location, so it neither shows nor sets the minimum.
    reaches("zedo[0].sense[0]",
            { { "pin[0].pad[0]", 1 },
              { "pin[1].pad[0]", 1 },
              { "amux[0].bus[1]", 3 },
              { "pin[2].pad[0]", 1 },
              { "other[0].x[0]", 0 } });
    // A digital source keeps far targets in the first category; only the lock moves them.
    reaches("tcpwm[0].out[0]", { { "pin[0].pad[0]", 1 }, { "pin[1].pad[0]", 4 }, { "pin[2].pad[0]", 1 } });
    const auto data = makeData();

    // For the analog source the fewest steps to a signal location is 1, so P2 and P10 get category
    // 0, the bus bit at 3 steps gets 1 and the locked P3 gets 2. Had other[0].x[0] set the minimum
    // to 0, both pins would have moved to category 1. For the digital source P2 stays in category
    // 0 at 4 steps. The bus bit is shown with its index, amuxa[1], while the one-bit pads have
    // none.
    const struct
    {
        const char *source;
        QStringList lines;
    } cases[] = {
        { "zedo[0].sense[0]",
          { "0|P2 pad|pin[1].pad[0]", "0|P10 pad|pin[0].pad[0]", "1|AMUX A amuxa[1]|amux[0].bus[1]",
            "2|P3 pad|pin[2].pad[0]" } },
        { "tcpwm[0].out[0]", { "0|P2 pad|pin[1].pad[0]", "0|P10 pad|pin[0].pad[0]", "2|P3 pad|pin[2].pad[0]" } },
        { "tcpwm[0].in[0]", {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(describe(data->signalTargets(QString::fromUtf8(c.source), QString())), c.lines);
    }
}

// In-out counts as driving for an analog port but not for a digital one, where only the output
// drives. No reach table is filled, so the flag must be set even when a port has no targets.
TEST_F(DesignDeviceData, DriverFollowsSignalTypeAndDirection)
{
    const struct
    {
        const char *source;
        bool driver;
    } cases[] = {
        { "tcpwm[0].out[0]", true },  { "tcpwm[0].in[0]", false }, { "tcpwm[0].io[0]", false },
        { "zedo[0].sense[0]", true }, { "pin[3].pad[0]", false },
    };
    const auto data = makeData();
    for (const auto &c : cases)
        EXPECT_EQ(data->signalTargets(QString::fromUtf8(c.source), QString()).isDriver, c.driver) << c.source;
}

TEST_F(DesignDeviceData, AnswersAreKeptPerLocationAndPattern)
{
    reaches("zedo[0].sense[0]", { { "pin[0].pad[0]", 1 } });
    const auto data = makeData();
    const QString source = QStringLiteral("zedo[0].sense[0]");

    const KvSignalTargets &first = data->signalTargets(source, QStringLiteral("pin.*"));
    // The lock arrives after the first answer. The kept record must not notice it, so a target's
    // category reflects the locks at the time of the first query.
    locked.locked.insert(QStringLiteral("pin[0]"));
    const KvSignalTargets &again = data->signalTargets(source, QStringLiteral("pin.*"));
    // The same address shows that the stored record itself is returned, not an equal one computed
    // again. The single pattern below confirms that one search served both calls.
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(again.targets.begin()->category, KvSignalTarget::PREFERRED);
    EXPECT_EQ(patterns, QStringList { "pin.*" });

    // A different pattern is a different key, so this query searches again and now sees the lock
    // on pin[0].
    const KvSignalTargets &other = data->signalTargets(source, QString());
    EXPECT_NE(&other, &first);
    EXPECT_EQ(other.targets.begin()->category, KvSignalTarget::CONSTRAINED);
    EXPECT_EQ(patterns, QStringList({ "pin.*", "" }));
}

TEST_F(DesignDeviceData, LocationsWithoutPortGiveNothing)
{
    // The only target is not a signal location. The source therefore has nothing to list, yet
    // canReach() below still says yes.
    reaches("zedo[0].sense[0]", { { "other[0].x[0]", 2 } });
    const auto data = makeData();

    const KvSignalTargets &none = data->signalTargets(QStringLiteral("zedo[0].shield[0]"), QString());
    EXPECT_FALSE(none.isDriver);
    EXPECT_TRUE(none.targets.empty());
    // An unknown port and an unknown block share one empty record, which is not stored in the
    // memo. No search runs either, as there is no port to start from.
    EXPECT_EQ(&data->signalTargets(QStringLiteral("nothing[3].p[0]"), QString()), &none);
    EXPECT_TRUE(data->signalTargetMemo.empty());
    EXPECT_TRUE(patterns.isEmpty());

    // canReach() asks only whether the search found something and does not filter by signal
    // locations, so it can be true where signalTargets() gives an empty list.
    const struct
    {
        const char *location;
        bool reaches;
    } cases[] = {
        { "zedo[0].shield[0]", false }, // no such port
        { "zedo[0].sense[4]", false }, // beyond the port's width
        { "pin[0].pad[0]", false }, // a port that reaches nothing
        { "zedo[0].sense[0]", true }, // reaches a port that is no signal location: still reachable
    };
    for (const auto &c : cases)
        EXPECT_EQ(data->canReach(QString::fromUtf8(c.location), QString()), c.reaches) << c.location;
}

TEST_F(DesignDeviceData, TargetsOutsideTheTreeShowTheirName)
{
    // The block ghost[1] does not exist in the tree, so there is no display name to look up and
    // the resource text is shown in its place. The signal name "G" is not used either.
    const KvFitChipPort ghost(at(QStringLiteral("ghost[1]")), QStringLiteral("g"), 0, QStringLiteral("G"),
                              KvFitSignalType::ANALOG, KvFitDirection::IN_OUT, false);
    // Written directly into the table, because reaches() finds its targets in the tree and this
    // port is not there.
    reach[port("zedo[0].sense[0]")][&ghost] = 1;
    const auto data = makeData();
    // No template declares this port, so it must be added by hand or it would be filtered out
    // before its name is needed.
    data->signalLocations.insert(QStringLiteral("ghost[1].g[0]"));

    EXPECT_EQ(describe(data->signalTargets(QStringLiteral("zedo[0].sense[0]"), QString())),
              QStringList { "0|ghost[1].g[0]|ghost[1].g[0]" });
}

// Inconsistent data (a target whose block lacks its port) or an unreadable location text throw from the plain
// query; the checked query turns both into a failure naming the device's die view and keeps nothing.
TEST_F(DesignDeviceData, BrokenDataBecomesFailure)
{
    // Unlike a block missing from the tree, pin[0] exists and has only the port pad. That
    // contradiction is an error, whereas an absent block merely falls back to the resource text.
    const KvFitChipPort stray(at(QStringLiteral("pin[0]")), QStringLiteral("stray"), 0, QStringLiteral("S"),
                              KvFitSignalType::ANALOG, KvFitDirection::IN_OUT, false);
    reach[port("zedo[0].sense[0]")][&stray] = 1;
    const auto data = makeData();
    data->signalLocations.insert(QStringLiteral("pin[0].stray[0]"));

    EXPECT_THROW(data->signalTargets(QStringLiteral("zedo[0].sense[0]"), QString()), std::out_of_range);
    EXPECT_THROW(data->signalTargets(QStringLiteral("zedo[0"), QString()), KvFitChipLocationParseException);
    EXPECT_THROW(data->canReach(QStringLiteral("zedo[0"), QString()), KvFitChipLocationParseException);

    // The detail is null for the unreadable location, since the parser's wording is not fixed
    // here. The test then requires only that some text follows the prefix.
    const struct
    {
        const char *location;
        const char *detail;
    } cases[] = {
        { "zedo[0].sense[0]", "The block 'pin[0]' has no port 'stray'." },
        { "zedo[0", nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location);
        const auto result = data->signalTargetsOrError(QString::fromUtf8(c.location), QString());
        ASSERT_TRUE(result.isFailure());
        const QString prefix = QStringLiteral("%1: the signal targets of '%2' cannot be listed: ")
                                   .arg(device->wexelViewPath, QString::fromUtf8(c.location));
        EXPECT_TRUE(result.message().startsWith(prefix)) << result.message().toStdString();
        EXPECT_GT(result.message().size(), prefix.size());
        if (c.detail) {
            EXPECT_EQ(result.message().mid(prefix.size()), QString::fromUtf8(c.detail));
        }
    }
    // Neither the throwing calls nor the failed ones may leave a half-built record, or a later
    // query would return it as a finished answer.
    EXPECT_TRUE(data->signalTargetMemo.empty());

    // Without clearing, the new target would join the stray one in the same table and the query
    // would fail again.
    reach.clear();
    reaches("zedo[0].sense[0]", { { "pin[1].pad[0]", 1 } });
    const auto fine = data->signalTargetsOrError(QStringLiteral("zedo[0].sense[0]"), QStringLiteral("p"));
    ASSERT_TRUE(fine.isSuccess());
    // The checked query hands out a pointer to the same stored record that the plain query returns
    // by reference.
    EXPECT_EQ(fine.value(), &data->signalTargets(QStringLiteral("zedo[0].sense[0]"), QStringLiteral("p")));
}

TEST_F(DesignDeviceData, DependencySignalTemplatesNeedAReachablePort)
{
    reaches("zedo[0].sense[0]", { { "pin[0].pad[0]", 1 } });
    const auto data = makeData();
    // A dependency port with an index is looked up on the block at the given location, and a block
    // named in the port text is replaced: "other[3].sense[0]" at zedo[0] becomes zedo[0].sense[0],
    // which reaches a pad. At pin[1] there is no sense port, and sense[1] lies beyond the width of
    // 1, so both are unsupported. Without an index, or without the dependency flag, no reachable
    // port is required.
    const struct
    {
        const char *port;
        bool dependency;
        const char *location;
        bool supported;
    } cases[] = {
        { "sense[0]", true, "zedo[0]", true },
        { "sense[0]", true, "pin[1]", false },
        { "other[3].sense[0]", true, "zedo[0]", true },
        { "sense[1]", true, "zedo[0]", false },
        { "sense[1]", false, "zedo[0]", true },
        { "", true, "zedo[0]", true },
        { "sense", true, "zedo[0]", true },
        { "sense", false, "pin[1]", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.port) + " at " + c.location);
        const personalities::KvParamTemplateSignal signal(QString::fromUtf8(c.port), "", "", "", "true", "false", true,
                                                          "false", "ip.*", "false", c.dependency,
                                                          validation::KvConstraintTemplateList());
        // The first and third rows lead to the same port and each runs its own search, so the list
        // must be emptied for every row to show exactly one pattern.
        patterns.clear();
        EXPECT_EQ(signal.isSupported(*data, KvFitChipLocation(QString::fromUtf8(c.location))), c.supported);
        // Checked only for rows whose result must have come from a search. It shows that the
        // template's own pattern is handed on to that search.
        if (c.supported && c.dependency && QString::fromUtf8(c.port).contains(QLatin1Char('['))) {
            EXPECT_EQ(patterns, QStringList { "ip.*" });
        }
    }
    // A string parameter has no port to reach, so it is supported even at pin[1], where the
    // dependency signal was not.
    const personalities::KvParamTemplateString plain("s", "", "", "", "", "true", "true", "false");
    EXPECT_TRUE(plain.isSupported(*data, KvFitChipLocation(QStringLiteral("pin[1]"))));
}
