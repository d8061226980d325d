/*
 * Checks that a netlist's indexes (terminal to net, terminal to mux, key to mux, terminal to
 * parameter) stay in step with the stored design element while nets and mux arms are edited. The
 * fixture builds a small device tree with placed personalities and gives the netlist pointers to
 * the tree, the personalities and an empty element. Edits through setConnections() and
 * setArmConnections() update indexes and element together, whereas nets and muxes written straight
 * into the element need a rebuild() first. Locked routes are followed through the same edits as
 * they merge, are dropped or are looked up by their terminals.
 */
#include "toolkit/design/KvDesignNetlist.h"

#include "KvTestPlacedPersonalities.h"
#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvEmptyDesignContext.h"
#include "toolkit/personalities/KvParamTemplateMux.h"
#include "toolkit/personalities/KvParamTemplateSignal.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

#include <QFileInfo>
#include <QStringList>

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

using namespace orvia::config_toolkit;
using config_hw::KvDesignFileLockedRouteData;
using config_hw::KvDesignFileMuxArmData;
using config_hw::KvDesignFileMuxData;
using config_hw::KvDesignFileNetData;
using config_hw::KvDesignNetlist;
using devicedb::KvLocationNode;
using fitter::fitlib::KvFitChipLocation;
using fitter::fitlib::KvFitChipPort;
using fitter::fitlib::KvFitDirection;
using fitter::fitlib::KvFitSignalType;
using personalities::KvPersonality;
using personalities::KvPersonalityTemplateInfo;
using Locations = KvDesignNetlist::Locations;

namespace {

// Resolves a parameter's port name below the personality's own location, as a placed personality does.
class NetlistPortContext : public personalities::KvEmptyDesignContext
{
public:
    explicit NetlistPortContext(const QString &location)
        : m_location(location)
    {
    }
    KvResultOrError<KvFitChipLocation> resolveLocation(const QString &port) override
    {
        // For a personality at "blk[0]" the port "out[0]" becomes "blk[0].out[0]", the same text
        // that the tests use for the terminal. A text that does not parse comes back as the error
        // of the result.
        return KvFitChipLocation::parse(m_location + QLatin1Char('.') + port);
    }

private:
    // Has to equal the location the personality is placed at, or its ports would resolve to
    // terminals of another block. place() passes the same text to both.
    QString m_location;
};

// The port name serves as the first two arguments, so the parameter found for a terminal such as
// "blk[0].out[0]" reads "out[0]".
std::unique_ptr<personalities::KvParamTemplate> netlistSignal(const char *port)
{
    return std::make_unique<personalities::KvParamTemplateSignal>(
        QString::fromUtf8(port), QString::fromUtf8(port), QString(), QString(), QStringLiteral("true"),
        QStringLiteral("true"), false, QStringLiteral("true"), QString(), QStringLiteral("false"), false,
        orvia::config_toolkit::validation::KvConstraintTemplateList());
}

// The parameter is called "sense", which gives the part after the colon in mux keys such as
// "amux[0]:sense". The common ports are what the tests call the mux's own terminals, named
// relative to the personality's location.
std::unique_ptr<personalities::KvParamTemplate> netlistMux(const QStringList &commonPorts)
{
    const personalities::KvParamMuxArmTemplate arm {
        QStringLiteral("Arm"), QString(), QString(), QStringLiteral("true"), QStringLiteral("false"),
        QStringLiteral("true")
    };
    // The same arm record is given twice, so the template has two arms. Tests also fill arms 2 and
    // 3, so the number of arms here does not limit the indexes the netlist accepts.
    return std::make_unique<personalities::KvParamTemplateMux>(
        QStringLiteral("sense"), QStringLiteral("Sense"), QString(), commonPorts,
        std::vector<personalities::KvParamMuxArmTemplate> { arm, arm }, QString(), QStringLiteral("false"),
        orvia::config_toolkit::validation::KvConstraintTemplateList());
}

// Takes the parameters by value and moves them on, so a caller has to build a fresh list for each
// template.
std::unique_ptr<KvPersonalityTemplateInfo> netlistTemplate(const char *id,
                                                           KvPersonalityTemplateInfo::ParamTemplates params)
{
    return std::make_unique<KvPersonalityTemplateInfo>(
        QString::fromUtf8(id), QString::fromUtf8(id), QStringLiteral("Test"), KvVersion { 1, 0, -1, -1 }, QString(),
        std::unordered_map<QString, KvVersion>(), personalities::KvPersonalityDependencies(),
        std::unordered_map<QString, QString>(), std::move(params), std::vector<personalities::KvPersonalityDrc>(),
        personalities::KvPersonalityFirmware(), QFileInfo());
}

KvFitChipLocation netlistAt(const char *text)
{
    return KvFitChipLocation::fromString(QString::fromUtf8(text));
}

Locations locations(std::initializer_list<const char *> texts)
{
    Locations result;
    for (const char *text : texts)
        result.insert(netlistAt(text));
    return result;
}

// Lists the terminals in the order the set iterates. A test that compares this with literal texts
// must therefore write them in that order, for example "amux[0].com[0]" before "blk[0].out[0]".
QStringList textsOf(const Locations &terminals)
{
    QStringList texts;
    for (const KvFitChipLocation &terminal : terminals)
        texts << terminal.text;
    return texts;
}

// Unlike the overload above, this keeps the order as written and sorts nothing. Where a table's
// order should not matter, the texts go through locations() first.
QStringList textsOf(std::initializer_list<const char *> texts)
{
    QStringList result;
    for (const char *text : texts)
        result << QString::fromUtf8(text);
    return result;
}

// A device of signal blocks blk[0..2] (out[0] an output, in[0] an input; personalities on blk[0] and blk[1]),
// pins pin[0..3] (pad[0] both ways, no personality), a mux personality at amux[0] with the one own terminal
// com[0], and one at bmux[0] with the two own terminals c[0] and c[1]. Mux keys "amux[0]:sense", "bmux[0]:sense".
class NetlistDevice : public ::testing::Test
{
protected:
    // The netlist member already exists when this body runs and holds only the addresses of the
    // tree and the personalities, both still empty. The templates must be made before the place()
    // calls, which take plain pointers to them.
    NetlistDevice()
    {
        for (int i = 0; i < 3; ++i) {
            KvLocationNode *block = root.addChild(QStringLiteral("blk"), i, QStringLiteral("Block %1").arg(i));
            addPort(*block, QStringLiteral("blk[%1]").arg(i), QStringLiteral("out"), 0, KvFitDirection::OUTPUT);
            addPort(*block, QStringLiteral("blk[%1]").arg(i), QStringLiteral("in"), 0, KvFitDirection::INPUT);
        }
        for (int i = 0; i < 4; ++i) {
            KvLocationNode *pin = root.addChild(QStringLiteral("pin"), i, QStringLiteral("Pin %1").arg(i));
            addPort(*pin, QStringLiteral("pin[%1]").arg(i), QStringLiteral("pad"), 0, KvFitDirection::IN_OUT);
        }
        addPort(*root.addChild(QStringLiteral("amux"), 0, QStringLiteral("A")), QStringLiteral("amux[0]"),
                QStringLiteral("com"), 0, KvFitDirection::IN_OUT);
        KvLocationNode *bmux = root.addChild(QStringLiteral("bmux"), 0, QStringLiteral("B"));
        addPort(*bmux, QStringLiteral("bmux[0]"), QStringLiteral("c"), 0, KvFitDirection::IN_OUT);
        addPort(*bmux, QStringLiteral("bmux[0]"), QStringLiteral("c"), 1, KvFitDirection::IN_OUT);

        KvPersonalityTemplateInfo::ParamTemplates signalParams;
        signalParams.push_back(netlistSignal("out[0]"));
        signalParams.push_back(netlistSignal("in[0]"));
        signalTemplate = netlistTemplate("sig", std::move(signalParams));
        KvPersonalityTemplateInfo::ParamTemplates oneCommon;
        oneCommon.push_back(netlistMux({ QStringLiteral("com[0]") }));
        oneCommonTemplate = netlistTemplate("onecom", std::move(oneCommon));
        KvPersonalityTemplateInfo::ParamTemplates twoCommons;
        twoCommons.push_back(netlistMux({ QStringLiteral("c[0]"), QStringLiteral("c[1]") }));
        twoCommonTemplate = netlistTemplate("twocom", std::move(twoCommons));
        place(signalTemplate.get(), "blk[0]");
        place(signalTemplate.get(), "blk[1]");
        place(oneCommonTemplate.get(), "amux[0]");
        place(twoCommonTemplate.get(), "bmux[0]");
    }

    // Name and bit go both to the port and to the node that holds it, and the two must agree. With
    // block "blk[0]", name "out" and bit 0 the terminal is "blk[0].out[0]".
    static void addPort(KvLocationNode &node, const QString &block, const QString &name, int bit,
                        KvFitDirection direction)
    {
        node.addPort(std::make_unique<KvFitChipPort>(KvFitChipLocation::fromString(block), name, bit, name,
                                                     KvFitSignalType::ANALOG, direction, true),
                     name, bit);
    }

    // The evaluator gets a plain pointer under the location text, while the owned list keeps the
    // personality alive. The pointer has to be taken before the unique pointer is moved into that
    // list.
    void place(const KvPersonalityTemplateInfo *templateInfo, const char *location)
    {
        auto personality = std::make_unique<KvPersonality>(templateInfo, netlistAt(location));
        personality->setDesignContext(std::make_unique<NetlistPortContext>(QString::fromUtf8(location)));
        evaluator.placed.insert(QString::fromUtf8(location), personality.get());
        owned.push_back(std::move(personality));
    }

    // For a terminal in a net or an arm port the answer includes the terminal itself; for a mux's
    // own terminal it holds just the ports of an arm. The expected lists in the tests depend on
    // this difference.
    QStringList connected(const char *terminal) const { return textsOf(netlist.getConnectedTerminals(netlistAt(terminal))); }
    QStringList arm(const char *key, int index) const
    {
        return textsOf(netlist.armConnections(QString::fromUtf8(key), index));
    }
    // A terminal without a net gives a null pointer, since value() returns a default-constructed
    // one for an absent key. Tests use that to show that a terminal is in no net.
    std::shared_ptr<KvDesignFileNetData> netOf(const char *terminal) const
    {
        return netlist.terminalNets().value(QString::fromUtf8(terminal));
    }
    // Gives null once the mux has left the index. A pointer fetched earlier keeps the record
    // itself alive, so a test can still look at a mux that the netlist has let go.
    std::shared_ptr<KvDesignFileMuxData> mux(const char *key) const
    {
        return netlist.muxesByKey().value(QString::fromUtf8(key));
    }

    // A net of the terminals written into the element, with a locked route of one switch.
    std::shared_ptr<KvDesignFileNetData> storedNet(std::initializer_list<const char *> terminals,
                                                   const char *lockedSwitch)
    {
        // A null switch name leaves the net without any locked route, which is not the same as a
        // locked route with no switches.
        auto net = std::make_shared<KvDesignFileNetData>();
        net->ports = locations(terminals);
        if (lockedSwitch) {
            net->lockedRoute = std::make_unique<KvDesignFileLockedRouteData>();
            net->lockedRoute->switches.insert(QString::fromUtf8(lockedSwitch));
        }
        // The net goes into the element only. The netlist's indexes learn of it at the next
        // rebuild(), so a test has to call that before its first edit.
        element.nets().insert(net);
        return net;
    }

    // The four indexes of this netlist equal those of a netlist freshly rebuilt over the same element.
    void expectSameAsRebuilt() const
    {
        // Both netlists work on the same element, so a stale or missing index entry shows up as a
        // difference. Note that rebuild() may change the element too: it removes a stored net that
        // shares a terminal with a mux arm.
        KvDesignNetlist fresh(&root, &evaluator, &element);
        fresh.rebuild();
        EXPECT_EQ(describeNets(netlist), describeNets(fresh));
        // The values are shared pointers, so equality here means the very same net records and not
        // just nets with equal ports.
        EXPECT_TRUE(netlist.terminalNets() == fresh.terminalNets());
        EXPECT_EQ(netlist.terminalMuxes().keys().size(), fresh.terminalMuxes().keys().size());
        EXPECT_TRUE(netlist.terminalMuxes() == fresh.terminalMuxes());
        EXPECT_TRUE(netlist.muxesByKey() == fresh.muxesByKey());
        EXPECT_EQ(netlist.terminalParameters(), fresh.terminalParameters());
    }

    // Turns nets and muxes into one map of strings, so that a failed comparison prints readable
    // names in place of pointers. The suffix " mux" keeps apart the two entries of a terminal that
    // is both in a net and in a mux.
    static std::map<QString, QString> describeNets(const KvDesignNetlist &netlist)
    {
        std::map<QString, QString> described;
        for (auto it = netlist.terminalNets().begin(); it != netlist.terminalNets().end(); ++it)
            described[it.key()] = textsOf((*it)->ports).join(QLatin1Char(' '));
        for (auto it = netlist.terminalMuxes().begin(); it != netlist.terminalMuxes().end(); ++it)
            described[it.key() + QStringLiteral(" mux")] = (*it)->name;
        return described;
    }

    // These three are mutable so that the const expectSameAsRebuilt() can hand non-const pointers
    // to a second netlist.
    mutable KvLocationNode root;
    mutable orvia::test::KvTestPlacedPersonalities evaluator;
    mutable projmgmt::KvDesignFileElementNetlist element;
    // The templates are declared before the owned personalities and so are destroyed after them,
    // which keeps the pointers given to the personalities valid for as long as those live.
    std::unique_ptr<KvPersonalityTemplateInfo> signalTemplate;
    std::unique_ptr<KvPersonalityTemplateInfo> oneCommonTemplate;
    std::unique_ptr<KvPersonalityTemplateInfo> twoCommonTemplate;
    std::vector<std::unique_ptr<KvPersonality>> owned;
    // Declared last, so the tree, the evaluator and the element are constructed before it and
    // destroyed after it. Moving it above them would hand it addresses of objects not yet
    // constructed.
    KvDesignNetlist netlist { &root, &evaluator, &element };
};

} // namespace

// One long chain of edits: each step starts from what the earlier ones left, so steps cannot be
// reordered or dropped without changing the expectations after them.
TEST_F(NetlistDevice, EveryEditKeepsTheIndexesOfAFreshRebuild)
{
    netlist.rebuild();
    // In short: the net of blk[0].out[0], blk[1].in[0] and pin[0] moves whole into arm 1 of amux
    // when pin[0] is put there. Emptying arm 0 leaves pin[1] and pin[2] unconnected, but emptying
    // arm 1 turns its three ports back into a net, because an output and an input are among them.
    // Later pin[0] leaves that net and the driven pair remains.
    const struct
    {
        const char *what;
        std::function<void()> edit;
        const char *terminal;
        QStringList connections;
    } steps[] = {
        { "a net of three",
          [&] {
              netlist.setConnections(netlistAt("blk[0].out[0]"), locations({ "blk[1].in[0]", "pin[0].pad[0]" }));
          },
          "pin[0].pad[0]", textsOf({ "blk[0].out[0]", "blk[1].in[0]", "pin[0].pad[0]" }) },
        { "a new mux arm",
          [&] { netlist.setArmConnections(QStringLiteral("amux[0]:sense"), 0, locations({ "pin[1].pad[0]" })); },
          "amux[0].com[0]", textsOf({ "pin[1].pad[0]" }) },
        { "the net moves into an arm",
          [&] { netlist.setArmConnections(QStringLiteral("amux[0]:sense"), 1, locations({ "pin[0].pad[0]" })); },
          "blk[1].in[0]", textsOf({ "amux[0].com[0]", "blk[0].out[0]", "blk[1].in[0]", "pin[0].pad[0]" }) },
        { "a free pin joins an arm",
          [&] { netlist.setConnections(netlistAt("pin[2].pad[0]"), locations({ "pin[1].pad[0]" })); }, "pin[1].pad[0]",
          textsOf({ "amux[0].com[0]", "pin[1].pad[0]", "pin[2].pad[0]" }) },
        { "a second net", [&] { netlist.setConnections(netlistAt("pin[3].pad[0]"), locations({ "blk[2].out[0]" })); },
          "blk[2].out[0]", textsOf({ "blk[2].out[0]", "pin[3].pad[0]" }) },
        { "the second net dissolves", [&] { netlist.setConnections(netlistAt("pin[3].pad[0]"), Locations()); },
          "blk[2].out[0]", QStringList() },
        { "an arm of pins is emptied",
          [&] { netlist.setArmConnections(QStringLiteral("amux[0]:sense"), 0, Locations()); }, "pin[1].pad[0]",
          QStringList() },
        { "the last arm is emptied; its driver and receiver stay wired",
          [&] { netlist.setArmConnections(QStringLiteral("amux[0]:sense"), 1, Locations()); }, "blk[0].out[0]",
          textsOf({ "blk[0].out[0]", "blk[1].in[0]", "pin[0].pad[0]" }) },
        { "an arm of the two-terminal mux",
          [&] { netlist.setArmConnections(QStringLiteral("bmux[0]:sense"), 0, locations({ "blk[2].in[0]" })); },
          "bmux[0].c[1]", textsOf({ "blk[2].in[0]" }) },
        { "a free pin joins it through its arm port",
          [&] { netlist.setConnections(netlistAt("pin[3].pad[0]"), locations({ "blk[2].in[0]" })); }, "pin[3].pad[0]",
          textsOf({ "blk[2].in[0]", "bmux[0].c[0]", "bmux[0].c[1]", "pin[3].pad[0]" }) },
        { "one terminal leaves the net of three", [&] { netlist.setConnections(netlistAt("pin[0].pad[0]"), Locations()); },
          "blk[1].in[0]", textsOf({ "blk[0].out[0]", "blk[1].in[0]" }) },
    };
    // Each step is checked twice: the connections of one terminal against the table, then all
    // indexes against a fresh rebuild, which also catches leftovers at terminals the table does
    // not name.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.edit();
        EXPECT_EQ(connected(step.terminal), step.connections);
        expectSameAsRebuilt();
    }
    // Both arms of amux were emptied along the way, so its record is gone. The one mux left in the
    // element is bmux, whose arm 0 was filled near the end.
    EXPECT_FALSE(mux("amux[0]:sense"));
    EXPECT_EQ(element.muxes().size(), 1u);
    EXPECT_TRUE(element.isModified());
}

// A signal's terminal is mapped to its port name and a mux's own terminals to the mux parameter.
// Pins have no personality but are still listed, with an empty name.
TEST_F(NetlistDevice, TerminalsKnowTheirOwningParameter)
{
    storedNet({ "blk[0].out[0]", "blk[1].in[0]", "pin[0].pad[0]" }, nullptr);
    netlist.rebuild();
    // Filling one arm also enters both own terminals of bmux into the index, although neither of
    // them is named in the call.
    netlist.setArmConnections(QStringLiteral("bmux[0]:sense"), 1, locations({ "pin[1].pad[0]" }));
    const struct
    {
        const char *terminal, *parameter;
    } cases[] = {
        { "blk[0].out[0]", "out[0]" }, { "blk[1].in[0]", "in[0]" }, { "pin[0].pad[0]", "" },
        { "bmux[0].c[0]", "sense" },   { "bmux[0].c[1]", "sense" }, { "pin[1].pad[0]", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.terminal);
        // Presence is checked apart from the value, because an empty name is a valid entry for a
        // pin.
        ASSERT_TRUE(netlist.terminalParameters().contains(QString::fromUtf8(c.terminal)));
        EXPECT_EQ(netlist.terminalParameter(QString::fromUtf8(c.terminal)), QString::fromUtf8(c.parameter));
    }
    // Three terminals of the net, two own terminals and one arm port make six. Ports that are
    // connected to nothing, such as blk[0].in[0], must not appear.
    EXPECT_EQ(netlist.terminalParameters().size(), int(std::size(cases)));
}

// When one of three terminals leaves, the other two stay together only if one drives the other.
// Two inputs or two bare pins have no connection of their own, so the whole net goes.
TEST_F(NetlistDevice, DisconnectingOneOfThreeKeepsOnlyADrivenPair)
{
    const struct
    {
        const char *what;
        std::initializer_list<const char *> net;
        const char *leaving;
        QStringList rest;
    } cases[] = {
        { "output and input stay",
          { "blk[0].out[0]", "blk[1].in[0]", "pin[0].pad[0]" },
          "pin[0].pad[0]",
          textsOf({ "blk[0].out[0]", "blk[1].in[0]" }) },
        { "two inputs fall apart",
          { "blk[0].in[0]", "blk[1].in[0]", "pin[0].pad[0]" },
          "pin[0].pad[0]",
          QStringList() },
        { "pins without personalities fall apart",
          { "pin[0].pad[0]", "pin[1].pad[0]", "pin[2].pad[0]" },
          "pin[2].pad[0]",
          QStringList() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case stored. The indexes still show the old state until the
        // rebuild() below.
        element.nets().clear();
        // Holding on to the old record keeps its address in use, so the later check that the
        // remaining pair has a different record cannot be fooled by a reused address.
        const auto old = storedNet(c.net, "sw_locked");
        netlist.rebuild();
        netlist.setConnections(netlistAt(c.leaving), Locations());
        EXPECT_TRUE(connected(c.leaving).isEmpty());
        // In each case the first terminal listed is one that stays, so it can stand for the rest
        // of the net.
        const auto first = *c.net.begin();
        EXPECT_EQ(connected(first), c.rest);
        if (!c.rest.isEmpty()) {
            ASSERT_TRUE(netOf(first));
            EXPECT_NE(netOf(first), old);
            // The locked route was for three terminals, so the new net of two starts without one.
            EXPECT_EQ(netOf(first)->lockedRoute, nullptr);
            EXPECT_EQ(element.nets().size(), 1u);
        } else {
            EXPECT_TRUE(netlist.terminalNets().isEmpty());
            EXPECT_TRUE(element.nets().empty());
        }
        expectSameAsRebuilt();
    }
}

// A net needs two terminals, so the one left behind must vanish from the net index and the
// parameter index as well.
TEST_F(NetlistDevice, RemovingOneOfTwoDissolvesTheNet)
{
    storedNet({ "pin[0].pad[0]", "pin[1].pad[0]" }, "sw");
    netlist.rebuild();
    // Cleared here so that the check at the end sees the flag raised by the edit and not by the
    // setup.
    element.setModified(false);
    netlist.setConnections(netlistAt("pin[1].pad[0]"), Locations());
    EXPECT_TRUE(netlist.terminalNets().isEmpty());
    EXPECT_TRUE(netlist.terminalParameters().isEmpty());
    EXPECT_TRUE(element.nets().empty());
    EXPECT_TRUE(element.isModified());
}

// What setConnections() makes depends on the target: a port of an arm takes the newcomer into that
// arm, while a mux's own terminal forms an ordinary net with it.
TEST_F(NetlistDevice, ConnectingToMuxesAndTheirArms)
{
    netlist.setArmConnections(QStringLiteral("amux[0]:sense"), 0, locations({ "pin[0].pad[0]" }));
    netlist.setArmConnections(QStringLiteral("bmux[0]:sense"), 0, locations({ "pin[3].pad[0]" }));

    netlist.setConnections(netlistAt("pin[1].pad[0]"), locations({ "pin[0].pad[0]" }));
    EXPECT_EQ(arm("amux[0]:sense", 0), textsOf({ "pin[0].pad[0]", "pin[1].pad[0]" }));

    // The own terminal is now in a net and still belongs to its mux, so one terminal can have an
    // entry in both indexes.
    netlist.setConnections(netlistAt("pin[2].pad[0]"), locations({ "amux[0].com[0]" }));
    EXPECT_EQ(connected("pin[2].pad[0]"), textsOf({ "amux[0].com[0]", "pin[2].pad[0]" }));

    // Terminals of one mux stay as they are; terminals of two muxes form a net.
    netlist.setConnections(netlistAt("pin[1].pad[0]"), locations({ "pin[0].pad[0]", "amux[0].com[0]" }));
    // Both pins are ports of arm 0 of amux and com[0] is that mux's own terminal, so the mux
    // already joins all three and no net is made.
    EXPECT_EQ(netOf("pin[1].pad[0]"), nullptr);
    netlist.setConnections(netlistAt("pin[3].pad[0]"), locations({ "bmux[0].c[0]", "bmux[0].c[1]", "pin[0].pad[0]" }));
    ASSERT_TRUE(netOf("pin[3].pad[0]"));
    // pin[3] is a port of bmux and pin[0] one of amux, so no single mux covers the request and a
    // net has to join them.
    EXPECT_EQ(netOf("pin[3].pad[0]"), netOf("pin[0].pad[0]"));
    // The new net leaves the arm alone: pin[0] was not pulled into bmux although it was connected
    // to one of its ports.
    EXPECT_EQ(arm("bmux[0]:sense", 0), textsOf({ "pin[3].pad[0]" }));
}

// Putting one terminal of a net into an arm brings the whole net along, with its locked route. An
// own terminal of the mux in the request is passed over, since it cannot be a port of its own arm.
TEST_F(NetlistDevice, ArmConnectionsSkipOwnTerminalsAndTakeWholeNets)
{
    storedNet({ "blk[0].out[0]", "pin[0].pad[0]" }, "sw_net");
    netlist.rebuild();
    // Arm 2 is filled just so that the mux record exists and a route can be placed in it before
    // arm 3 has any ports.
    netlist.setArmConnections(QStringLiteral("bmux[0]:sense"), 2, locations({ "pin[1].pad[0]" }));
    const auto bmux = mux("bmux[0]:sense");
    ASSERT_TRUE(bmux);
    // Locked routes are keyed by own terminal and arm index. Only c[0] gets one for arm 3, which
    // makes the two own terminals differ in the check below.
    bmux->lockedRoutes[{ netlistAt("bmux[0].c[0]"), 3 }] = std::make_unique<KvDesignFileLockedRouteData>();
    bmux->lockedRoutes[{ netlistAt("bmux[0].c[0]"), 3 }]->switches.insert(QStringLiteral("sw_arm"));

    netlist.setArmConnections(QStringLiteral("bmux[0]:sense"), 3, locations({ "bmux[0].c[1]", "pin[0].pad[0]" }));
    EXPECT_EQ(arm("bmux[0]:sense", 3), textsOf({ "blk[0].out[0]", "pin[0].pad[0]" }));
    EXPECT_TRUE(netlist.terminalNets().isEmpty());
    EXPECT_TRUE(element.nets().empty());
    // The net's switches are added for each own terminal: c[0] already had sw_arm and ends with
    // both, while c[1] had no route and gets one with sw_net alone.
    const struct
    {
        const char *terminal;
        std::set<QString> switches;
    } routesAfter[] = {
        { "bmux[0].c[0]", { QStringLiteral("sw_arm"), QStringLiteral("sw_net") } },
        { "bmux[0].c[1]", { QStringLiteral("sw_net") } },
    };
    for (const auto &c : routesAfter) {
        SCOPED_TRACE(c.terminal);
        const auto route = bmux->lockedRoutes.find({ netlistAt(c.terminal), 3 });
        ASSERT_NE(route, bmux->lockedRoutes.end());
        EXPECT_EQ(route->second->switches, c.switches);
    }
    expectSameAsRebuilt();
}

// An arm disappears with its last port, together with the routes locked on it, and a mux
// disappears with its last arm.
TEST_F(NetlistDevice, EmptiedArmsAndMuxesLeaveIndexesAndElement)
{
    netlist.setArmConnections(QStringLiteral("amux[0]:sense"), 0, locations({ "pin[0].pad[0]" }));
    netlist.setArmConnections(QStringLiteral("amux[0]:sense"), 1, locations({ "pin[1].pad[0]" }));
    const auto amux = mux("amux[0]:sense");
    amux->lockedRoutes[{ netlistAt("amux[0].com[0]"), 1 }] = std::make_unique<KvDesignFileLockedRouteData>();

    // The pin is taken out through setConnections() and not through the arm, so this path has to
    // clean up the arm, its route and the index entry too.
    netlist.setConnections(netlistAt("pin[1].pad[0]"), Locations());
    EXPECT_EQ(amux->arms.count(1), 0u);
    EXPECT_TRUE(amux->lockedRoutes.empty());
    EXPECT_FALSE(netlist.terminalMuxes().contains(QStringLiteral("pin[1].pad[0]")));
    EXPECT_EQ(element.muxes().size(), 1u);

    // Arm 0 was the last one, so the own terminal com[0] has to leave the mux and parameter
    // indexes along with pin[0].
    netlist.setArmConnections(QStringLiteral("amux[0]:sense"), 0, Locations());
    EXPECT_FALSE(mux("amux[0]:sense"));
    EXPECT_TRUE(netlist.terminalMuxes().isEmpty());
    EXPECT_TRUE(netlist.terminalParameters().isEmpty());
    EXPECT_TRUE(element.muxes().empty());
}

// An edit that erases the routes locked on an arm keeps each one that had switches, with the arm's ports as they
// were, whether the arm lost its last port or a driven pair left it; a route without switches locked nothing.
TEST_F(NetlistDevice, RoutesDroppedFromArmsAreKeptWithTheArmsPorts)
{
    const QString key = QStringLiteral("bmux[0]:sense");
    const struct
    {
        const char *what;
        int arm;
        std::initializer_list<const char *> ports;
        std::initializer_list<const char *> kept;
    } cases[] = {
        { "arm emptied", 1, { "pin[1].pad[0]" }, {} },
        { "driven pair leaves", 2, { "blk[0].out[0]", "blk[1].in[0]", "pin[2].pad[0]" }, { "pin[2].pad[0]" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        netlist.setArmConnections(key, c.arm, locations(c.ports));
        // Fetched anew in each case, because the first case empties the mux's only arm and its
        // record leaves the netlist. The local pointer keeps the record readable after the edit.
        const auto bmux = mux("bmux[0]:sense");
        ASSERT_TRUE(bmux);
        // Both own terminals get a route for the arm, but only the one of c[1] is given switches
        // below. The route of c[0] is there to show that an empty one is not kept.
        for (const char *common : { "bmux[0].c[0]", "bmux[0].c[1]" })
            bmux->lockedRoutes[{ netlistAt(common), c.arm }] = std::make_unique<KvDesignFileLockedRouteData>();
        bmux->lockedRoutes[{ netlistAt("bmux[0].c[1]"), c.arm }]->switches
            = { QStringLiteral("sw_b"), QStringLiteral("sw_a") };

        netlist.setArmConnections(key, c.arm, locations(c.kept));
        EXPECT_EQ(bmux->lockedRoutes.count({ netlistAt("bmux[0].c[1]"), c.arm }), 0u);
        const auto &dropped = netlist.droppedLockedRoutes();
        EXPECT_EQ(dropped.count({ key, netlistAt("bmux[0].c[0]"), locations(c.ports) }), 0u);
        // The key uses the ports from before the edit. In the second case that is all three
        // terminals, although the arm still holds pin[2] afterwards.
        const auto found = dropped.find({ key, netlistAt("bmux[0].c[1]"), locations(c.ports) });
        ASSERT_NE(found, dropped.end());
        EXPECT_EQ(found->second.muxKey, key);
        EXPECT_EQ(found->second.arm, c.arm);
        EXPECT_EQ(found->second.common.text, QStringLiteral("bmux[0].c[1]"));
        EXPECT_EQ(textsOf(found->second.ports), textsOf(locations(c.ports)));
        EXPECT_EQ(found->second.route->switches, (std::set<QString> { QStringLiteral("sw_a"), QStringLiteral("sw_b") }));
    }
    // The kept routes add up over the edits: one from each case, and nothing for the routes
    // without switches.
    EXPECT_EQ(netlist.droppedLockedRoutes().size(), std::size(cases));
}

TEST_F(NetlistDevice, ConnectedTerminalsOfMuxTerminalsAndArmPorts)
{
    // Arm 1 is filled before arm 0 on purpose. An own terminal still answers with the port of arm
    // 0, so the order in which arms were made does not put arm 1 first.
    netlist.setArmConnections(QStringLiteral("bmux[0]:sense"), 1, locations({ "pin[1].pad[0]", "pin[2].pad[0]" }));
    netlist.setArmConnections(QStringLiteral("bmux[0]:sense"), 0, locations({ "pin[0].pad[0]" }));
    EXPECT_EQ(connected("bmux[0].c[1]"), textsOf({ "pin[0].pad[0]" }));
    // A port of an arm sees both own terminals and the ports of its own arm, but not pin[0], which
    // belongs to arm 0.
    EXPECT_EQ(connected("pin[2].pad[0]"),
              textsOf({ "bmux[0].c[0]", "bmux[0].c[1]", "pin[1].pad[0]", "pin[2].pad[0]" }));
    EXPECT_TRUE(connected("pin[3].pad[0]").isEmpty());
    // A text that is no location gives an empty set like any unconnected terminal does.
    EXPECT_TRUE(netlist.getConnectedTerminals(QStringLiteral("not a location")).empty());
}

// Covers records as they may be stored: a net that overlaps a mux arm, and routes locked for an
// arm as a whole and not for one own terminal.
TEST_F(NetlistDevice, RebuildSeparatesNetsFromArmsAndSpreadsArmWideRoutes)
{
    storedNet({ "pin[0].pad[0]", "pin[1].pad[0]" }, "sw_net");
    storedNet({ "pin[2].pad[0]", "pin[3].pad[0]" }, nullptr);
    const struct
    {
        const char *key;
        QStringList ownTerminals;
    } muxes[] = {
        { "bmux[0]:sense", textsOf({ "bmux[0].c[0]", "bmux[0].c[1]" }) },
        { "blk[2]:sense", QStringList() }, // no personality there: no own terminals
    };
    for (const auto &m : muxes) {
        auto stored = std::make_shared<KvDesignFileMuxData>();
        stored->name = QString::fromUtf8(m.key);
        auto armRecord = std::make_shared<KvDesignFileMuxArmData>();
        armRecord->index = 0;
        armRecord->ports = locations({ m.ownTerminals.isEmpty() ? "blk[2].in[0]" : "pin[1].pad[0]" });
        stored->arms[0] = armRecord;
        // An empty location as the first half of the key marks a route for the whole arm.
        // rebuild() has to replace it by one route for each own terminal.
        stored->lockedRoutes[{ KvFitChipLocation(), 0 }] = std::make_unique<KvDesignFileLockedRouteData>();
        stored->lockedRoutes[{ KvFitChipLocation(), 0 }]->switches.insert(QStringLiteral("sw_arm"));
        element.muxes().insert(stored);
    }
    netlist.rebuild();

    // Of the two stored nets the first shares pin[1] with the arm of bmux and is removed. The
    // second touches no arm and stays.
    EXPECT_EQ(element.nets().size(), 1u);
    EXPECT_FALSE(netOf("pin[0].pad[0]"));
    EXPECT_TRUE(netOf("pin[2].pad[0]"));
    for (const auto &m : muxes) {
        SCOPED_TRACE(m.key);
        const auto record = mux(m.key);
        ASSERT_TRUE(record);
        EXPECT_EQ(textsOf(record->commonLocations), m.ownTerminals);
        // For bmux the single arm-wide route becomes two, one for c[0] and one for c[1]. The mux
        // at blk[2] has no own terminals to spread it to, so none is left there.
        EXPECT_EQ(int(record->lockedRoutes.size()), m.ownTerminals.size());
        for (const auto &[key, route] : record->lockedRoutes) {
            EXPECT_FALSE(key.first.text.isEmpty());
            EXPECT_EQ(route->switches, std::set<QString> { QStringLiteral("sw_arm") });
        }
    }
    for (const auto &[terminal, owner] :
         { std::pair { "bmux[0].c[0]", "bmux[0]:sense" }, std::pair { "pin[1].pad[0]", "bmux[0]:sense" } })
        EXPECT_EQ(netlist.terminalMuxes().value(QString::fromUtf8(terminal)), mux(owner));
}

// A set of terminals names either a net or an arm together with one own terminal. With a single
// own terminal the arm's port is enough; with two, the set has to include the one that is meant.
TEST_F(NetlistDevice, LockedRoutesOfNetsAndArms)
{
    storedNet({ "pin[0].pad[0]", "pin[1].pad[0]" }, "sw_net");
    netlist.rebuild();
    netlist.setArmConnections(QStringLiteral("amux[0]:sense"), 0, locations({ "pin[2].pad[0]" }));
    netlist.setArmConnections(QStringLiteral("bmux[0]:sense"), 0, locations({ "pin[3].pad[0]" }));
    const auto routeOf = [](const char *name) {
        auto route = std::make_unique<KvDesignFileLockedRouteData>();
        route->switches.insert(QString::fromUtf8(name));
        return route;
    };
    netlist.applyRoute(locations({ "amux[0].com[0]", "pin[2].pad[0]" }), routeOf("sw_a"));
    netlist.applyRoute(locations({ "bmux[0].c[1]", "pin[3].pad[0]" }), routeOf("sw_b"));
    // Neither this set nor the next one names a place for a route: pin[3] leaves open which own
    // terminal of bmux is meant, and blk[2].in[0] is connected to nothing. Both routes must vanish
    // without touching sw_b.
    netlist.applyRoute(locations({ "pin[3].pad[0]" }), routeOf("discarded"));
    netlist.applyRoute(locations({ "blk[2].in[0]" }), routeOf("discarded"));

    const struct
    {
        std::initializer_list<const char *> terminals;
        const char *lockedSwitch;
    } cases[] = {
        { { "pin[0].pad[0]", "pin[1].pad[0]" }, "sw_net" },
        { { "amux[0].com[0]", "pin[2].pad[0]" }, "sw_a" },
        { { "pin[2].pad[0]" }, "sw_a" }, // the mux has one own terminal
        { { "bmux[0].c[1]", "pin[3].pad[0]" }, "sw_b" },
        { { "pin[3].pad[0]" }, nullptr }, // two own terminals: which one is open
        { { "bmux[0].c[0]", "pin[3].pad[0]" }, nullptr },
        { { "blk[2].in[0]" }, nullptr },
    };
    for (const auto &c : cases) {
        const Locations terminals = locations(c.terminals);
        SCOPED_TRACE(textsOf(terminals).join(QLatin1Char(' ')).toStdString());
        // The result points into a net or mux record and is null when no locked route fits the
        // terminals.
        const KvDesignFileLockedRouteData *route = netlist.lockedRouteFor(terminals);
        if (!c.lockedSwitch) {
            EXPECT_EQ(route, nullptr);
            continue;
        }
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->switches, std::set<QString> { QString::fromUtf8(c.lockedSwitch) });
    }
}

// armConnections() returns a reference, so a missing mux or arm needs an empty set that outlives
// the call. Comparing addresses shows that it is the same one each time, also after an edit.
TEST_F(NetlistDevice, MissingArmsGiveOneSharedEmptySet)
{
    const Locations &missingMux = netlist.armConnections(QStringLiteral("nowhere[0]:m"), 0);
    netlist.setArmConnections(QStringLiteral("amux[0]:sense"), 0, locations({ "pin[0].pad[0]" }));
    const Locations &missingArm = netlist.armConnections(QStringLiteral("amux[0]:sense"), 5);
    EXPECT_TRUE(missingMux.empty());
    EXPECT_EQ(&missingMux, &missingArm);
    EXPECT_EQ(&missingMux, &netlist.armConnections(QStringLiteral("nowhere[0]:m"), 0));
    EXPECT_EQ(KvDesignNetlist::netTerminalName(QStringLiteral("pad"), 3), QStringLiteral("pad[3]"));
}

TEST_F(NetlistDevice, TerminalsSharedByTwoMuxesFindTheRouteOfTheMuxHoldingThemAll)
{
    // amux's own terminal is also a port of bmux's arm 0; the index maps it to the mux made last.
    netlist.setArmConnections(QStringLiteral("bmux[0]:sense"), 0, locations({ "pin[0].pad[0]" }));
    // Made after bmux, so that the mux index gives amux for com[0]. The first case below then
    // succeeds only if the search does not stop at that entry.
    netlist.setArmConnections(QStringLiteral("amux[0]:sense"), 0, locations({ "pin[1].pad[0]" }));
    const auto bmux = mux("bmux[0]:sense");
    // Written straight into the record, so the indexes are not told and the terminal stays listed
    // under amux.
    bmux->arms.at(0)->ports.insert(netlistAt("amux[0].com[0]"));
    bmux->lockedRoutes[{ netlistAt("bmux[0].c[0]"), 0 }] = std::make_unique<KvDesignFileLockedRouteData>();
    bmux->lockedRoutes[{ netlistAt("bmux[0].c[0]"), 0 }]->switches.insert(QStringLiteral("sw_b"));
    const auto amux = mux("amux[0]:sense");
    amux->lockedRoutes[{ netlistAt("amux[0].com[0]"), 0 }] = std::make_unique<KvDesignFileLockedRouteData>();
    amux->lockedRoutes[{ netlistAt("amux[0].com[0]"), 0 }]->switches.insert(QStringLiteral("sw_a"));

    // In the first set c[0] is an own terminal of bmux and the other two are ports of its arm 0,
    // so bmux holds all three. In the last set com[0] acts as amux's own terminal with pin[1] as
    // the port.
    const struct
    {
        std::initializer_list<const char *> terminals;
        const char *lockedSwitch;
    } cases[] = {
        { { "amux[0].com[0]", "bmux[0].c[0]", "pin[0].pad[0]" }, "sw_b" },
        { { "amux[0].com[0]", "pin[0].pad[0]" }, nullptr }, // two ports of bmux's arm, none of its own terminals
        { { "amux[0].com[0]", "pin[1].pad[0]" }, "sw_a" },
    };
    for (const auto &c : cases) {
        const KvDesignFileLockedRouteData *route = netlist.lockedRouteFor(locations(c.terminals));
        if (!c.lockedSwitch) {
            EXPECT_EQ(route, nullptr);
            continue;
        }
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->switches, std::set<QString> { QString::fromUtf8(c.lockedSwitch) });
    }
}

// An arm of one mux that takes a pin from an arm of another mux of the same block leaves that arm's row on the pin
// as the user knows it: the netlist tells of that row while its arm stays as the take left it and an arm of the block
// holds the pin. A row that moved is no longer on the pin, even once its arm is empty again; a take by another
// block's mux is no row of one block beside another.
TEST(KvDesignNetlistTakenPins, ARowStaysOnATakenPinUntilItsArmChanges)
{
    // The part before the colon is the block. Both keys share "t[0]", which makes them two muxes
    // of one block.
    const QString sense = QStringLiteral("t[0]:sense");
    const QString shield = QStringLiteral("t[0]:shield");
    using Edit = std::pair<QString, std::pair<int, std::initializer_list<const char *>>>;
    // The edits run after the shield has taken pin[2] from arm 1 of the sensor. Moving the
    // sensor's arm ends its row for good, while moving the shield away only hides it: once the
    // shield is back on pin[2], the untouched arm of the sensor shows again.
    const struct
    {
        const char *what;
        std::vector<Edit> edits;
        // The rows on taken pins: mux key, arm and pin.
        std::vector<std::tuple<QString, int, QString>> rows;
    } cases[] = {
        { "the shield takes the sensor's pin", {}, { { sense, 1, QStringLiteral("pin[2].pad[0]") } } },
        { "the sensor moves", { { sense, { 1, { "pin[3].pad[0]" } } } }, {} },
        { "the sensor moves, then has no pin", { { sense, { 1, { "pin[3].pad[0]" } } }, { sense, { 1, {} } } }, {} },
        { "the shield moves", { { shield, { 1, { "pin[3].pad[0]" } } } }, {} },
        { "the shield moves and comes back",
          { { shield, { 1, { "pin[3].pad[0]" } } }, { shield, { 1, { "pin[2].pad[0]" } } } },
          { { sense, 1, QStringLiteral("pin[2].pad[0]") } } },
        { "the sensor takes the pin back",
          { { sense, { 1, { "pin[2].pad[0]" } } } },
          { { shield, 1, QStringLiteral("pin[2].pad[0]") } } },
        { "another block takes the pin", { { QStringLiteral("u[0]:other"), { 0, { "pin[2].pad[0]" } } } }, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A netlist without tree, personalities or element is enough here, since rows on taken
        // pins depend only on the arm edits. It is made anew for each case so that no row carries
        // over.
        KvDesignNetlist netlist;
        netlist.setArmConnections(sense, 1, locations({ "pin[2].pad[0]" }));
        // Gives the sensor a second arm that no case touches, so its mux still has a filled arm
        // after arm 1 loses its pin.
        netlist.setArmConnections(sense, 2, locations({ "pin[4].pad[0]" }));
        netlist.setArmConnections(shield, 1, locations({ "pin[2].pad[0]" }));
        // The take really empties the arm. The row reported below is kept apart from the arm's
        // connections.
        EXPECT_TRUE(netlist.armConnections(sense, 1).empty());
        for (const auto &[key, arm] : c.edits)
            netlist.setArmConnections(key, arm.first, locations(arm.second));
        std::vector<std::tuple<QString, int, QString>> rows;
        for (const KvDesignNetlist::TakenPin &taken : netlist.rowsOnTakenPins())
            rows.emplace_back(taken.muxKey, taken.arm, taken.pin.text);
        EXPECT_EQ(rows, c.rows);
    }
}
