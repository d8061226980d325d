/*
 * Exercises KvZedoPinBinding in both directions: read() takes a personality's ordered parameters
 * into a configuration's pin rows, and write() sends the rows back through a callback. A fake
 * personality stands in for the design, logging write attempts so that tests can compare their
 * exact order as well as the resulting values. The binding caches what it read, and a later write
 * compares against that cache, so read() normally comes first and again whenever the fake's
 * parameters are replaced. Rows come from the configuration's widgets, with the Cmod row first, so
 * a test with two buttons and no shield has three rows.
 */
#include "plexa/design/KvZedoPinBinding.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvPinModel.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"

#include <QSignalSpy>

#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace orvia::plexa;
namespace ipc = orvia::config::ipc;

namespace {

// Four distinct pins on ports 1 to 3. The port and pin numbers are taken from the path, so
// zedoPinA is shown as P1[0].
const std::string zedoPinA = "ioss[0].port[1].pin[0].analog[0]";
const std::string zedoPinB = "ioss[0].port[1].pin[2].analog[0]";
const std::string zedoPinC = "ioss[0].port[2].pin[1].analog[0]";
const std::string zedoPinD = "ioss[0].port[3].pin[4].analog[0]";

// Builds one parameter as the design would report it. Each choice gets a display name without a
// package name such as P1[0], which leaves the binding to append it. No range is set here, so a
// test that needs a largest value adds it itself.
ipc::KvParam zedoParam(const std::string &id, const std::string &value, const std::vector<std::string> &choices = {})
{
    ipc::KvParam param;
    param.id = id;
    param.value = value;
    for (const std::string &choiceId : choices) {
        ipc::KvParamChoice choice;
        choice.id = choiceId;
        choice.displayName = "pin " + choiceId;
        param.choices.push_back(choice);
    }
    return param;
}

// The design's side of the binding: a personality's parameters in their order, every write the binding makes, and
// the ids whose writes the design refuses (as it refuses ids the personality does not have).
struct KvZedoFakePersonality
{
    // The order matters, because read() interprets a mux parameter with the counts it has met so
    // far.
    std::vector<ipc::KvParam> params;
    // Holds attempts, including refused ones, as "id=value" in call order. Tests clear it between
    // writes to look at one write alone.
    std::vector<std::string> writes;
    std::set<std::string> refused;

    bool write(const std::string &id, const std::string &value)
    {
        // Logged before the refusal check, so after a refused write that had nothing to put back,
        // the last entry is the refused one.
        writes.push_back(id + "=" + value);
        if (refused.count(id))
            return false;
        for (ipc::KvParam &param : params) {
            if (param.id == id) {
                param.value = value;
                return true;
            }
        }
        // An id that is not in the list counts as refused, so a binding that writes a parameter
        // the personality lacks makes its own write() fail.
        return false;
    }
    KvZedoPinBinding::ParamWriter writer()
    {
        // The callback captures this, so it may only be used while this personality object lives
        // and stays in place.
        return [this](const std::string &id, const std::string &value) { return write(id, value); };
    }
    std::string value(const std::string &id) const
    {
        for (const ipc::KvParam &param : params) {
            if (param.id == id)
                return param.value;
        }
        // A marker distinct from the empty string, so that a test can tell a missing parameter
        // from one that was cleared.
        return "<absent>";
    }
};

// Cmod and one sensor row per button.
void zedoAddButtons(KvConfiguration &configuration, int from, int to)
{
    // The range is half open and the index forms the name, so a later call must start where the
    // earlier one ended: (0, 2) and then (2, 4) give Button0 to Button3 without a repeat.
    for (int i = from; i < to; ++i)
        configuration.widgetSet()->addWidget(KvEnum::WidgetType::ZEDO_BUTTON, QStringLiteral("Button%1").arg(i));
    // Brings the pin model's rows in line with the widgets. Tests check rowCount() only after
    // this.
    configuration.updateLayout();
}

std::string rowPin(const KvConfiguration &configuration, int row)
{
    // A row without a valid location gives an empty string, the same form as an empty mux value,
    // so the two can be compared directly.
    const KvPinLocation &location = configuration.pinModel()->row(row).location();
    return location.isValid() ? location.location().toStdString() : std::string();
}

// "SensorCount" 3, "numChannels" 2, then the mux parameters 0 to 7 (the first offers the pins, one choice being no
// pin location), and the names the personality holds.
KvZedoFakePersonality zedoThreeRowPersonality()
{
    KvZedoFakePersonality personality;
    // With SensorCount 3 and numChannels 2, mux parameters 0 to 2 belong to rows, 3 and 4 hold the
    // kept channel values, and 5 to 7 are spare. Tests address entries by position, for example
    // at(8) for mux parameter 4, so inserting or reordering entries here changes what they alter.
    personality.params = {
        zedoParam("SensorCount", "3"),
        zedoParam("numChannels", "2"),
        zedoParam("CapacitorCount", "2"),
        zedoParam("periClkFreq", "24000000"),
        zedoParam("sense#MUX#0", zedoPinA, { zedoPinA, zedoPinB, "zedo[0].zedo[0].sense[0]", zedoPinC, zedoPinD }),
        zedoParam("sense#MUX#1", zedoPinB),
        zedoParam("sense#MUX#2", ""),
        zedoParam("sense#MUX#3", "channel3"),
        zedoParam("sense#MUX#4", "channel4"),
        zedoParam("sense#MUX#5", ""),
        zedoParam("sense#MUX#6", ""),
        zedoParam("sense#MUX#7", "beyond"),
    };
    // Eight empty names allow eight rows, more than the six that the mux parameters leave, so the
    // mux parameters set the row limit unless a test removes names.
    for (int i = 0; i < 8; ++i)
        personality.params.push_back(zedoParam(KvZedoPinBinding::sensorNameId(i), ""));
    return personality;
}

} // namespace

TEST(KvZedoPinBinding, ReadsRowsAndKeptChannelsThenWritesFiveRowsInOrder)
{
    KvConfiguration configuration(2, 0);
    zedoAddButtons(configuration, 0, 2);
    KvPinModel &pins = *configuration.pinModel();
    ASSERT_EQ(pins.rowCount(), 3);
    // Gives the third row a pin before the read, so that the check after it proves an empty mux
    // value clears an existing pin and does not merely leave an empty row empty.
    pins.setData(pins.index(2, 1), QString::fromStdString(zedoPinC), Qt::EditRole);
    KvZedoFakePersonality personality = zedoThreeRowPersonality();

    KvZedoPinBinding binding;
    // Must be connected before read(), since the signal is counted during that call.
    QSignalSpy loaded(&configuration, &KvConfiguration::designLoaded);
    binding.read(personality.params, configuration);

    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(binding.sensorCount(), 3);
    EXPECT_EQ(binding.channelCount(), 2);
    EXPECT_EQ(binding.channelValues(), QStringList({ "channel3", "channel4" }));
    EXPECT_EQ(configuration.peripheralClock(), 24000000u);
    // Five choices are offered on mux parameter 0, but the one that is no pin path is dropped,
    // which leaves four. The index of zedoPinC therefore becomes 2 instead of 3.
    ASSERT_EQ(binding.locations().size(), 4);
    EXPECT_EQ(binding.locations().at(2).location().toStdString(), zedoPinC);
    EXPECT_EQ(binding.locations().at(0).displayName().toStdString(), "pin " + zedoPinA + " (P1[0])");
    // One entry more than the four offered pins.
    EXPECT_EQ(pins.locationChoices().size(), 5);
    EXPECT_EQ(rowPin(configuration, 0), zedoPinA);
    EXPECT_EQ(rowPin(configuration, 1), zedoPinB);
    // An empty mux value is a row without a pin, whatever pin the row showed before: the design gives it none.
    EXPECT_EQ(rowPin(configuration, 2), "");
    EXPECT_FALSE(binding.showsPinsNotStored(pins));
    // A pin edited then is one the design does not store, until a write stores it.
    pins.setData(pins.index(2, 1), QString::fromStdString(zedoPinC), Qt::EditRole);
    EXPECT_TRUE(binding.showsPinsNotStored(pins));

    // Two more buttons move the kept channels: they stood at 3 and 4 behind three rows and must
    // end at 5 and 6 behind five rows, while 3 and 4 become mux parameters of rows without pins.
    zedoAddButtons(configuration, 2, 4);
    ASSERT_EQ(pins.rowCount(), 5);
    ASSERT_TRUE(binding.write(pins, personality.writer()));
    // Mux parameters 0 and 1 end with the values they hold (their locked routes stay), 2 is empty already; only the
    // ones that change are cleared, then the rows, the capacitors and the kept values behind the rows.
    const std::vector<std::string> expected = {
        "sense#MUX#3=",
        "sense#MUX#4=",
        "SensorCount=5",
        "SensorName0=Cmod",
        "SensorName1=Button0_Sns0",
        "sense#MUX#2=" + zedoPinC,
        "SensorName2=Button1_Sns0",
        "SensorName3=Button2_Sns0",
        "SensorName4=Button3_Sns0",
        "CapacitorCount=1",
        "sense#MUX#5=channel3",
        "sense#MUX#6=channel4",
    };
    // Compares the whole sequence, not just the result. Clearing parameters 3 and 4 first means
    // channel3 and channel4 never stand in two mux parameters at once while they move.
    EXPECT_EQ(personality.writes, expected);
    // Parameter 7 lies behind the last kept channel, 5 + 2 - 1 = 6, so the write must leave it
    // alone.
    EXPECT_EQ(personality.value("sense#MUX#7"), "beyond");

    // What was saved reads back as the same rows, and writing again changes nothing.
    binding.read(personality.params, configuration);
    EXPECT_EQ(binding.sensorCount(), 5);
    EXPECT_EQ(binding.channelValues(), QStringList({ "channel3", "channel4" }));
    EXPECT_EQ(rowPin(configuration, 2), zedoPinC);
    EXPECT_FALSE(binding.showsPinsNotStored(pins));
    personality.writes.clear();
    EXPECT_TRUE(binding.write(pins, personality.writer()));
    EXPECT_TRUE(personality.writes.empty());
}

// The design's text of a pin names its block only, the same on every port: the pad's package name follows it.
TEST(KvZedoPinBinding, OfferedPinsShowThePadsPackageName)
{
    // A package name is appended when the display text lacks it, also after a bracketed suffix.
    // Text that already contains it, such as "P1[5] sense", stays unchanged, and an empty text
    // becomes the package name alone.
    const struct
    {
        const char *id;
        const char *display;
        const char *shown;
    } cases[] = {
        { "ioss[0].port[1].pin[0].analog[0]", "GPIO port pin[0]", "GPIO port pin[0] (P1[0])" },
        { "ioss[0].port[2].pin[0].analog[0]", "GPIO port pin[0] [SHARED]", "GPIO port pin[0] [SHARED] (P2[0])" },
        { "ioss[0].port[3].pin[0]", "GPIO port pin[0] [ENABLED]", "GPIO port pin[0] [ENABLED] (P3[0])" },
        { "ioss[0].port[1].pin[5].analog[0]", "P1[5] sense", "P1[5] sense" },
        { "ioss[0].port[0].pin[7].analog[0]", "", "P0[7]" },
    };
    ipc::KvParam mux;
    mux.id = KvZedoPinBinding::muxId(0);
    for (const auto &c : cases) {
        ipc::KvParamChoice choice;
        choice.id = c.id;
        choice.displayName = c.display;
        mux.choices.push_back(choice);
    }
    KvConfiguration configuration(2, 0);
    KvZedoPinBinding binding;
    binding.read({ zedoParam("SensorCount", "1"), mux }, configuration);

    // The index comparison below relies on offered pins keeping the order of the choices.
    ASSERT_EQ(binding.locations().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_EQ(binding.locations().at(int(i)).location(), QString::fromUtf8(cases[i].id));
        EXPECT_EQ(binding.locations().at(int(i)).displayName(), QString::fromUtf8(cases[i].shown));
    }
}

TEST(KvZedoPinBinding, OffersPinsNamedByTheirPinPathOnly)
{
    // A port of -1 marks a path that must not be offered. One trailing newline is accepted but two
    // are not, a leading zero is read as decimal (03 is 3), and a number must fit an int:
    // 2147483647 passes, while 2147483648 is refused.
    const struct
    {
        const char *id;
        int port;
        int pin;
    } cases[] = {
        { "ioss[0].port[3].pin[4]", 3, 4 },
        { "ioss[12].port[03].pin[0]", 3, 0 },
        { "ioss[0].port[3].pin[4]\n", 3, 4 },
        { "ioss[0].port[3].pin[4]\n\n", -1, -1 },
        { "ioss[0].port[3].pin[4] ", -1, -1 },
        { "ioss[].port[3].pin[4]", -1, -1 },
        { "ioss[0].port[3].pin[4].analog", -1, -1 },
        { "ioss[0].port[2147483648].pin[4]", -1, -1 },
        { "ioss[0].port[2147483647].pin[4]", 2147483647, 4 },
        { "ioss[0].port[3]", -1, -1 },
        { "ioss[0].port[3].pin[\xd9\xa3]", -1, -1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        ipc::KvParam mux = zedoParam(KvZedoPinBinding::muxId(0), "", { c.id });
        KvConfiguration configuration(2, 0);
        KvZedoPinBinding binding;
        binding.read({ zedoParam("SensorCount", "1"), mux }, configuration);
        if (c.port < 0) {
            EXPECT_TRUE(binding.locations().isEmpty());
            continue;
        }
        ASSERT_EQ(binding.locations().size(), 1);
        EXPECT_EQ(binding.locations().front().port(), c.port);
        EXPECT_EQ(binding.locations().front().pin(), c.pin);
        // The location keeps the id exactly as given, including a trailing newline or a leading
        // zero, because it is the value written back to the design.
        EXPECT_EQ(binding.locations().front().location(), QString::fromUtf8(c.id));
    }
}

TEST(KvZedoPinBinding, CountsSensorNamesForItsRowLimit)
{
    // The limit is the number of matching names, not the highest suffix: 0, 1 and 17 give 3. A
    // name needs ASCII digits right to its end, apart from one trailing newline, and the case must
    // match. With no matching name the limit is -1, meaning that none is known.
    const struct
    {
        std::vector<const char *> ids;
        int rowLimit;
    } cases[] = {
        { { "SensorName0", "SensorName1", "SensorName17" }, 3 },
        { { "SensorName0", "SensorName1\n" }, 2 },
        { { "SensorName0", "SensorName", "SensorNamex", "SensorName1x", "sensorName2", "SensorName3\n\n" }, 1 },
        { { "SensorName0", "SensorName\xd9\xa3", "SensorName 4", "xSensorName5" }, 1 },
        { { "Sensor" }, -1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ids.front());
        std::vector<ipc::KvParam> params;
        for (const char *id : c.ids)
            params.push_back(zedoParam(id, ""));
        // No mux parameters or counts are passed, so the sensor names alone decide the limit.
        KvConfiguration configuration(2, 0);
        KvZedoPinBinding binding;
        binding.read(params, configuration);
        EXPECT_EQ(binding.rowLimit(), c.rowLimit);
    }
}

TEST(KvZedoPinBinding, ReadsUnusualPersonalities)
{
    // Each case isolates one irregular input. For " 1 pin" the leading number 1 is used, whereas
    // "many" yields no number, so the count stays 0 and mux parameter 0 is taken as a kept channel
    // instead of a row. A huge channel count is cut to the mux parameters present, so 2000000000
    // with one parameter keeps one value.
    const struct
    {
        const char *name;
        std::vector<ipc::KvParam> params;
        int sensorCount;
        QStringList channelValues;
        std::vector<std::string> rowPins;
        int offeredPins;
        bool sensorCountCached;
    } cases[] = {
        { "suffix that is no number is index 0",
          { zedoParam("SensorCount", "2"), zedoParam("sense#MUX#x", zedoPinB, { zedoPinB }) },
          2,
          {},
          { zedoPinB, "", "" },
          1,
          true },
        { "count that is no number is skipped",
          { zedoParam("SensorCount", "many"), zedoParam("numChannels", " 1 pin"), zedoParam("sense#MUX#0", "kept") },
          0,
          { "kept" },
          { "", "", "" },
          0,
          false },
        { "missing kept value is empty",
          { zedoParam("SensorCount", "1"), zedoParam("numChannels", "2"), zedoParam("sense#MUX#0", zedoPinA),
            zedoParam("sense#MUX#1", "kept") },
          1,
          { "kept", "" },
          { zedoPinA, "", "" },
          0,
          true },
        { "mux before the counts is no row",
          { zedoParam("sense#MUX#0", zedoPinA), zedoParam("SensorCount", "1") },
          1,
          {},
          { "", "", "" },
          0,
          true },
        { "pins named without their analog connection",
          { zedoParam("SensorCount", "1"),
            zedoParam("sense#MUX#0", "ioss[0].port[1].pin[2]", { "ioss[0].port[1].pin[2]", "ioss[0].port[1]" }) },
          1,
          {},
          { "ioss[0].port[1].pin[2]", "", "" },
          1,
          true },
        { "negative channel count keeps nothing",
          { zedoParam("SensorCount", "1"), zedoParam("numChannels", "-3"), zedoParam("sense#MUX#1", "x") },
          1,
          {},
          { "", "", "" },
          0,
          true },
        { "channel count beyond the mux parameters",
          { zedoParam("SensorCount", "0"), zedoParam("numChannels", "2000000000"), zedoParam("sense#MUX#0", "k") },
          0,
          { "k" },
          { "", "", "" },
          0,
          true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KvConfiguration configuration(2, 0);
        // Gives three rows whatever SensorCount says, so rows beyond the count are checked to be
        // without a pin.
        zedoAddButtons(configuration, 0, 2);
        KvZedoPinBinding binding;
        binding.read(c.params, configuration);
        EXPECT_EQ(binding.sensorCount(), c.sensorCount);
        EXPECT_EQ(binding.channelValues(), c.channelValues);
        EXPECT_EQ(binding.channelCount(), c.channelValues.size());
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(rowPin(configuration, row), c.rowPins.at(static_cast<std::size_t>(row))) << row;
        // Offered pins come from the choices, not the values: in the missing kept value case the
        // first row shows zedoPinA although no pin is offered.
        EXPECT_EQ(binding.locations().size(), c.offeredPins);
        // A count that could not be parsed must stay out of the cache, so that it is not mistaken
        // for a known value.
        EXPECT_EQ(binding.paramValues().count("SensorCount") == 1, c.sensorCountCached);
    }
}

TEST(KvZedoPinBinding, RefusedWriteFailsAndKeepsItsCachedValue)
{
    KvConfiguration configuration(2, 0);
    zedoAddButtons(configuration, 0, 2);
    KvZedoFakePersonality personality = zedoThreeRowPersonality();
    KvZedoPinBinding binding;
    binding.read(personality.params, configuration);
    KvPinModel &pins = *configuration.pinModel();
    // Moves the second row from zedoPinB to zedoPinD. A changed route is cleared before its new
    // value is set, so the first attempt of the write is the clearing one.
    pins.setData(pins.index(1, 1), QString::fromStdString(zedoPinD), Qt::EditRole);

    personality.refused = { "sense#MUX#1" };
    EXPECT_FALSE(binding.write(pins, personality.writer()));
    // The cache follows accepted writes only. Had it recorded the refused clearing, the next write
    // would skip that step and no longer match the design.
    EXPECT_EQ(binding.paramValues().at("sense#MUX#1"), zedoPinB);
    EXPECT_EQ(personality.writes.back(), "sense#MUX#1=");

    // Once the design takes it, the next write starts over from the values it still holds.
    personality.refused.clear();
    personality.writes.clear();
    EXPECT_TRUE(binding.write(pins, personality.writer()));
    EXPECT_EQ(personality.value("sense#MUX#1"), zedoPinD);
    EXPECT_EQ(personality.writes.front(), "sense#MUX#1=");
}

TEST(KvZedoPinBinding, WritesOnlyValuesThatDiffer)
{
    KvConfiguration configuration(2, 0);
    zedoAddButtons(configuration, 0, 1);
    KvZedoPinBinding binding;
    KvZedoFakePersonality personality;
    // A binding that never read a personality knows no values: empty ones are not written, nor ids it never had.
    personality.params = { zedoParam("SensorCount", "0"), zedoParam("SensorName0", ""), zedoParam("SensorName1", ""),
                           zedoParam("CapacitorCount", "") };
    // The fake has no mux parameters here, so attempting one for the two rows without pins would
    // be refused and make this write fail.
    EXPECT_TRUE(binding.write(*configuration.pinModel(), personality.writer()));
    const std::vector<std::string> expected
        = { "SensorCount=2", "SensorName0=Cmod", "SensorName1=Button0_Sns0", "CapacitorCount=1" };
    EXPECT_EQ(personality.writes, expected);

    // A damaged count cannot make a write touch parameters the personality does not have: its one mux parameter
    // has no room for two rows, so nothing is written.
    personality.params = { zedoParam("SensorCount", "2000000000"), zedoParam("sense#MUX#0", zedoPinA) };
    binding.read(personality.params, configuration);
    personality.writes.clear();
    // The limit is checked before anything is sent, so the log must stay empty. A write that
    // started and then met a refusal would leave attempts in it.
    personality.refused = { "SensorName0", "SensorName1", "CapacitorCount" };
    EXPECT_FALSE(binding.write(*configuration.pinModel(), personality.writer()));
    EXPECT_TRUE(personality.writes.empty());
}

TEST(KvZedoPinBinding, RowsBeyondThePersonalitysRoomWriteNothing)
{
    // The three-row personality has eight mux parameters, two of them kept for channels, and eight sensor names.
    const struct
    {
        const char *name;
        std::function<void(KvZedoFakePersonality &)> change;
        int buttons;
        int limit;
    } cases[] = {
        { "mux parameters less the kept channels", {}, 6, 6 },
        { "empty channel values at the end need none",
          [](KvZedoFakePersonality &personality) { personality.params.at(8).value.clear(); }, 7, 7 },
        { "largest count the personality allows",
          [](KvZedoFakePersonality &personality) {
              personality.params.front().__set_range({});
              personality.params.front().range.maximum = 4;
          },
          4, 4 },
        { "sensor names",
          [](KvZedoFakePersonality &personality) { personality.params.resize(personality.params.size() - 3); }, 5, 5 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because the change and the successful write at the end both
        // alter it.
        KvZedoFakePersonality personality = zedoThreeRowPersonality();
        // The first case has no change, and calling an empty std::function would throw.
        if (c.change)
            c.change(personality);
        const std::vector<ipc::KvParam> before = personality.params;
        KvConfiguration configuration(2, 0);
        zedoAddButtons(configuration, 0, c.buttons);
        KvZedoPinBinding binding;
        binding.read(personality.params, configuration);
        EXPECT_EQ(binding.rowLimit(), c.limit);

        // One row more than the room (the Cmod row besides the buttons) writes nothing at all.
        KvPinModel &pins = *configuration.pinModel();
        ASSERT_EQ(pins.rowCount(), c.limit + 1);
        EXPECT_FALSE(binding.fitsRows(pins.rowCount()));
        EXPECT_FALSE(binding.write(pins, personality.writer()));
        EXPECT_TRUE(personality.writes.empty());
        EXPECT_EQ(personality.params, before);

        // As many rows as there is room for are written.
        KvConfiguration fitting(2, 0);
        zedoAddButtons(fitting, 0, c.buttons - 1);
        // The same binding reads again, now into the smaller configuration, so its cache and the
        // rows match before the write.
        binding.read(personality.params, fitting);
        ASSERT_EQ(fitting.pinModel()->rowCount(), c.limit);
        EXPECT_TRUE(binding.write(*fitting.pinModel(), personality.writer()));
        EXPECT_EQ(personality.value("SensorCount"), std::to_string(c.limit));
    }
}

TEST(KvZedoPinBinding, RefusedValuePutsBackWhatTheWriteChanged)
{
    KvConfiguration configuration(2, 0);
    zedoAddButtons(configuration, 0, 3);
    KvZedoFakePersonality personality = zedoThreeRowPersonality();
    const std::vector<ipc::KvParam> before = personality.params;
    KvZedoPinBinding binding;
    binding.read(personality.params, configuration);
    // A copy, not a reference, since the write changes the binding's own cache before it is
    // refused.
    const auto cached = binding.paramValues();
    KvPinModel &pins = *configuration.pinModel();
    // Gives the write a mux value to set just before the refused name, so that putting back covers
    // a pin as well as counts and names.
    pins.setData(pins.index(2, 1), QString::fromStdString(zedoPinC), Qt::EditRole);

    // The third row's name comes after the count, the first rows and the cleared channels were written.
    personality.refused = { "SensorName2" };
    EXPECT_FALSE(binding.write(pins, personality.writer()));
    EXPECT_EQ(personality.params, before);
    EXPECT_EQ(binding.paramValues(), cached);
    EXPECT_EQ(binding.sensorCount(), 3);
    // Values are put back in reverse order. Clearing mux parameter 3 was the first change, so
    // restoring channel3 there is the last attempt logged.
    EXPECT_EQ(personality.writes.back(), "sense#MUX#3=channel3");

    // Once the design takes the value, the whole write goes through.
    personality.refused.clear();
    EXPECT_TRUE(binding.write(pins, personality.writer()));
    EXPECT_EQ(personality.value("SensorCount"), "4");
    EXPECT_EQ(personality.value("SensorName2"), "Button1_Sns0");
    EXPECT_EQ(personality.value("sense#MUX#2"), zedoPinC);
}

// A shield row's pin is an arm of the shield mux at the row's index, never of the sense mux, so that the shield is
// routed to the shield driver; a personality without a shield mux keeps every row on the sense mux.
TEST(KvZedoPinBinding, ShieldRowsAreArmsOfTheShieldMux)
{
    // The same rows run against both kinds of personality, so the expectations differ only in
    // where the shield row's pin goes.
    for (const bool hasShieldMux : { true, false }) {
        SCOPED_TRACE(hasShieldMux);
        KvConfiguration configuration(2, 0);
        // Must be set before the layout update inside zedoAddButtons, which then places the shield
        // row between Cmod and the button.
        configuration.zedoProperties()->shieldEn()->setValue(true);
        zedoAddButtons(configuration, 0, 1);
        KvPinModel &pins = *configuration.pinModel();
        ASSERT_EQ(pins.rowCount(), 3);
        ASSERT_EQ(pins.row(1).kind(), KvPinRow::Shield);
        KvZedoFakePersonality personality;
        // With no kept channels, the three sense mux parameters leave room for exactly the three
        // rows.
        personality.params
            = { zedoParam("SensorCount", "3"), zedoParam("numChannels", "0"), zedoParam("CapacitorCount", "1") };
        for (int i = 0; i < 3; ++i)
            personality.params.push_back(zedoParam(KvZedoPinBinding::muxId(i), "", { zedoPinA, zedoPinB, zedoPinC }));
        // The condition skips the loop when there is no shield mux, so those ids are absent rather
        // than empty.
        for (int i = 0; hasShieldMux && i < 3; ++i)
            personality.params.push_back(zedoParam(KvZedoPinBinding::shieldMuxId(i), ""));
        for (int i = 0; i < 3; ++i)
            personality.params.push_back(zedoParam(KvZedoPinBinding::sensorNameId(i), ""));
        KvZedoPinBinding binding;
        binding.read(personality.params, configuration);
        // Pins are set after the read, which would otherwise replace them with the empty mux
        // values.
        for (int row = 0; row < 3; ++row)
            pins.setData(pins.index(row, 1),
                         QString::fromStdString(std::vector<std::string> { zedoPinA, zedoPinB, zedoPinC }[row]),
                         Qt::EditRole);

        ASSERT_TRUE(binding.write(pins, personality.writer()));
        EXPECT_EQ(personality.value("sense#MUX#0"), zedoPinA);
        // Both muxes use the row's index, so index 1 of the sense mux stays empty when the shield
        // takes it. The button remains at index 2 and is not moved up.
        EXPECT_EQ(personality.value("sense#MUX#1"), hasShieldMux ? "" : zedoPinB);
        EXPECT_EQ(personality.value("shield#MUX#1"), hasShieldMux ? zedoPinB : "<absent>");
        EXPECT_EQ(personality.value("sense#MUX#2"), zedoPinC);
        EXPECT_EQ(personality.value("shield#MUX#0"), hasShieldMux ? "" : "<absent>");

        // The shield row's pin reads back from the shield mux.
        KvConfiguration reread(2, 0);
        reread.zedoProperties()->shieldEn()->setValue(true);
        zedoAddButtons(reread, 0, 1);
        // A new binding and configuration make sure the pin comes from the parameters and not from
        // state left by the write.
        KvZedoPinBinding readBack;
        readBack.read(personality.params, reread);
        EXPECT_EQ(rowPin(reread, 1), zedoPinB);

        // Once the shield is off, its pin leaves the shield mux.
        configuration.zedoProperties()->shieldEn()->setValue(false);
        configuration.updateLayout();
        ASSERT_EQ(pins.rowCount(), 2);
        ASSERT_TRUE(binding.write(pins, personality.writer()));
        // Row 1 is now the button, so the old shield value must be cleared even though no shield
        // row is left to write.
        EXPECT_EQ(personality.value("shield#MUX#1"), hasShieldMux ? "" : "<absent>");
    }
}
