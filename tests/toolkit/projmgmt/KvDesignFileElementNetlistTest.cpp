/*
 * Reads netlist sections from XML, inspects the nets and muxes they produce and compares the text
 * written back. The written form is normalised: ports and switches are sorted, repeated nets are
 * dropped, and old mux names and arms are turned into the present layout. One test sets a mux's
 * common terminals between reading and writing, because reading leaves them empty. Malformed
 * locations leave the read as exceptions, not as an error text.
 */
#include "toolkit/projmgmt/KvDesignFileElementNetlist.h"

#include "tests/toolkit/projmgmt/KvProjMgmtTestSupport.h"

#include <gtest/gtest.h>

using namespace orvia::config_toolkit::projmgmt;
using orvia::config_toolkit::fitter::fitlib::KvFitChipLocation;
using orvia::config_toolkit::fitter::fitlib::KvFitChipLocationParseException;
using orvia::test::lines;
using orvia::test::readElement;
using orvia::test::writeElement;

namespace {

} // namespace

// The input has ports, switches and dynamic switches out of order, and the output has them sorted:
// pin[3], pin[1] comes back as pin[1], pin[3]. Mux arms are not sorted, because their position
// carries meaning.
TEST(KvDesignFileElementNetlist, RoundTripsNetsMuxesAndRoutes)
{
    const QString xml = lines({
        "<Netlist>",
        "    <Net>",
        "        <Port name=\"io[0].pin[3]\"/>",
        "        <Port name=\"io[0].pin[1]\"/>",
        "        <LockedRoute>",
        "            <Switch name=\"sw_b\"/>",
        "            <Switch name=\"sw_a\"/>",
        "            <DynamicSwitchGroup alias=\"g\">",
        "                <DynamicSwitch name=\"d2\" alias=\"\"/>",
        "                <DynamicSwitch name=\"d1\" alias=\"x\"/>",
        "            </DynamicSwitchGroup>",
        "        </LockedRoute>",
        "    </Net>",
        "    <Mux name=\"sense\" location=\"zedo[0].zedo[0]\">",
        "        <Arm>",
        "            <Port name=\"io[1].pin[0]\"/>",
        "            <LockedRoute common=\"zedo[0].amux[0]\">",
        "                <Switch name=\"s0\"/>",
        "            </LockedRoute>",
        "        </Arm>",
        "        <Arm/>",
        "        <Arm>",
        "            <Port name=\"io[1].pin[2]\"/>",
        "        </Arm>",
        "    </Mux>",
        "</Netlist>",
    });
    KvDesignFileElementNetlist netlist;
    ASSERT_EQ(readElement(netlist, xml, 11), QString());
    ASSERT_EQ(netlist.nets().size(), 1u);
    ASSERT_EQ(netlist.muxes().size(), 1u);
    const auto &mux = **netlist.muxes().begin();
    // The stored name joins location and name with a colon; writing splits it into the two
    // attributes again.
    EXPECT_EQ(mux.name, QStringLiteral("zedo[0].zedo[0]:sense"));
    // The empty middle arm is not stored, so the two arms sit at keys 0 and 2. The gap tells the
    // writer to put an empty Arm element between them; without it the third arm would move to
    // position 1.
    ASSERT_EQ(mux.arms.size(), 2u);
    EXPECT_EQ(mux.arms.at(2)->index, 2);
    EXPECT_TRUE(mux.commonLocations.empty());

    // The design netlist has not told the element the mux's common terminals: the pinned route still comes back.
    const QString expected = lines({
        "<Netlist>",
        "    <Net>",
        "        <Port name=\"io[0].pin[1]\"/>",
        "        <Port name=\"io[0].pin[3]\"/>",
        "        <LockedRoute>",
        "            <Switch name=\"sw_a\"/>",
        "            <Switch name=\"sw_b\"/>",
        "            <DynamicSwitchGroup alias=\"g\">",
        "                <DynamicSwitch name=\"d1\" alias=\"x\"/>",
        "                <DynamicSwitch name=\"d2\" alias=\"\"/>",
        "            </DynamicSwitchGroup>",
        "        </LockedRoute>",
        "    </Net>",
        "    <Mux name=\"sense\" location=\"zedo[0].zedo[0]\">",
        "        <Arm>",
        "            <Port name=\"io[1].pin[0]\"/>",
        "            <LockedRoute common=\"zedo[0].amux[0]\">",
        "                <Switch name=\"s0\"/>",
        "            </LockedRoute>",
        "        </Arm>",
        "        <Arm/>",
        "        <Arm>",
        "            <Port name=\"io[1].pin[2]\"/>",
        "        </Arm>",
        "    </Mux>",
        "</Netlist>",
    });
    EXPECT_EQ(writeElement(netlist), expected);
    EXPECT_FALSE(netlist.isModified());
}

// A locked route without a common terminal holds for the whole arm. On writing it is repeated for
// each common terminal that has no route of its own: c[0] gets "wide", while c[1] keeps "own".
TEST(KvDesignFileElementNetlist, ArmWideRouteIsWrittenPerCommonTerminalWithoutOwnRoute)
{
    const QString xml = lines({
        "<Netlist><Mux name=\"m\" location=\"b[0]\"><Arm><Port name=\"p[0]\"/>",
        "<LockedRoute><Switch name=\"wide\"/></LockedRoute>",
        "<LockedRoute common=\"c[1]\"><Switch name=\"own\"/></LockedRoute>",
        "</Arm></Mux></Netlist>",
    });
    KvDesignFileElementNetlist netlist;
    ASSERT_EQ(readElement(netlist, xml), QString());
    auto &mux = **netlist.muxes().begin();
    // This has to be set after reading and before writing, since the XML does not supply the mux's
    // list of terminals and the arm-wide route is spread over exactly these.
    mux.commonLocations = { KvFitChipLocation::fromString(QStringLiteral("c[0]")),
                            KvFitChipLocation::fromString(QStringLiteral("c[1]")) };
    const QString written = writeElement(netlist);
    EXPECT_TRUE(written.contains(lines({
        "            <LockedRoute common=\"c[0]\">",
        "                <Switch name=\"wide\"/>",
        "            </LockedRoute>",
        "            <LockedRoute common=\"c[1]\">",
        "                <Switch name=\"own\"/>",
        "            </LockedRoute>",
    }))) << written.toStdString();
}

// Covers repeated nets, a net without ports, repeated dynamic switches and groups, and an unknown
// child element, which is skipped.
TEST(KvDesignFileElementNetlist, DropsRepeatsAndSkipsWhatIsNotWritten)
{
    const QString xml = lines({
        "<Netlist>",
        "<Net><Port name=\"a[1]\"/><Port name=\"a[0]\"/><LockedRoute><Switch name=\"first\"/></LockedRoute></Net>",
        "<Net><Port name=\"a[0]\"/><Port name=\"a[1]\"/><LockedRoute><Switch name=\"second\"/></LockedRoute></Net>",
        "<Net/>",
        "<Net><Port name=\"b[0]\"/><LockedRoute><DynamicSwitchGroup alias=\"g\"><DynamicSwitch name=\"d\" alias=\"1\"/>",
        "<DynamicSwitch name=\"d\" alias=\"2\"/></DynamicSwitchGroup>",
        "<DynamicSwitchGroup alias=\"g\"><DynamicSwitch name=\"e\"/></DynamicSwitchGroup></LockedRoute></Net>",
        "<Unknown/>",
        "</Netlist>",
    });
    KvDesignFileElementNetlist netlist;
    ASSERT_EQ(readElement(netlist, xml), QString());
    // Four nets are read and three kept. The second has the ports of the first in another order,
    // which makes it the same net, and the first one read stays with its route.
    ASSERT_EQ(netlist.nets().size(), 3u);
    const QString written = writeElement(netlist);
    EXPECT_TRUE(written.contains(QStringLiteral("first")));
    EXPECT_FALSE(written.contains(QStringLiteral("second")));
    // The net without ports and the route without switches are kept but not written.
    EXPECT_EQ(written.count(QStringLiteral("<Net>")), 2);
    // The route at b[0] has dynamic groups but no plain switch, so the whole route is left out
    // while its net is still written with its port.
    EXPECT_FALSE(written.contains(QStringLiteral("DynamicSwitchGroup")));
    // Nets are kept sorted, and the one at b[0] comes after both the net without ports and the one
    // at a[0].
    const auto &routed = *std::prev(netlist.nets().end());
    ASSERT_TRUE(routed->lockedRoute);
    const auto &group = routed->lockedRoute->dynamicSwitchGroups.at(QStringLiteral("g"));
    // Two rules for repeats meet here. The second group with alias g is dropped whole, so e is
    // absent; within the first group the later entry for d replaces the earlier, so its alias is
    // 2.
    EXPECT_EQ(group.size(), 1u);
    EXPECT_EQ(group.at(QStringLiteral("d")), QStringLiteral("2"));
}

// Older files have no location attribute on a mux and put the location in front of the name,
// sometimes followed by a param part that is dropped. So blk[0]:param:sense is stored as
// blk[0]:sense and written as name sense at blk[0]. A name without a colon is taken as the
// location alone, which leaves the written name empty.
TEST(KvDesignFileElementNetlist, LegacyMuxNamesAndArms)
{
    const struct
    {
        const char *name;
        const char *stored;
        const char *writtenName;
        const char *writtenLocation;
    } cases[] = {
        { "blk[0]:param:sense", "blk[0]:sense", "sense", "blk[0]" },
        { "blk[0]:param", "blk[0]", "", "blk[0]" },
        { "single", "single", "", "single" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString xml = QStringLiteral("<Netlist><Mux name=\"%1\"><Arm location=\"io[0].pin[1]\"/>"
                                           "<Arm location=\"\"/></Mux></Netlist>")
                                .arg(QString::fromUtf8(c.name));
        KvDesignFileElementNetlist netlist;
        ASSERT_EQ(readElement(netlist, xml, 10), QString());
        const auto &mux = **netlist.muxes().begin();
        EXPECT_EQ(mux.name, QString::fromUtf8(c.stored));
        // An old arm names its one port in a location attribute. An arm with an empty location is
        // stored without ports, unlike the empty arm of the present layout, which is not stored at
        // all; both are written as an empty Arm element.
        ASSERT_EQ(mux.arms.size(), 2u);
        EXPECT_EQ(mux.arms.at(0)->ports.size(), 1u);
        EXPECT_TRUE(mux.arms.at(1)->ports.empty());
        EXPECT_EQ(writeElement(netlist),
                  lines({ "<Netlist>", "    <Mux name=\"%1\" location=\"%2\">", "        <Arm>",
                          "            <Port name=\"io[0].pin[1]\"/>", "        </Arm>", "        <Arm/>",
                          "    </Mux>", "</Netlist>" })
                      .arg(QString::fromUtf8(c.writtenName), QString::fromUtf8(c.writtenLocation)));
    }
}

// Three places can hold a bad location: a port name without an index, a port with no name at all,
// and the common terminal of a locked route.
TEST(KvDesignFileElementNetlist, BadLocationsThrowTheParserMessage)
{
    const char *bad[] = {
        "<Netlist><Net><Port name=\"pin3\"/></Net></Netlist>",
        "<Netlist><Net><Port/></Net></Netlist>",
        ("<Netlist><Mux name=\"m\" location=\"b[0]\"><Arm><Port name=\"p[0]\"/>"
         "<LockedRoute common=\"nope\"><Switch name=\"s\"/></LockedRoute></Arm></Mux></Netlist>"),
    };
    for (const char *xml : bad) {
        SCOPED_TRACE(xml);
        KvDesignFileElementNetlist netlist;
        // The exception passes through the reading helper, so a caller that only looks at the
        // returned error text would not notice this kind of failure.
        EXPECT_THROW(readElement(netlist, QString::fromUtf8(xml)), KvFitChipLocationParseException);
    }
}
