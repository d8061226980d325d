// The pins the design stores follow their rows by the sensor names stored beside them, whatever the configuration
// did to its rows since the design was saved; the index decides where the names agree or are absent.
#include "plexa/design/KvZedoPinBinding.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvPinModel.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace orvia::plexa;
namespace ipc = orvia::config::ipc;

namespace {

// The stored rows: Cmod and three buttons, each on a pin of its own.
const char *const storedNames[] = { "Cmod", "Button0_Sns0", "Button1_Sns0", "Button2_Sns0" };
const char *const storedPins[]
    = { "ioss[0].port[1].pin[0]", "ioss[0].port[1].pin[2]", "ioss[0].port[2].pin[0]", "ioss[0].port[2].pin[1]" };
constexpr int storedRows = 4;

ipc::KvParam param(const std::string &id, const std::string &value)
{
    ipc::KvParam result;
    result.id = id;
    result.value = value;
    return result;
}

// The personality as the tool saved it; without names, as designs saved before the names were stored (their name
// parameters empty). The names come before the counts and the pins, as a personality may list them.
std::vector<ipc::KvParam> storedPersonality(bool withNames, bool withShieldMux = false)
{
    std::vector<ipc::KvParam> params;
    for (int i = 0; i < storedRows; ++i)
        params.push_back(param(KvZedoPinBinding::sensorNameId(i), withNames ? storedNames[i] : ""));
    params.push_back(param("SensorCount", std::to_string(storedRows)));
    params.push_back(param("numChannels", "0"));
    params.push_back(param("CapacitorCount", "1"));
    for (int i = 0; i < storedRows + 2; ++i) {
        ipc::KvParam mux = param(KvZedoPinBinding::muxId(i), i < storedRows ? storedPins[i] : "");
        if (i == 0) {
            for (const char *pin : storedPins) {
                ipc::KvParamChoice choice;
                choice.id = pin;
                mux.choices.push_back(choice);
            }
        }
        params.push_back(mux);
    }
    for (int i = 0; withShieldMux && i < storedRows + 2; ++i)
        params.push_back(param(KvZedoPinBinding::shieldMuxId(i), ""));
    for (int i = storedRows; i < storedRows + 2; ++i)
        params.push_back(param(KvZedoPinBinding::sensorNameId(i), ""));
    return params;
}

// The pin of each row by name, "none" for a row without one.
std::map<std::string, std::string> pinsByRow(const KvPinModel &pins)
{
    std::map<std::string, std::string> result;
    for (int row = 0; row < pins.rowCount(); ++row) {
        const KvPinLocation &location = pins.row(row).location();
        result[pins.row(row).name().toStdString()] = location.isValid() ? location.location().toStdString() : "none";
    }
    return result;
}

// Gives the configuration a button for each name, in order, and the shield as asked.
void configureRows(KvConfiguration &configuration, const std::vector<const char *> &buttons, bool shield)
{
    configuration.zedoProperties()->shieldEn()->setValue(shield);
    for (const char *button : buttons)
        configuration.widgetSet()->addWidget(KvEnum::WidgetType::ZEDO_BUTTON, QString::fromLatin1(button));
    configuration.updateLayout();
}

const struct
{
    const char *name;
    std::vector<const char *> buttons;
    bool shield;
    bool withNames;
    std::map<std::string, std::string> expected;
    // The pins that a write of these rows moves to another arm with their row.
    std::vector<const char *> moving;
} pinNameCases[] = {
    { "rows as stored",
      { "Button0", "Button1", "Button2" },
      false,
      true,
      { { "Cmod", storedPins[0] },
        { "Button0_Sns0", storedPins[1] },
        { "Button1_Sns0", storedPins[2] },
        { "Button2_Sns0", storedPins[3] } },
      {} },
    { "a row removed",
      { "Button1", "Button2" },
      false,
      true,
      { { "Cmod", storedPins[0] }, { "Button1_Sns0", storedPins[2] }, { "Button2_Sns0", storedPins[3] } },
      { storedPins[2], storedPins[3] } },
    { "a new row inserted before the others",
      { "Button9", "Button0", "Button1", "Button2" },
      false,
      true,
      { { "Cmod", storedPins[0] },
        { "Button9_Sns0", "none" },
        { "Button0_Sns0", storedPins[1] },
        { "Button1_Sns0", storedPins[2] },
        { "Button2_Sns0", storedPins[3] } },
      { storedPins[1], storedPins[2], storedPins[3] } },
    { "the shield switched on",
      { "Button0", "Button1", "Button2" },
      true,
      true,
      { { "Cmod", storedPins[0] },
        { "Shield0", "none" },
        { "Button0_Sns0", storedPins[1] },
        { "Button1_Sns0", storedPins[2] },
        { "Button2_Sns0", storedPins[3] } },
      { storedPins[1], storedPins[2], storedPins[3] } },
    { "rows reordered",
      { "Button2", "Button0", "Button1" },
      false,
      true,
      { { "Cmod", storedPins[0] },
        { "Button0_Sns0", storedPins[1] },
        { "Button1_Sns0", storedPins[2] },
        { "Button2_Sns0", storedPins[3] } },
      { storedPins[3], storedPins[1], storedPins[2] } },
    { "a row renamed keeps the pin at its index",
      { "Button0", "Key7", "Button2" },
      false,
      true,
      { { "Cmod", storedPins[0] },
        { "Button0_Sns0", storedPins[1] },
        { "Key7_Sns0", storedPins[2] },
        { "Button2_Sns0", storedPins[3] } },
      {} },
    { "a new row after the stored ones gets none",
      { "Button0", "Button1", "Button2", "Key7" },
      false,
      true,
      { { "Cmod", storedPins[0] },
        { "Button0_Sns0", storedPins[1] },
        { "Button1_Sns0", storedPins[2] },
        { "Button2_Sns0", storedPins[3] },
        { "Key7_Sns0", "none" } },
      {} },
    { "without stored names the index decides",
      { "Button1", "Button2" },
      false,
      false,
      { { "Cmod", storedPins[0] }, { "Button1_Sns0", storedPins[1] }, { "Button2_Sns0", storedPins[2] } },
      {} },
};

// Writes the rows into the personality as a design takes them: every value the personality has is stored.
bool writeInto(KvZedoPinBinding &binding, const KvPinModel &pins, std::vector<ipc::KvParam> &personality)
{
    return binding.write(pins, [&](const std::string &id, const std::string &value) {
        for (ipc::KvParam &stored : personality) {
            if (stored.id == id) {
                stored.value = value;
                return true;
            }
        }
        return false;
    });
}

// The pins that the personality holds on another mux parameter after than before, in the order of the rows now.
QStringList pinsOnOtherArms(const std::vector<ipc::KvParam> &before, const std::vector<ipc::KvParam> &after)
{
    const auto muxOfPin = [](const std::vector<ipc::KvParam> &personality) {
        std::map<std::string, std::pair<long, std::string>> arms;
        for (const ipc::KvParam &param : personality) {
            if (param.id.rfind(KvZedoPinBinding::muxPrefix, 0) == 0 && !param.value.empty())
                arms[param.value] = { std::stol(param.id.substr(KvZedoPinBinding::muxPrefix.size())), param.id };
        }
        return arms;
    };
    const auto was = muxOfPin(before);
    std::map<long, QString> moved;
    for (const auto &[pin, arm] : muxOfPin(after)) {
        const auto found = was.find(pin);
        if (found != was.end() && found->second.first != arm.first)
            moved[arm.first] = QString::fromStdString(pin);
    }
    QStringList pins;
    for (const auto &[arm, pin] : moved)
        pins << pin;
    return pins;
}

} // namespace

TEST(KvZedoPinNames, StoredPinsFollowTheirRowsByName)
{
    for (const bool withShieldMux : { false, true }) {
        for (const auto &c : pinNameCases) {
            SCOPED_TRACE(std::string(c.name) + (withShieldMux ? ", with a shield mux" : ""));
            KvConfiguration configuration(2, 0);
            configureRows(configuration, c.buttons, c.shield);
            KvZedoPinBinding binding;
            const std::vector<ipc::KvParam> stored = storedPersonality(c.withNames, withShieldMux);
            binding.read(stored, configuration);
            EXPECT_EQ(pinsByRow(*configuration.pinModel()), c.expected);
            QStringList moving;
            for (const char *pin : c.moving)
                moving << QString::fromLatin1(pin);
            std::vector<ipc::KvParam> written = stored;
            ASSERT_TRUE(writeInto(binding, *configuration.pinModel(), written));
            EXPECT_EQ(pinsOnOtherArms(stored, written), moving);
        }
    }
}

// Once the rows are written, the design holds each pin beside its row's name: reading it again with the same rows
// gives the same pins, and nothing moves any more.
TEST(KvZedoPinNames, WrittenRowsReadBackAsTheyAre)
{
    for (const auto &c : pinNameCases) {
        SCOPED_TRACE(c.name);
        std::vector<ipc::KvParam> personality = storedPersonality(c.withNames);
        KvConfiguration configuration(2, 0);
        configureRows(configuration, c.buttons, c.shield);
        KvZedoPinBinding binding;
        binding.read(personality, configuration);
        ASSERT_TRUE(writeInto(binding, *configuration.pinModel(), personality));
        const std::vector<ipc::KvParam> written = personality;
        ASSERT_TRUE(writeInto(binding, *configuration.pinModel(), personality));
        EXPECT_TRUE(pinsOnOtherArms(written, personality).isEmpty());

        KvConfiguration reread(2, 0);
        configureRows(reread, c.buttons, c.shield);
        KvZedoPinBinding readBack;
        readBack.read(personality, reread);
        EXPECT_EQ(pinsByRow(*reread.pinModel()), pinsByRow(*configuration.pinModel()));
        ASSERT_TRUE(writeInto(readBack, *reread.pinModel(), personality));
        EXPECT_TRUE(pinsOnOtherArms(written, personality).isEmpty());
    }
}

// A pin the row no longer has does not move with it: the row that took another pin leaves the stored one behind.
TEST(KvZedoPinNames, APinChangedSinceReadingDoesNotMove)
{
    KvConfiguration configuration(2, 0);
    configureRows(configuration, { "Button1", "Button2" }, false);
    KvZedoPinBinding binding;
    const std::vector<ipc::KvParam> stored = storedPersonality(true);
    binding.read(stored, configuration);
    KvPinModel &pins = *configuration.pinModel();
    pins.setData(pins.index(1, 1), QString::fromLatin1(storedPins[1]), Qt::EditRole);
    std::vector<ipc::KvParam> written = stored;
    ASSERT_TRUE(writeInto(binding, pins, written));
    EXPECT_EQ(pinsOnOtherArms(stored, written), QStringList { QString::fromLatin1(storedPins[3]) });
}

namespace {

// The stored personality with the shield's row stored at index 1 in place of Button0's: its name, and its pin on the
// shield mux where the personality has one.
std::vector<ipc::KvParam> storedWithTheShieldAtOne(bool withShieldMux)
{
    std::vector<ipc::KvParam> params = storedPersonality(true, withShieldMux);
    for (ipc::KvParam &param : params) {
        if (param.id == KvZedoPinBinding::sensorNameId(1))
            param.value = "Shield0";
        else if (withShieldMux && param.id == KvZedoPinBinding::muxId(1))
            param.value.clear();
        else if (withShieldMux && param.id == KvZedoPinBinding::shieldMuxId(1))
            param.value = storedPins[1];
    }
    return params;
}

} // namespace

// A row that the design does not hold by name never takes the pin stored at its index from a row of another kind:
// a shield switched on where an electrode was removed, its tank capacitor beside it, or an electrode where the
// shield was, is a new row without a pin. The stored name tells the kind; a design saved without names leaves the
// index to decide.
TEST(KvZedoPinNames, ARowOfAnotherKindThanTheStoredOneGetsNoPin)
{
    // The rows every case keeps with their stored pins, by name.
    const std::map<std::string, std::string> kept
        = { { "Cmod", storedPins[0] }, { "Button1_Sns0", storedPins[2] }, { "Button2_Sns0", storedPins[3] } };
    const struct
    {
        const char *name;
        bool withNames;
        bool withShieldMux;
        bool shieldStoredAtOne;
        std::vector<const char *> buttons;
        bool shield;
        bool tank;
        // The other rows and their pins.
        std::map<std::string, std::string> others;
    } cases[] = {
        { "the shield on where Button0 was",
          true,
          false,
          false,
          { "Button1", "Button2" },
          true,
          false,
          { { "Shield0", "none" } } },
        { "the shield on where Button0 was, with a shield mux",
          true,
          true,
          false,
          { "Button1", "Button2" },
          true,
          false,
          { { "Shield0", "none" } } },
        { "the shield and its tank capacitor on where Button0 was",
          true,
          true,
          false,
          { "Button1", "Button2" },
          true,
          true,
          { { "Csh", "none" }, { "Shield0", "none" } } },
        { "a new button where the shield was",
          true,
          true,
          true,
          { "Key7", "Button1", "Button2" },
          false,
          false,
          { { "Key7_Sns0", "none" } } },
        { "a new button where the shield was on the sense mux",
          true,
          false,
          true,
          { "Key7", "Button1", "Button2" },
          false,
          false,
          { { "Key7_Sns0", "none" } } },
        { "without names the index decides",
          false,
          true,
          false,
          { "Button1", "Button2" },
          true,
          false,
          { { "Shield0", storedPins[1] } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KvConfiguration configuration(2, 0);
        configuration.zedoProperties()->shieldTankEn()->setValue(c.tank);
        configureRows(configuration, c.buttons, c.shield);
        KvZedoPinBinding binding;
        binding.read(c.shieldStoredAtOne ? storedWithTheShieldAtOne(c.withShieldMux)
                                         : storedPersonality(c.withNames, c.withShieldMux),
                     configuration);
        std::map<std::string, std::string> expected = kept;
        expected.insert(c.others.begin(), c.others.end());
        EXPECT_EQ(pinsByRow(*configuration.pinModel()), expected);
    }
}
