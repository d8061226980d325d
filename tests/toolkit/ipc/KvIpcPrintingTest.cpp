/*
 * Pins down the exact text that records print, character for character. The first two tests walk
 * through the records with forEachRecord and take what they expect from KvRecordCase. The later
 * tests spell out literal texts for selected samples, so changing a sample in the shared cases
 * also changes what has to be expected here. Unset optional fields show as <null>, which makes the
 * printed text a check on their flags as well as on the values.
 */
#include "tests/toolkit/ipc/KvIpcRecordCases.h"
#include "tests/toolkit/ipc/KvIpcTestSupport.h"
#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <gtest/gtest.h>
#include <iomanip>
#include <sstream>

using namespace orvia::test;

TEST(KvIpcRecordPrinting, DefaultRecordPrintsEveryFieldInOrder)
{
    forEachRecord([](auto tag) {
        using Record = decltype(tag);
        EXPECT_EQ(printed(Record()), KvRecordCase<Record>::defaultText);
    });
}

TEST(KvIpcRecordPrinting, PrintToAppendsWithoutLineBreak)
{
    forEachRecord([](auto tag) {
        using Record = decltype(tag);
        std::ostringstream out;
        out << "<";
        KvRecordCase<Record>::sample().printTo(out);
        out << ">";
        const std::string text = out.str();
        // The equality below compares two renderings of the same record, so a line break present
        // in both would pass it; this search catches that case.
        EXPECT_EQ(text.find('\n'), std::string::npos);
        EXPECT_EQ(text, "<" + printed(KvRecordCase<Record>::sample()) + ">");
    });
}

TEST(KvIpcRecordPrinting, ValueTexts)
{
    ipc::KvVersion version;
    version.majorVersion = 1;
    version.minorVersion = 2;
    version.patchVersion = 3;
    version.buildVersion = 4;
    EXPECT_EQ(printed(version), "KvVersion(majorVersion=1, minorVersion=2, patchVersion=3, buildVersion=4)");

    ipc::KvRouteResources resources;
    // List elements print unquoted between brackets, and an empty list prints as [] rather than
    // <null>.
    resources.switches = { "a", "b" };
    EXPECT_EQ(printed(resources), "KvRouteResources(switches=[a, b], wires=[])");

    // Map entries print in numeric key order, and a key without a listed name prints as its
    // number.
    EXPECT_EQ(printed(KvRecordCase<ipc::KvFixup>::sample()),
              "KvFixup(action=PARAMETER_VALUE, fixupData={PARAM_ID: x, 6: y}, description=Set the value)");
    // Doubles print with 17 significant digits, enough to recover the exact value. 0.1 has no
    // exact binary form and shows as 0.10000000000000001, while 2.5 is exact and stays short.
    EXPECT_EQ(printed(KvRecordCase<ipc::KvRangeConstraint>::sample()),
              "KvRangeConstraint(minimum=0.10000000000000001, maximum=2.5)");
    EXPECT_EQ(printed(KvRecordCase<ipc::KvParamRange>::sample()),
              "KvParamRange(minimum=-0.10000000000000001, maximum=1e+20, increment=1.0000000000000001e-05)");

    ipc::KvParamRange whole;
    whole.minimum = 100;
    whole.maximum = 2.5;
    EXPECT_EQ(printed(whole), "KvParamRange(minimum=100, maximum=2.5, increment=0)");

    // Strings go out unquoted and unescaped, so the comma and bracket in this message look like
    // record syntax. The text is for reading and cannot be parsed back reliably.
    ipc::KvErr unlisted;
    unlisted.type = static_cast<ipc::KvErrType::type>(-1);
    unlisted.message = "a, b) c";
    EXPECT_EQ(printed(unlisted), "KvErr(success=0, message=a, b) c, type=-1)");
}

TEST(KvIpcRecordPrinting, SetOptionalFieldsPrintTheirValues)
{
    // A set flag shows the value even when it is false: emptyAllowed prints as 0, not as <null>.
    EXPECT_EQ(printed(KvRecordCase<ipc::KvParam>::sample()),
              "KvParam(id=SensorCount, displayName=Sensor count, group=General, desc=Number of sensors, value=4, "
              "visible=1, editable=1, inSummary=1, type=NUMERIC, range=KvParamRange(minimum=-0.10000000000000001, "
              "maximum=1e+20, increment=1.0000000000000001e-05), choices=[KvParamChoice(id=fast, displayName=Fast, "
              "visible=1, guidance=CONSTRAINED), KvParamChoice(id=, displayName=, visible=0, guidance=<null>)], "
              "customTool=KvCustomToolInfo(path=/opt/tools/tuner, modal=1, cmdArgs=[--design, a b.orvia]), "
              "multiSelect=1, emptyAllowed=0, linkText=More)");
    EXPECT_EQ(printed(KvRecordCase<ipc::KvHwResourceCategory>::sample()),
              "KvHwResourceCategory(displayName=Analog, diagramType=ANALOG)");
    EXPECT_EQ(printed(KvRecordCase<ipc::KvRouteUpdate>::sample()),
              "KvRouteUpdate(id=route1, routeAlias=alias, locked=KvRouteResources(switches=[sw1, sw2], wires=[w1]), "
              "lockedDynamicSwitches=[KvDynamicSwitchGroupInfo(groupAlias=group, "
              "switches=[KvDynamicSwitchInfo(switchAlias=first, id=dsw[2])])])");

    // Only the optional fields depend on their flags.
    ipc::KvConstraint constraint = KvRecordCase<ipc::KvConstraint>::sample();
    // Clearing the flag leaves the range stored in the object, but printing goes by the flag and
    // gives <null>. paramName is not optional, so its value prints with the flag off.
    constraint.__isset.constraintRange = false;
    constraint.__isset.paramName = false;
    EXPECT_EQ(printed(constraint),
              "KvConstraint(paramName=periClkFreq, targetLocationId=zedo[0], failureMessage=Out "
              "of range, type=RANGE, constraintRange=<null>, constraintEnum=[a])");
}

TEST(KvIpcRecordPrinting, NestedRecordsPrintToFullDepth)
{
    // Children print where their field stands, between displayName and displayPath, so the
    // remaining fields of a parent follow its whole subtree.
    EXPECT_EQ(printed(KvRecordCase<ipc::KvLocationInfo>::sample()),
              "KvLocationInfo(id=zedo[0], displayName=Name of zedo[0], children=[KvLocationInfo(id=zedo[0].zedo[0], "
              "displayName=Name of zedo[0].zedo[0], children=[KvLocationInfo(id=zedo[0].zedo[0].pin[3], "
              "displayName=Name of zedo[0].zedo[0].pin[3], children=[], displayPath=Blocks/zedo[0].zedo[0].pin[3], "
              "category=KvHwResourceCategory(displayName=Sensing, diagramType=<null>), lockReason=)], "
              "displayPath=Blocks/zedo[0].zedo[0], category=KvHwResourceCategory(displayName=Sensing, "
              "diagramType=<null>), lockReason=)], displayPath=Blocks/zedo[0], "
              "category=KvHwResourceCategory(displayName=Analog, diagramType=ANALOG), lockReason=Used by the kit)");
}

TEST(KvIpcRecordPrinting, StreamSettingsDoNotChangeTheValueTexts)
{
    std::ostringstream out;
    // Under these settings a plain insertion would write 1483 as 5cb, -0.1 as -0.100 and true as a
    // word. The expected text has none of these, so printing must not pick up the state of the
    // target stream.
    out << std::hex << std::setprecision(3) << std::boolalpha << std::fixed << KvRecordCase<ipc::KvVersion>::sample()
        << ' ' << KvRecordCase<ipc::KvParamRange>::sample() << ' ' << KvRecordCase<ipc::KvErr>::sample();
    EXPECT_EQ(out.str(),
              "KvVersion(majorVersion=2, minorVersion=7, patchVersion=-1, buildVersion=1483) "
              "KvParamRange(minimum=-0.10000000000000001, maximum=1e+20, increment=1.0000000000000001e-05) "
              "KvErr(success=1, message=The design file is locked, type=FILE_LOCKED)");
}
