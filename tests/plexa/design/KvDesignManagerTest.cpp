#include "plexa/design/KvDesignManager.h"

#include "app/KvStartup.h"
#include "base/KvCommandLineParser.h"
#include "base/KvNoticeType.h"
#include "plexa/design/KvDesignManagerLink.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvPinModel.h"
#include "plexa/model/KvPinRow.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"
#include "plexa/ui/KvMainWindow.h"
#include "plexa/ui/KvPinTab.h"
#include "plexa/ui/KvTabWidget.h"
#include "tests/common/KvTestSupport.h"
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"
#include "toolkit/designfile/KvDesignFileUserPrompts.h"
#include "toolkit/designfile/KvDesignStepRecord.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <sys/stat.h>

using namespace orvia;
using plexa::KvConfiguration;
using plexa::KvDesignManager;
using plexa::KvZedoPinBinding;

namespace {

const QString plexaDesignLibrary = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/devicesupport.xml");
const QString plexaDesignTools = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/tools");

// Answers the design's questions without dialogs and remembers what was asked.
class KvPlexaRecordingPrompts : public config_toolkit::KvDesignFileUserPrompts
{
public:
    QString selectDevice(const std::vector<config::ipc::KvDcDevice> &devices) override
    {
        for (const config::ipc::KvDcDevice &device : devices)
            offeredDevices << QString::fromStdString(device.id);
        return deviceAnswer;
    }
    void showError(const QString &text, const QString &informativeText, const QString &) override
    {
        errors << text + QLatin1Char('|') + informativeText;
    }
    QMessageBox::StandardButton askSaveChanges(bool) override
    {
        ++saveQuestions;
        return QMessageBox::No;
    }
    bool confirmLibraryPrograms(const QString &) override { return false; }

    QString deviceAnswer;
    QStringList offeredDevices;
    QStringList errors;
    int saveQuestions = 0;
    int dialogs = 0;

protected:
    int runDialog(QDialog &) override
    {
        ++dialogs;
        return QDialog::Rejected;
    }
};

class KvPlexaDesignManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedKits = qgetenv("KV_SUPPORTED_KITS");
        // The example parts belong to the evaluation kit.
        qputenv("KV_SUPPORTED_KITS", "TVK5-EVK");
        m_savedDirectory = QDir::currentPath();
        ASSERT_TRUE(m_folder.isValid());
        for (int i = 0; i < 2; ++i)
            m_configuration.widgetSet()->addWidget(plexa::KvEnum::WidgetType::ZEDO_BUTTON,
                                                   QStringLiteral("Button%1").arg(i));
        m_configuration.updateLayout();
    }
    void TearDown() override
    {
        QDir::setCurrent(m_savedDirectory);
        qputenv("KV_SUPPORTED_KITS", m_savedKits);
    }

    QString copyDesign(const QString &name)
    {
        const QString path = m_folder.filePath(name);
        orvia::test::writeFile(path, orvia::test::readFile(QStringLiteral(KV_SOURCE_DIR "/examples/designs/") + name));
        return path;
    }
    KvDesignManager *makeManager(const QString &library = plexaDesignLibrary, const QString &tools = plexaDesignTools)
    {
        m_prompts = new KvPlexaRecordingPrompts();
        m_manager
            = std::make_unique<KvDesignManager>(&m_configuration, library, tools, std::nullopt, nullptr, m_prompts);
        return m_manager.get();
    }
    std::string rowPin(int row) const
    {
        const plexa::KvPinLocation &location = m_configuration.pinModel()->row(row).location();
        return location.isValid() ? location.location().toStdString() : std::string();
    }

    QTemporaryDir m_folder;
    KvConfiguration m_configuration { 2, 0 };
    KvPlexaRecordingPrompts *m_prompts = nullptr;
    std::unique_ptr<KvDesignManager> m_manager;
    QByteArray m_savedKits;
    QString m_savedDirectory;
};

} // namespace

TEST_F(KvPlexaDesignManagerTest, WithoutADesignSavesNothingAndHasNoNotices)
{
    KvDesignManager &manager = *makeManager();
    EXPECT_TRUE(manager.saveDesign());
    EXPECT_TRUE(manager.designNotices().empty());
    EXPECT_TRUE(manager.deviceId().isEmpty());
    EXPECT_EQ(manager.personalityTemplateId(), QStringLiteral("tvk52zedo"));
    EXPECT_EQ(manager.undoStack()->count(), 0);
}

TEST_F(KvPlexaDesignManagerTest, CancelledDeviceChoiceClosesTheDesignWithoutThrowing)
{
    KvDesignManager &manager = *makeManager();
    const QString path = copyDesign(QStringLiteral("two-touch-devices.orvia"));
    const QByteArray before = orvia::test::readFile(path);

    EXPECT_NO_THROW(manager.openFile(path));
    EXPECT_EQ(m_prompts->offeredDevices, QStringList({ "TVK52A-32QFN[0]", "TVK52B-24QFN[0]" }));
    EXPECT_TRUE(manager.fileName().isEmpty());
    EXPECT_TRUE(manager.deviceId().isEmpty());
    EXPECT_FALSE(manager.loadFailure().isEmpty());
    EXPECT_TRUE(manager.saveDesign());
    EXPECT_TRUE(manager.designNotices().empty());
    EXPECT_EQ(orvia::test::readFile(path), before);
}

// The window's Notice List says that no device was chosen and how to choose one.
TEST_F(KvPlexaDesignManagerTest, CancelledDeviceChoiceIsANoticeThatSaysHowToChoose)
{
    KvDesignManager &manager = *makeManager();
    plexa::KvDesignManagerLink &link = *new plexa::KvDesignManagerLink(&manager);
    const QString path = copyDesign(QStringLiteral("two-touch-devices.orvia"));

    link.openFile(path);
    // A save with no design open leaves the notice as it is.
    EXPECT_TRUE(link.saveDesign());
    const std::vector<config_toolkit::KvNotice> notices = link.designNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front().type, config_toolkit::errorNoticeType());
    EXPECT_EQ(notices.front().message,
              QStringLiteral("The design file '%1' cannot be used: No device was chosen for the touch block. To "
                             "choose one, start the configurator again with the design (--design <file>) and pick "
                             "the device that holds the touch block when asked.")
                  .arg(QFileInfo(path).absoluteFilePath()));

    // A design that opens brings no such notice.
    m_prompts->deviceAnswer = QStringLiteral("TVK52A-32QFN[0]");
    ASSERT_TRUE(link.openFile(path));
    for (const config_toolkit::KvNotice &notice : link.designNotices())
        EXPECT_FALSE(notice.message.contains(QStringLiteral("cannot be used"))) << notice.message.toStdString();
}

TEST_F(KvPlexaDesignManagerTest, ChosenDeviceWithoutTheBlockIsNotRead)
{
    KvDesignManager &manager = *makeManager();
    plexa::KvDesignManagerLink &link = *new plexa::KvDesignManagerLink(&manager);
    m_prompts->deviceAnswer = QStringLiteral("TVK52B-24QFN[1]");
    QSignalSpy loaded(&m_configuration, &KvConfiguration::designLoaded);
    link.openFile(copyDesign(QStringLiteral("same-part-twice.orvia")));
    EXPECT_FALSE(manager.fileName().isEmpty());
    EXPECT_EQ(manager.deviceId(), QStringLiteral("TVK52B-24QFN[1]"));
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_TRUE(link.openFailure().contains(QStringLiteral("has no touch block"))) << link.openFailure().toStdString();

    EXPECT_FALSE(link.openFile(m_folder.filePath(QStringLiteral("missing.orvia"))));
    EXPECT_TRUE(manager.fileName().isEmpty());
    EXPECT_TRUE(link.openFailure().contains(QStringLiteral("does not exist")));
    // The tool cannot use a new design, which has no touch block: none is offered.
    EXPECT_EQ(m_prompts->dialogs, 0);
}

// A save after which the touch block can no longer be read (its personality disabled in the design since the pins
// were last written, as a fix of the Notice List may do) fails: the design file is written, but the pins it holds
// cannot be read back, and the failure is said once, with the reason, instead of the save counting as done.
TEST_F(KvPlexaDesignManagerTest, SaveAfterWhichTheTouchBlockCannotBeReadFails)
{
    KvDesignManager &manager = *makeManager();
    plexa::KvDesignManagerLink &link = *new plexa::KvDesignManagerLink(&manager);
    const QString path = copyDesign(QStringLiteral("touch-board.orvia"));
    ASSERT_TRUE(link.openFile(path)) << link.openFailure().toStdString();
    ASSERT_TRUE(link.saveDesign());
    ASSERT_TRUE(m_prompts->errors.isEmpty()) << m_prompts->errors.join(QLatin1Char('\n')).toStdString();

    manager.deviceModifier(manager.deviceId())
        ->disablePersonality({}, QStringLiteral("zedo[0].zedo[0]"), QStringLiteral("touch"));
    EXPECT_FALSE(link.saveDesign());
    EXPECT_NE(orvia::test::readFile(path).indexOf("<Block location=\"zedo[0].zedo[0]\">"), -1);
    EXPECT_EQ(orvia::test::readFile(path).indexOf("template=\"tvk52zedo\""), -1) << "the design was saved";
    ASSERT_EQ(m_prompts->errors.size(), 1) << m_prompts->errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m_prompts->errors.front().startsWith(
        QStringLiteral("The design %1 was saved, but its touch block can no longer be read").arg(path)))
        << m_prompts->errors.front().toStdString();
    EXPECT_TRUE(m_prompts->errors.front().contains(QStringLiteral("has no touch block at zedo[0].zedo[0]")))
        << m_prompts->errors.front().toStdString();
    // The Notice List says why the design cannot be used.
    EXPECT_TRUE(link.openFailure().contains(QStringLiteral("has no touch block"))) << link.openFailure().toStdString();
}

namespace {

// The value of a parameter of the open design's touch block; empty when the block or the parameter is missing.
std::string touchParam(KvDesignManager &manager, const std::string &id)
{
    for (const config::ipc::KvParam &param :
         manager.deviceModifier(manager.deviceId())->parameters(QStringLiteral("zedo[0].zedo[0]"))) {
        if (param.id == id)
            return param.value;
    }
    return std::string();
}

} // namespace

// The pins go into the design as one undoable step, and only when the design takes them. A save whose values the
// design refuses (the touch block was disabled since it was read, so a row's new pin cannot be written) puts back
// what it wrote and leaves no step either: the stack stays clean, without a step whose undo and redo change nothing,
// with the undo limit of one step the tool keeps and without a limit.
TEST_F(KvPlexaDesignManagerTest, PinsAreOneUndoStepOnlyWhenTheDesignTakesThem)
{
    for (const bool limited : { true, false }) {
        SCOPED_TRACE(limited ? "undo limit 1" : "no undo limit");
        KvDesignManager &manager = *makeManager();
        if (!limited)
            manager.removeUndoLimit();
        QUndoStack &stack = *manager.undoStack();
        ASSERT_TRUE(manager.openFile(copyDesign(QStringLiteral("touch-board.orvia"))));
        ASSERT_EQ(touchParam(manager, "SensorCount"), "8");

        // The design's eight rows become the configuration's three in one step, undone and redone as one.
        ASSERT_TRUE(manager.saveDesign());
        ASSERT_EQ(stack.count(), 1);
        EXPECT_EQ(stack.index(), 1);
        EXPECT_EQ(stack.text(0), QStringLiteral("Pins Changed"));
        EXPECT_TRUE(stack.isClean());
        EXPECT_EQ(touchParam(manager, "SensorCount"), "3");
        EXPECT_EQ(touchParam(manager, "SensorName2"), "Button1_Sns0");
        stack.undo();
        EXPECT_EQ(touchParam(manager, "SensorCount"), "8");
        EXPECT_EQ(touchParam(manager, "SensorName2"), "LinearSlider0_Sns0");
        EXPECT_FALSE(stack.isClean());
        stack.redo();
        EXPECT_EQ(touchParam(manager, "SensorCount"), "3");
        EXPECT_EQ(touchParam(manager, "SensorName2"), "Button1_Sns0");
        EXPECT_TRUE(stack.isClean());

        manager.deviceModifier(manager.deviceId())->applyPersonalityState("zedo[0].zedo[0]", "touch", {});
        plexa::KvPinModel &pins = *m_configuration.pinModel();
        ASSERT_TRUE(pins.setData(pins.index(1, 1), QStringLiteral("ioss[0].port[0].pin[5]"), Qt::EditRole));
        m_prompts->errors.clear();
        const int stepsBefore = stack.count();
        EXPECT_FALSE(manager.saveDesign());
        EXPECT_EQ(m_prompts->errors.size(), 1) << m_prompts->errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(m_prompts->errors.filter(QStringLiteral("Error setting parameter")).isEmpty())
            << m_prompts->errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(stack.isClean());
        EXPECT_EQ(stack.index(), stack.count());
        // A limit of one step lets any write drop the step before it; without a limit that step is all there is.
        if (limited)
            EXPECT_LE(stack.count(), stepsBefore);
        else
            EXPECT_EQ(stack.count(), stepsBefore);
        EXPECT_FALSE(manager.isFileModified());
    }
}

namespace {

// The values of the touch block's parameters in the open design, by id.
std::map<std::string, std::string> touchParams(KvDesignManager &manager)
{
    std::map<std::string, std::string> values;
    for (const config::ipc::KvParam &param :
         manager.deviceModifier(manager.deviceId())->parameters(QStringLiteral("zedo[0].zedo[0]")))
        values[param.id] = param.value;
    return values;
}

// The parameters whose values differ between the two, each as "id: 'before' -> 'after'".
std::vector<std::string> changedValues(const std::map<std::string, std::string> &before,
                                       const std::map<std::string, std::string> &after)
{
    std::vector<std::string> changed;
    for (const auto &[id, value] : after) {
        const auto old = before.find(id);
        const std::string oldValue = old == before.end() ? std::string("(none)") : old->second;
        if (oldValue != value)
            changed.push_back(id + ": '" + oldValue + "' -> '" + value + "'");
    }
    return changed;
}

// The routes locked at the touch block in the open design, as text.
std::vector<std::string> touchLockedRoutes(KvDesignManager &manager)
{
    std::vector<std::string> routes;
    for (const config::ipc::KvRouteUpdate &route :
         manager.deviceModifier(manager.deviceId())->lockedRoutesAt(QStringLiteral("zedo[0].zedo[0]"))) {
        std::ostringstream text;
        route.printTo(text);
        routes.push_back(text.str());
    }
    return routes;
}

std::vector<std::string> designNoticeTexts(KvDesignManager &manager)
{
    std::vector<std::string> texts;
    for (const config_toolkit::KvNotice &notice : manager.designNotices())
        texts.push_back(notice.message.toStdString());
    return texts;
}

// The GPIO port block that holds Cmod's and Button0_Sns0's pins.
const std::string sensorPortBlock = "ioss[0].port[1]";

// The touch block's parameters, its locked routes, the design's notices and the personality of the port block that
// holds the sensors' pins, as a step leaves them; and the whole device: every location's personality, values and
// locks, and the takes of pins.
struct TouchDesignState
{
    std::map<std::string, std::string> params;
    std::vector<std::string> lockedRoutes;
    std::vector<std::string> notices;
    QString portPersonality;
    config_toolkit::KvDesignStepRecord::DeviceState device;
};

TouchDesignState touchDesignState(KvDesignManager &manager)
{
    config_toolkit::KvDesignFileDeviceModifier &modifier = *manager.deviceModifier(manager.deviceId());
    return { touchParams(manager), touchLockedRoutes(manager), designNoticeTexts(manager),
             modifier.personalityTemplateId(QString::fromStdString(sensorPortBlock)),
             config_toolkit::KvDesignStepRecord::read(modifier) };
}

// The locations of the device whose personality, values or locks differ between the two, and "takes" where the
// takes of pins differ.
std::vector<std::string> changedDevice(const config_toolkit::KvDesignStepRecord::DeviceState &before,
                                       const config_toolkit::KvDesignStepRecord::DeviceState &after)
{
    std::set<std::string> locations;
    for (const auto *side : { &before, &after }) {
        for (const auto &entry : side->locations)
            locations.insert(entry.first);
    }
    std::vector<std::string> changed;
    for (const std::string &location : locations) {
        const auto was = before.locations.find(location);
        const auto is = after.locations.find(location);
        if (was == before.locations.end() || is == after.locations.end() || was->second != is->second)
            changed.push_back(location);
    }
    if (before.takes != after.takes)
        changed.push_back("takes");
    return changed;
}

// Every part of the state as before the step; a part that changed is told by what changed.
void expectStateUnchanged(const TouchDesignState &before, const TouchDesignState &after)
{
    EXPECT_EQ(changedValues(before.params, after.params), std::vector<std::string>());
    EXPECT_EQ(after.lockedRoutes, before.lockedRoutes);
    EXPECT_EQ(after.notices, before.notices);
    EXPECT_EQ(after.portPersonality, before.portPersonality);
    EXPECT_EQ(changedDevice(before.device, after.device), std::vector<std::string>());
}

// Button0_Sns0's pin, on that row's arm, and the shield row's arm, which may take it; Button1_Sns0's pin.
const std::string shieldedButtonPin = "ioss[0].port[1].pin[2]";
const char *const buttonArm = "sense#MUX#2";
const char *const shieldArm = "shield#MUX#1";
const std::string otherButtonPin = "ioss[0].port[2].pin[1]";

// Pins set in the Pins tab, each a row and its pin; an empty pin unassigns the row.
using PinEdits = std::vector<std::pair<int, std::string>>;

} // namespace

// The example design opened in a copy of the example library whose touch block lets only the first four sensor
// names be set, with an undo stack that keeps every step: a fifth row makes a step the design refuses.
class KvPlexaLimitedNamesTest : public KvPlexaDesignManagerTest
{
protected:
    // Opens the design with the shield switched on or not (rows Cmod, Shield0 when on, Button0_Sns0 and
    // Button1_Sns0).
    void openWithShield(bool shieldOn)
    {
        const QString support = m_folder.filePath(QStringLiteral("support"));
        const QString library = test::exampleLibraryCopy(
            QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport"), support,
            { { QStringLiteral("libraries/personalities-1.0/personalities/touch/tvk52zedo-1.0.kvpersonality"),
                QStringLiteral("visible=\"`${$idx &lt; SensorCount}`\" editable=\"true\""),
                QStringLiteral("visible=\"`${$idx &lt; SensorCount}`\" editable=\"`${$idx &lt; 4}`\"") } });
        setShield(shieldOn);
        KvDesignManager &manager = *makeManager(library, support + QStringLiteral("/tools"));
        // Every step is kept, so that the stack's count tells what each step left.
        manager.removeUndoLimit();
        ASSERT_TRUE(manager.openFile(copyDesign(QStringLiteral("touch-board.orvia"))));
        ASSERT_EQ(pins().rowCount(), shieldOn ? 4 : 3);
        ASSERT_EQ(pins().row(shieldOn ? 2 : 1).name(), QStringLiteral("Button0_Sns0"));
        ASSERT_EQ(rowPin(shieldOn ? 2 : 1), shieldedButtonPin);
    }
    void setShield(bool on)
    {
        m_configuration.zedoProperties()->shieldEn()->setValue(on);
        m_configuration.updateLayout();
    }

    plexa::KvPinModel &pins() { return *m_configuration.pinModel(); }
    void setPin(int row, const std::string &pin)
    {
        ASSERT_TRUE(pins().setData(pins().index(row, 1), QString::fromStdString(pin), Qt::EditRole));
    }
    // Sets the pins and adds a fifth row, whose name the design refuses: the save fails.
    void refusedStep(const PinEdits &edits)
    {
        for (const auto &[row, pin] : edits)
            setPin(row, pin);
        m_configuration.widgetSet()->addWidget(plexa::KvEnum::WidgetType::ZEDO_BUTTON, QStringLiteral("Button2"));
        m_configuration.updateLayout();
        ASSERT_EQ(pins().rowCount(), 5);
        m_prompts->errors.clear();
        EXPECT_FALSE(m_manager->saveDesign());
        // The failure is said once, with the design's reason.
        EXPECT_EQ(m_prompts->errors.size(), 1) << m_prompts->errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(m_prompts->errors.filter(QStringLiteral("Error setting parameter")).isEmpty())
            << m_prompts->errors.join(QLatin1Char('\n')).toStdString();
    }
    // The undo stack and the modified flag as a step that the design took nothing of leaves them.
    void expectNoStep(int steps)
    {
        const QUndoStack &stack = *m_manager->undoStack();
        EXPECT_EQ(stack.count(), steps);
        EXPECT_EQ(stack.index(), stack.count());
        EXPECT_TRUE(stack.isClean());
        EXPECT_FALSE(m_manager->isFileModified());
    }
};

// The example design opened with the shield switched on and saved once: the design then holds every row's pin.
class KvPlexaRefusedStepTest : public KvPlexaLimitedNamesTest
{
protected:
    void SetUp() override
    {
        KvPlexaLimitedNamesTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(openWithShield(true));
        ASSERT_EQ(pins().row(1).name(), QStringLiteral("Shield0"));
        ASSERT_EQ(rowPin(3), otherButtonPin);
        ASSERT_TRUE(m_manager->saveDesign()) << m_prompts->errors.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(touchParams(*m_manager).at(buttonArm), shieldedButtonPin);
    }
};

// The shield row set onto the pin of a sensor row that stays on its arm takes the pin from that arm in the design,
// and a later value of the same step that the design refuses (a fifth row's name, where the touch block lets only
// the first four names be set) fails the save: the step is dropped, and the design holds what it held before it,
// the arm that lost its pin to the shield with its pin and its lock again, without a warning of either, and
// unmodified.
TEST_F(KvPlexaRefusedStepTest, ARefusedPinWritePutsBackTheArmsATakeOfTheSameStepEmptied)
{
    KvDesignManager &manager = *m_manager;
    const TouchDesignState before = touchDesignState(manager);
    ASSERT_EQ(before.params.at(shieldArm), "");
    const int steps = manager.undoStack()->count();
    ASSERT_FALSE(manager.isFileModified());

    refusedStep({ { 1, shieldedButtonPin } });
    expectStateUnchanged(before, touchDesignState(manager));
    expectNoStep(steps);
}

namespace {

struct RefusedStepCase
{
    const char *name;
    // The step saved first, and the step whose fifth row's name the design refuses.
    PinEdits saved;
    PinEdits refused;
    // The warnings of two rows on one pin after the saved step.
    std::vector<std::string> warnings;
};

std::string sharedPinWarning(const char *row, const char *otherRow, const std::string &pin)
{
    return QStringLiteral("The rows '%1' and '%2' are both on the pin %3: one electrode is read as two rows, and each "
                          "row needs a pin of its own.")
        .arg(QLatin1String(row), QLatin1String(otherRow), QString::fromStdString(pin))
        .toStdString();
}

std::vector<std::string> sharedPinWarnings(const std::vector<std::string> &notices)
{
    std::vector<std::string> warnings;
    std::copy_if(notices.begin(), notices.end(), std::back_inserter(warnings),
                 [](const std::string &notice) { return notice.find("are both on the pin") != std::string::npos; });
    return warnings;
}

const RefusedStepCase refusedStepCases[] = {
    // The shield took Button0_Sns0's pin from that row's arm. Moving it on to Button1_Sns0's pin writes Button0_Sns0's
    // pin back onto its arm, which ends that take.
    { "the shield on a sensor's pin, then moved on",
      { { 1, shieldedButtonPin } },
      { { 1, otherButtonPin } },
      { sharedPinWarning("Button0_Sns0", "Shield0", shieldedButtonPin) } },
    // No row keeps the shield's pin, so no arm lost it: the sensor set onto it in the refused step was on it in no
    // step before.
    { "a sensor set onto the shield's pin, the shield moved on",
      { { 3, "" }, { 1, otherButtonPin } },
      { { 3, otherButtonPin }, { 1, shieldedButtonPin } },
      {} },
};

void PrintTo(const RefusedStepCase &c, std::ostream *out)
{
    *out << c.name;
}

} // namespace

// A save whose file cannot be written (a folder stands where the design file goes) fails after the design took the
// step; a later save that writes the file adds no step of its own: one undo gives the design back the state before
// the step, the sensor its pin and its lock, without the warning, and one redo the take again.
TEST_F(KvPlexaRefusedStepTest, ASaveThatFailsAndIsSavedAgainLeavesOneStep)
{
    KvDesignManager &manager = *m_manager;
    const TouchDesignState before = touchDesignState(manager);
    const int steps = manager.undoStack()->count();
    setPin(1, shieldedButtonPin);

    const QString path = manager.fileName();
    const QString aside = path + QStringLiteral(".aside");
    ASSERT_TRUE(QFile::rename(path, aside));
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/in-the-way")));
    EXPECT_FALSE(manager.saveDesign());
    ASSERT_TRUE(QDir(path).removeRecursively());
    ASSERT_TRUE(QFile::rename(aside, path));
    m_prompts->errors.clear();
    ASSERT_TRUE(manager.saveDesign()) << m_prompts->errors.join(QLatin1Char('\n')).toStdString();
    const TouchDesignState taken = touchDesignState(manager);
    ASSERT_EQ(taken.params.at(shieldArm), shieldedButtonPin);
    ASSERT_EQ(sharedPinWarnings(taken.notices).size(), 1u);
    EXPECT_EQ(manager.undoStack()->count(), steps + 1);

    manager.undoStack()->undo();
    expectStateUnchanged(before, touchDesignState(manager));
    manager.undoStack()->redo();
    expectStateUnchanged(taken, touchDesignState(manager));
}

class KvPlexaRefusedStepAfterSaveTest : public KvPlexaRefusedStepTest,
                                        public ::testing::WithParamInterface<RefusedStepCase>
{
};

// A refused step leaves the design's warnings as the step saved before it left them, beside every parameter, lock,
// the undo stack and the modified flag: an arm that held a pin by taking it from a row's arm holds it so again.
TEST_P(KvPlexaRefusedStepAfterSaveTest, LeavesTheWarningsOfTheSavedStep)
{
    KvDesignManager &manager = *m_manager;
    for (const auto &[row, pin] : GetParam().saved)
        setPin(row, pin);
    ASSERT_TRUE(manager.saveDesign()) << m_prompts->errors.join(QLatin1Char('\n')).toStdString();
    const TouchDesignState before = touchDesignState(manager);
    ASSERT_EQ(sharedPinWarnings(before.notices), GetParam().warnings);
    const int steps = manager.undoStack()->count();
    ASSERT_FALSE(manager.isFileModified());

    refusedStep(GetParam().refused);
    expectStateUnchanged(before, touchDesignState(manager));
    expectNoStep(steps);
}

INSTANTIATE_TEST_SUITE_P(SavedSteps, KvPlexaRefusedStepAfterSaveTest, ::testing::ValuesIn(refusedStepCases),
                         [](const ::testing::TestParamInfo<RefusedStepCase> &info) {
                             return test::testCaseName(info.param.name);
                         });

namespace {

// A pin of a slider segment that the configuration's rows leave free.
const std::string freePin = "ioss[0].port[2].pin[3]";

// One step of a sequence: an edit of the rows, a save, the stack's undo or redo, or a step the design refuses; after
// each step but an edit, the undo stack as it should be and, where named, the state the design should be in.
struct TakeStep
{
    enum Kind {
        ShieldOn,
        SetPins,
        Save,
        Undo,
        Redo,
        Refused,
        FifthRowOff,
        Reopen,
        ArmWrite,
        ShieldArmWrite,
        BlockOff,
        SaveKeepsFile
    };
    Kind kind;
    PinEdits edits;
    // A save records the state under the name, or, where a state of that name is recorded already, must leave it;
    // an undo or a redo must give it back. A refused step leaves the state it found.
    const char *state = nullptr;
    // The pin that Shield0 and Button0_Sns0 are both on after a save; empty where no two rows share a pin.
    std::string shared;
    int count = 0;
    int index = 0;
    bool clean = true;
    // A reopen: whether the Pins tab keeps an edit the file does not hold, which the design then reads as unsaved.
    bool kept = false;
    // A save: the state of an earlier save whose file this one must write byte for byte.
    const char *sameFileAs = nullptr;
    // The location of a block disabled.
    std::string block = {};
    // Whether a save finds Button0_Sns0 and Button1_Sns0 on one pin, the shield on none.
    bool sensorsShare = false;
};

TakeStep shieldOn()
{
    return { TakeStep::ShieldOn, {}, nullptr, {} };
}

TakeStep setPins(PinEdits edits)
{
    return { TakeStep::SetPins, std::move(edits), nullptr, {} };
}

TakeStep save(const char *state, int count, int index, const std::string &shared = std::string())
{
    return { TakeStep::Save, {}, state, shared, count, index, true };
}

TakeStep undo(const char *state, int count, int index, bool clean)
{
    return { TakeStep::Undo, {}, state, {}, count, index, clean };
}

TakeStep redo(const char *state, int count, int index, bool clean)
{
    return { TakeStep::Redo, {}, state, {}, count, index, clean };
}

TakeStep refused(PinEdits edits, int count, int index, bool clean)
{
    return { TakeStep::Refused, std::move(edits), nullptr, {}, count, index, clean };
}

// The fifth row a refused step added goes again; the design is not touched.
TakeStep fifthRowOff()
{
    return { TakeStep::FifthRowOff, {}, nullptr, {} };
}

// The design closed, its save question answered No, and opened again, recorded as a state of the design alone: each
// row the file stores shows the pin its arm holds there, a sensor row none where its arm is empty (the design may
// give the pin to a shield); a shield row whose arm is empty keeps an edit not saved, and the design then reads as
// unsaved.
TakeStep reopen(const char *state, bool kept = false)
{
    return { TakeStep::Reopen, {}, state, {}, 0, 0, true, kept };
}

// The design's own undoable change of Button0_Sns0's arm to the pin, as a caller of the design makes it.
TakeStep armWrite(const std::string &pin, const char *state, int count, int index)
{
    return { TakeStep::ArmWrite, { { 2, pin } }, state, {}, count, index, false };
}

// A save that must write the file that the save of another state wrote.
TakeStep resave(const char *state, const char *sameFileAs, int count, int index,
                const std::string &shared = std::string())
{
    return { TakeStep::Save, {}, state, shared, count, index, true, false, sameFileAs };
}

// A save that finds Button0_Sns0 and Button1_Sns0 both on Button0_Sns0's pin and the shield on none.
TakeStep saveSensorsShared(const char *state, int count, int index)
{
    TakeStep step = save(state, count, index);
    step.sensorsShare = true;
    return step;
}

// The design's own undoable change of Shield0's arm to the pin.
TakeStep shieldArmWrite(const std::string &pin, const char *state, int count, int index)
{
    return { TakeStep::ShieldArmWrite, { { 1, pin } }, state, {}, count, index, false };
}

// The design's own undoable disable of the block at the location.
TakeStep blockOff(const std::string &location, const char *state, int count, int index)
{
    TakeStep step { TakeStep::BlockOff, {}, state, {}, count, index, false };
    step.block = location;
    return step;
}

// A save that must leave the state and write nothing: the design file keeps its inode.
TakeStep saveKeepsFile(const char *state, int count, int index, const std::string &shared)
{
    return { TakeStep::SaveKeepsFile, {}, state, shared, count, index, true };
}

struct TakeSequence
{
    const char *name;
    std::vector<TakeStep> steps;
};

// Rows 0 to 3: Cmod, Shield0, Button0_Sns0 (on shieldedButtonPin) and Button1_Sns0, once the shield is on; the
// design as opened, with the shield off, is the state "opened".
const TakeSequence takeSequences[] = {
    { "the take in one step saved twice undone and redone",
      { shieldOn(), setPins({ { 1, shieldedButtonPin } }), save("take", 1, 1, shieldedButtonPin),
        save("take", 1, 1, shieldedButtonPin), undo("opened", 1, 0, false), redo("take", 1, 1, true) } },
    { "the take in two steps undone and redone",
      { shieldOn(), save("shield", 1, 1), setPins({ { 1, shieldedButtonPin } }), save("take", 2, 2, shieldedButtonPin),
        undo("shield", 2, 1, false), redo("take", 2, 2, true), undo("shield", 2, 1, false), undo("opened", 2, 0, false),
        redo("shield", 2, 1, false), redo("take", 2, 2, true) } },
    { "a sensor set onto the shield's pin",
      { shieldOn(), setPins({ { 1, freePin } }), save("shield", 1, 1), setPins({ { 2, freePin } }),
        save("take", 2, 2, freePin), save("take", 2, 2, freePin), undo("shield", 2, 1, false),
        redo("take", 2, 2, true) } },
    { "the take moved off undone and redone",
      { shieldOn(), save("shield", 1, 1), setPins({ { 1, shieldedButtonPin } }), save("take", 2, 2, shieldedButtonPin),
        setPins({ { 1, "" } }), save("off", 3, 3), undo("take", 3, 2, false), redo("off", 3, 3, true),
        undo("take", 3, 2, false), save("take", 3, 2, shieldedButtonPin) } },
    { "the take moved to another pin and undone",
      { shieldOn(), save("shield", 1, 1), setPins({ { 1, shieldedButtonPin } }), save("take", 2, 2, shieldedButtonPin),
        setPins({ { 1, freePin } }), save("moved", 3, 3), undo("take", 3, 2, false), redo("moved", 3, 3, true) } },
    { "a refused step after an undo",
      { shieldOn(), save("shield", 1, 1), setPins({ { 1, shieldedButtonPin } }), save("take", 2, 2, shieldedButtonPin),
        setPins({ { 1, "" } }), save("off", 3, 3), undo("take", 3, 2, false),
        refused({ { 1, otherButtonPin } }, 3, 2, false), redo("off", 3, 3, true) } },
    // The row without a pin is on no pin: the shield's arm keeps it alone, without a warning.
    { "a sensor unassigned while the take stands",
      { shieldOn(), setPins({ { 1, shieldedButtonPin } }), save("take", 1, 1, shieldedButtonPin),
        setPins({ { 2, "" } }), save("unassigned", 2, 2), save("unassigned", 2, 2), undo("take", 2, 1, false),
        redo("unassigned", 2, 2, true), undo("take", 2, 1, false), setPins({ { 2, otherButtonPin } }),
        save("moved", 2, 2) } },
    // Every sensor arm on the shield's pin is empty and each sensor row a take of its own, in one save as in two.
    { "three rows on one pin in one save and in two",
      { shieldOn(), save("shield", 1, 1), setPins({ { 1, shieldedButtonPin }, { 3, shieldedButtonPin } }),
        save("three", 2, 2, shieldedButtonPin), undo("shield", 2, 1, false), redo("three", 2, 2, true),
        undo("shield", 2, 1, false), setPins({ { 1, shieldedButtonPin } }), save("take", 2, 2, shieldedButtonPin),
        setPins({ { 3, shieldedButtonPin } }), save("three", 3, 3, shieldedButtonPin), undo("take", 3, 2, false),
        redo("three", 3, 3, true), setPins({ { 3, otherButtonPin } }),
        save("one moved off", 4, 4, shieldedButtonPin) } },
    // The design opened again holds no take; the shield's pin not saved is still the Pins tab's edit.
    { "a reopen with an unsaved shield edit then a refused step",
      { shieldOn(), save("shield", 1, 1), setPins({ { 1, shieldedButtonPin } }), reopen("reopened", true),
        refused({}, 0, 0, true), fifthRowOff(), save("take", 1, 1, shieldedButtonPin), undo("reopened", 1, 0, false),
        redo("take", 1, 1, true) } },
    { "a reopen with an unsaved shield edit then a save and an undo",
      { shieldOn(), save("shield", 1, 1), setPins({ { 1, shieldedButtonPin } }), reopen("reopened", true),
        save("take", 1, 1, shieldedButtonPin), undo("reopened", 1, 0, false), redo("take", 1, 1, true),
        reopen("take reopened"), save("take reopened", 0, 0, shieldedButtonPin) } },
    // Writing the sensor's pin onto its arm takes it from the shield's arm; undone, the shield takes it back. A save
    // of the rows, which still have the take, makes it again.
    { "the design's own sense-arm write undone",
      { shieldOn(), setPins({ { 1, shieldedButtonPin } }), save("take", 1, 1, shieldedButtonPin),
        armWrite(shieldedButtonPin, "own", 2, 2), undo("take", 2, 1, true), undo("opened", 2, 0, false),
        redo("take", 2, 1, true), redo("own", 2, 2, false), undo("take", 2, 1, true), redo("own", 2, 2, false),
        save("take", 3, 3, shieldedButtonPin) } },
    // Writing another pin onto the sensor's arm ends the take; undone, the design holds the take again, its warning
    // included, and the save writes nothing.
    { "the design's own sense-arm write to another pin undone",
      { shieldOn(), setPins({ { 1, shieldedButtonPin } }), save("take", 1, 1, shieldedButtonPin),
        armWrite(freePin, "free", 2, 2), undo("take", 2, 1, true), saveKeepsFile("take", 2, 1, shieldedButtonPin),
        redo("free", 2, 2, false), undo("take", 2, 1, true) } },
    // A save undone, then the design closed without saving and opened again: the Pins tab shows what the file holds,
    // not the pins of the state the undo left, so the same rows save the same file; rows set onto the shield's pin
    // again make the same takes as in the session that saved them.
    { "a sensor unassigned, saved, undone and opened again",
      { shieldOn(), save("shield", 1, 1), setPins({ { 2, "" } }), save("unassigned", 2, 2), undo("shield", 2, 1, false),
        reopen("unassigned reopened"), resave("unassigned reopened", "unassigned", 0, 0) } },
    { "three rows on one pin saved, undone and opened again",
      { shieldOn(), save("shield", 1, 1), setPins({ { 1, shieldedButtonPin }, { 3, shieldedButtonPin } }),
        save("three", 2, 2, shieldedButtonPin), undo("shield", 2, 1, false), reopen("three reopened"),
        resave("three reopened", "three", 0, 0, shieldedButtonPin),
        setPins({ { 2, shieldedButtonPin }, { 3, shieldedButtonPin } }),
        resave("three again", "three", 1, 1, shieldedButtonPin) } },
    // Writing Shield0's arm onto Button0_Sns0's pin takes it from the sensor's arm; undone, the sensor holds it again
    // and no two rows are warned of, in the design nor in the notices a save generates.
    { "the design's own shield-arm write undone",
      { shieldOn(), save("shield", 1, 1), shieldArmWrite(shieldedButtonPin, "own shield", 2, 2),
        undo("shield", 2, 1, true), save("shield", 2, 1), redo("own shield", 2, 2, false), undo("shield", 2, 1, true),
        save("shield", 2, 1) } },
    // A save of the rows after the write puts the sensor back onto its pin; undone, the shield's take is back with
    // its warning.
    { "the design's own shield-arm write, a save of the rows, then undone",
      { shieldOn(), save("shield", 1, 1), shieldArmWrite(shieldedButtonPin, "own shield", 2, 2), save("shield", 3, 3),
        undo("own shield", 3, 2, false), redo("shield", 3, 3, true), undo("own shield", 3, 2, false) } },
    // With Button1_Sns0 on that pin too, both sensors' arms and locks come back.
    { "the design's own shield-arm write onto two sensors' pin undone",
      { shieldOn(), setPins({ { 3, shieldedButtonPin } }), saveSensorsShared("two", 1, 1),
        shieldArmWrite(shieldedButtonPin, "own shield", 2, 2), undo("two", 2, 1, true), saveSensorsShared("two", 2, 1),
        redo("own shield", 2, 2, false), undo("two", 2, 1, true), saveSensorsShared("two", 2, 1) } },
    // Disabling the port block of the sensors' pins empties the touch block's arms on it; undone, they hold their
    // pins and locks again, and the save that follows writes the same design.
    { "the sensors' port block disabled and enabled by undo",
      { shieldOn(), setPins({ { 1, shieldedButtonPin } }), save("take", 1, 1, shieldedButtonPin),
        blockOff(sensorPortBlock, "port off", 2, 2), undo("take", 2, 1, true), save("take", 2, 1, shieldedButtonPin),
        redo("port off", 2, 2, false), undo("take", 2, 1, true), saveKeepsFile("take", 2, 1, shieldedButtonPin) } },
    // A save the design refuses after its own shield-arm write leaves the take, its warning and every arm as the
    // write left them, and no step: the next save of the rows and the undo after it land on the states of their
    // indices.
    { "the design's own shield-arm write then a refused save",
      { shieldOn(), save("shield", 1, 1), shieldArmWrite(shieldedButtonPin, "own shield", 2, 2),
        refused({}, 2, 2, false), fifthRowOff(), save("shield", 3, 3), undo("own shield", 3, 2, false),
        redo("shield", 3, 3, true) } },
    // With Button1_Sns0 on that pin too, its arm and its lock stay as the write left them. The save that follows
    // does not bring back the lock of Button0_Sns0's arm that the write dropped.
    { "the design's own shield-arm write onto two sensors' pin then a refused save",
      { shieldOn(), setPins({ { 3, shieldedButtonPin } }), saveSensorsShared("two", 1, 1),
        shieldArmWrite(shieldedButtonPin, "own shield", 2, 2), refused({}, 2, 2, false), fifthRowOff(),
        saveSensorsShared("two saved again", 3, 3), undo("own shield", 3, 2, false),
        redo("two saved again", 3, 3, true) } },
    // A refused save after the sensors' port block was disabled does not enable it again.
    { "the sensors' port block disabled then a refused save",
      { shieldOn(), setPins({ { 1, shieldedButtonPin } }), save("take", 1, 1, shieldedButtonPin),
        blockOff(sensorPortBlock, "port off", 2, 2), refused({}, 2, 2, false), fifthRowOff(),
        save("port on", 3, 3, shieldedButtonPin), undo("port off", 3, 2, false), redo("port on", 3, 3, true) } },
    // Button1_Sns0 set onto the pin whose lock the first save dropped (LinearSlider0_Sns1's, the row stored at that
    // index before): the refused step, and the undo of the step saved after it, leave the warning of that lock
    // naming the row it named.
    { "a refused step onto a pin whose lock a save dropped, then saved and undone",
      { shieldOn(), save("shield", 1, 1), refused({ { 3, otherButtonPin } }, 1, 1, true), fifthRowOff(),
        save("moved", 2, 2), undo("shield", 2, 1, false), redo("moved", 2, 2, true) } },
    { "a refused step then a save",
      { shieldOn(), setPins({ { 1, shieldedButtonPin } }), save("take", 1, 1, shieldedButtonPin),
        refused({}, 1, 1, true), fifthRowOff(), saveKeepsFile("take", 1, 1, shieldedButtonPin),
        undo("opened", 1, 0, false) } },
};

void PrintTo(const TakeSequence &sequence, std::ostream *out)
{
    *out << sequence.name;
}

// What the design holds and the Pins tab shows: the touch block's parameters, its locked routes, the notices and
// each row's pin, by the row's name.
struct TakeState
{
    TouchDesignState design;
    std::map<std::string, std::string> pins;
};

} // namespace

class KvPlexaTakeSequenceTest : public KvPlexaLimitedNamesTest, public ::testing::WithParamInterface<TakeSequence>
{
protected:
    TakeState takeState()
    {
        TakeState state { touchDesignState(*m_manager), {} };
        for (int row = 0; row < pins().rowCount(); ++row)
            state.pins[pins().row(row).name().toStdString()] = rowPin(row);
        return state;
    }
    // The design as the recorded state left it, and the Pins tab too where the rows are the ones it had then (rows
    // added since take the design's pins by their stored names, as at any reading).
    void expectState(const TakeState &recorded, bool withPins)
    {
        const TakeState now = takeState();
        expectStateUnchanged(recorded.design, now.design);
        const auto rowsOf = [](const TakeState &state) {
            std::vector<std::string> rows;
            for (const auto &row : state.pins)
                rows.push_back(row.first);
            return rows;
        };
        if (withPins && rowsOf(now) == rowsOf(recorded)) {
            EXPECT_EQ(now.pins, recorded.pins);
        }
    }
    // Shield0's arm holds the pin and every sensor arm on it is empty, in the design and in its file, with one
    // warning for each sensor row the Pins tab has on the pin, naming that row and Shield0, in the design's notices
    // and its generated ones; where the shield shares no pin, no two rows are warned of, or only the two sensors
    // where they share one.
    void expectShared(const std::string &pin, bool sensorsShare = false)
    {
        const std::map<std::string, std::string> params = touchParams(*m_manager);
        const std::vector<std::string> warnings = sharedPinWarnings(designNoticeTexts(*m_manager));
        const QByteArray notices = test::readFile(
            QFileInfo(m_manager->fileName()).dir().filePath(QStringLiteral("GeneratedSource/kvcfg_notices.h")));
        EXPECT_EQ(notices.count("are both on the pin"), int(warnings.size())) << notices.toStdString();
        if (pin.empty()) {
            std::vector<std::string> expected;
            if (sensorsShare)
                expected.push_back(sharedPinWarning("Button0_Sns0", "Button1_Sns0", shieldedButtonPin));
            EXPECT_EQ(warnings, expected);
            return;
        }
        EXPECT_EQ(params.at(shieldArm), pin);
        EXPECT_EQ(params.at(buttonArm), "");
        std::set<std::string> rowsOnPin;
        for (const auto &[row, rowPin] : takeState().pins) {
            if (rowPin == pin)
                rowsOnPin.insert(row);
        }
        ASSERT_EQ(rowsOnPin.erase("Shield0"), 1u);
        std::set<std::string> warnedRows;
        for (const std::string &row : rowsOnPin) {
            if (std::count(warnings.begin(), warnings.end(), sharedPinWarning(row.c_str(), "Shield0", pin)) == 1)
                warnedRows.insert(row);
        }
        EXPECT_EQ(warnedRows, rowsOnPin);
        EXPECT_EQ(warnings.size(), rowsOnPin.size());
        for (const auto &[id, value] : params) {
            if (id.rfind(KvZedoPinBinding::muxPrefix, 0) == 0) {
                EXPECT_NE(value, pin) << id;
            }
        }
        const QByteArray file = test::readFile(m_manager->fileName());
        const int shieldMux = file.indexOf("<Mux name=\"shield\"");
        ASSERT_GE(shieldMux, 0);
        const QByteArray mux = file.mid(shieldMux, file.indexOf("</Mux>", shieldMux) - shieldMux);
        EXPECT_TRUE(mux.contains(QByteArray("<Port name=\"") + pin.c_str() + "\"/>")) << mux.toStdString();
    }
    void expectStack(const TakeStep &step)
    {
        const QUndoStack &stack = *m_manager->undoStack();
        EXPECT_EQ(stack.count(), step.count);
        EXPECT_EQ(stack.index(), step.index);
        EXPECT_EQ(stack.isClean(), step.clean);
        EXPECT_EQ(m_manager->isFileModified(), !step.clean);
        const QStringList texts { QStringLiteral("Pins Changed"),
                                  QStringLiteral("'%1' Changed").arg(QLatin1String(buttonArm)),
                                  QStringLiteral("'%1' Changed").arg(QLatin1String(shieldArm)),
                                  QStringLiteral("'%1' Disabled").arg(QString::fromStdString(sensorPortBlock)) };
        for (int i = 0; i < stack.count(); ++i)
            EXPECT_TRUE(texts.contains(stack.text(i))) << stack.text(i).toStdString();
    }
    // Each row the design stores by its name shows the pin its arm holds there (a shield row's arm of the shield
    // mux), or, where its arm is empty, the pin a shield's arm took from it.
    void expectPinsShowDesign()
    {
        const std::map<std::string, std::string> params = touchParams(*m_manager);
        const int stored = std::stoi(params.at("SensorCount"));
        for (int row = 0; row < pins().rowCount(); ++row) {
            int index = 0;
            while (index < stored
                   && params.at(KvZedoPinBinding::sensorNameId(index)) != pins().row(row).name().toStdString())
                ++index;
            if (index == stored)
                continue;
            const bool shield = pins().row(row).kind() == plexa::KvPinRow::Shield;
            const std::string arm = shield ? KvZedoPinBinding::shieldMuxId(index) : KvZedoPinBinding::muxId(index);
            const std::string held = params.count(arm) ? params.at(arm) : std::string();
            const bool taken = held.empty() && !shield && !rowPin(row).empty()
                && std::any_of(params.begin(), params.end(), [&](const auto &param) {
                                   return param.first.rfind(KvZedoPinBinding::shieldMuxPrefix, 0) == 0
                                       && param.second == rowPin(row);
                               });
            EXPECT_TRUE(taken || rowPin(row) == held) << pins().row(row).name().toStdString() << " " << rowPin(row);
        }
    }
    // Writes the pin onto the arm through the design's own undoable parameter change.
    void writeArm(const std::string &armId, const std::string &pin)
    {
        const QString location = QStringLiteral("zedo[0].zedo[0]");
        const QString arm = QString::fromStdString(armId);
        m_manager->deviceModifier(m_manager->deviceId())
            ->setParameter({}, location, location, arm, arm, QString::fromStdString(pin));
    }
    void reopenDesign()
    {
        const QString path = m_manager->fileName();
        ASSERT_TRUE(m_manager->requestClose(true));
        ASSERT_TRUE(m_manager->openFile(path)) << m_prompts->errors.join(QLatin1Char('\n')).toStdString();
    }
    static qulonglong inode(const QString &path)
    {
        struct stat status = {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? qulonglong(status.st_ino) : 0;
    }
};

// Wherever Shield0 and Button0_Sns0 are on one pin after a save, the shield's arm holds it and the sensor's is empty,
// with one warning, whatever steps led there; a save that changes nothing writes nothing. Undo and redo give back
// each state's parameters, locks, notices and pins, and a step the design refuses leaves the undo stack as it was,
// the step that can be redone included.
TEST_P(KvPlexaTakeSequenceTest, EachStateIsTheSameWhateverStepsLedThere)
{
    ASSERT_NO_FATAL_FAILURE(openWithShield(false));
    std::map<std::string, TakeState> states { { "opened", takeState() } };
    std::map<std::string, QByteArray> savedFiles;
    int number = 0;
    for (const TakeStep &step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++number) + (step.state ? std::string(" ") + step.state : ""));
        const TakeState before = takeState();
        switch (step.kind) {
        case TakeStep::ShieldOn:
            setShield(true);
            ASSERT_EQ(pins().row(1).name(), QStringLiteral("Shield0"));
            continue;
        case TakeStep::SetPins:
            for (const auto &[row, pin] : step.edits)
                setPin(row, pin);
            continue;
        case TakeStep::Save:
            ASSERT_TRUE(m_manager->saveDesign()) << m_prompts->errors.join(QLatin1Char('\n')).toStdString();
            expectShared(step.shared, step.sensorsShare);
            expectPinsShowDesign();
            savedFiles.emplace(step.state, test::readFile(m_manager->fileName()));
            if (step.sameFileAs) {
                EXPECT_EQ(test::readFile(m_manager->fileName()), savedFiles.at(step.sameFileAs));
            }
            if (states.count(step.state))
                expectState(states.at(step.state), true);
            else
                states.emplace(step.state, takeState());
            break;
        case TakeStep::Undo:
        case TakeStep::Redo:
            m_prompts->errors.clear();
            if (step.kind == TakeStep::Undo)
                m_manager->undoStack()->undo();
            else
                m_manager->undoStack()->redo();
            // A step that succeeds shows no error.
            EXPECT_TRUE(m_prompts->errors.isEmpty()) << m_prompts->errors.join(QLatin1Char('\n')).toStdString();
            expectState(states.at(step.state), true);
            // The Pins tab reads the design again after the pins' own steps only.
            if (m_manager->undoStack()->text(m_manager->undoStack()->index() - (step.kind == TakeStep::Redo ? 1 : 0))
                == QStringLiteral("Pins Changed"))
                expectPinsShowDesign();
            break;
        case TakeStep::Refused:
            refusedStep(step.edits);
            expectState(before, false);
            break;
        case TakeStep::FifthRowOff:
            m_configuration.widgetSet()->removeAt(m_configuration.widgetSet()->items().size() - 1);
            m_configuration.updateLayout();
            ASSERT_EQ(pins().rowCount(), 4);
            continue;
        case TakeStep::Reopen:
            ASSERT_NO_FATAL_FAILURE(reopenDesign());
            EXPECT_EQ(m_manager->hasUnsavedPins(), step.kept);
            if (!step.kept)
                expectPinsShowDesign();
            states.emplace(step.state, TakeState { touchDesignState(*m_manager), {} });
            break;
        case TakeStep::ArmWrite: {
            // The shield's arm loses its pin to a write onto that pin only.
            const std::string shieldPin = touchParams(*m_manager).at(shieldArm);
            writeArm(KvZedoPinBinding::muxId(step.edits.front().first), step.edits.front().second);
            ASSERT_EQ(touchParams(*m_manager).at(buttonArm), step.edits.front().second);
            EXPECT_EQ(touchParams(*m_manager).at(shieldArm), shieldPin == step.edits.front().second ? "" : shieldPin);
            states.emplace(step.state, takeState());
            break;
        }
        case TakeStep::ShieldArmWrite:
            writeArm(KvZedoPinBinding::shieldMuxId(step.edits.front().first), step.edits.front().second);
            ASSERT_EQ(touchParams(*m_manager).at(shieldArm), step.edits.front().second);
            // The Pins tab reads the design at the pins' own steps only: the state is the design's.
            states.emplace(step.state, TakeState { touchDesignState(*m_manager), {} });
            break;
        case TakeStep::BlockOff:
            m_manager->deviceModifier(m_manager->deviceId())
                ->disablePersonality({}, QString::fromStdString(step.block), QString::fromStdString(step.block));
            EXPECT_TRUE(m_prompts->errors.isEmpty()) << m_prompts->errors.join(QLatin1Char('\n')).toStdString();
            states.emplace(step.state, TakeState { touchDesignState(*m_manager), {} });
            break;
        case TakeStep::SaveKeepsFile: {
            const qulonglong file = inode(m_manager->fileName());
            ASSERT_NE(file, 0u);
            ASSERT_TRUE(m_manager->saveDesign()) << m_prompts->errors.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(inode(m_manager->fileName()), file);
            expectShared(step.shared);
            expectState(states.at(step.state), true);
            break;
        }
        }
        expectStack(step);
    }
}

INSTANTIATE_TEST_SUITE_P(TakeSequences, KvPlexaTakeSequenceTest, ::testing::ValuesIn(takeSequences),
                         [](const ::testing::TestParamInfo<TakeSequence> &info) {
                             return test::testCaseName(info.param.name);
                         });

namespace {

// Starts the window as the program does, with the program's options and the given arguments.
void plexaDesignStartWindow(plexa::tool::KvMainWindow &window, const QStringList &arguments)
{
    config_toolkit::KvCommandLineParser parser(QStringLiteral("test"), false, QDir::current());
    config_toolkit::addPlexaOptions(parser);
    parser.process(QStringList { QStringLiteral("program") } + arguments, false);
    window.initFromCommandLine(parser);
}

} // namespace

TEST_F(KvPlexaDesignManagerTest, ToolWindowOffersTheDesignPinsAndSavesThemPerRow)
{
    const QString path = copyDesign(QStringLiteral("touch.orvia"));
    const QString config = m_folder.filePath(QStringLiteral("touch.kvplexa"));
    orvia::test::writeFile(config,
                           orvia::test::readFile(QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch.kvplexa")));
    plexa::tool::KvMainWindow::setDesignLinkFactory(plexa::KvDesignManagerLink::factory());
    plexa::tool::KvMainWindow window(&m_configuration);
    plexaDesignStartWindow(window,
                           { QStringLiteral("--config"), config, QStringLiteral("--design"), path,
                             QStringLiteral("--library"), plexaDesignLibrary, QStringLiteral("--tools"),
                             plexaDesignTools });
    plexa::tool::KvMainWindow::setDesignLinkFactory({});

    auto *link = dynamic_cast<plexa::KvDesignManagerLink *>(window.designLink());
    ASSERT_TRUE(link);
    EXPECT_EQ(link->fileName(), path);
    EXPECT_TRUE(link->openFailure().isEmpty()) << link->openFailure().toStdString();
    const plexa::KvDesignManager &manager = *link->manager();
    EXPECT_EQ(manager.deviceId(), QStringLiteral("TVK52A-32QFN[0]"));
    EXPECT_EQ(m_configuration.peripheralClock(), 24000000u);

    // The Pins tab shows the table, offering no pin and then the pins the first mux parameter offers.
    auto *tab = window.findChild<plexa::tool::KvPinTab *>();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->currentPage(), 1);
    plexa::KvPinModel &pins = *m_configuration.pinModel();
    ASSERT_EQ(tab->tableView()->model(), &pins);
    ASSERT_GE(pins.rowCount(), 3);
    QStringList offered;
    for (const plexa::KvPinLocation &location : manager.binding().locations())
        offered << location.location();
    EXPECT_EQ(pins.locationChoices().size(), offered.size() + 1);
    EXPECT_TRUE(offered.contains(QStringLiteral("ioss[0].port[1].pin[0]")));
    EXPECT_FALSE(offered.contains(QStringLiteral("zedo[0].zedo[1].sense[0]")));

    // A pin picked for a row goes back into that row's mux parameter and reads back from the saved design.
    ASSERT_TRUE(pins.setData(pins.index(1, 1), QStringLiteral("ioss[0].port[0].pin[5]"), Qt::EditRole));
    EXPECT_TRUE(link->saveDesign());
    EXPECT_EQ(manager.binding().paramValues().at("sense#MUX#1"), "ioss[0].port[0].pin[5]");
    EXPECT_FALSE(link->isFileModified());
    EXPECT_TRUE(link->requestClose(false));

    KvConfiguration reread(2, 0);
    for (int i = 0; i < 2; ++i)
        reread.widgetSet()->addWidget(plexa::KvEnum::WidgetType::ZEDO_BUTTON, QStringLiteral("Button%1").arg(i));
    reread.updateLayout();
    auto *prompts = new KvPlexaRecordingPrompts();
    KvDesignManager again(&reread, plexaDesignLibrary, plexaDesignTools, std::nullopt, nullptr, prompts);
    ASSERT_TRUE(again.openFile(path));
    EXPECT_EQ(again.binding().sensorCount(), pins.rowCount());
    EXPECT_EQ(reread.pinModel()->row(1).location().location(), QStringLiteral("ioss[0].port[0].pin[5]"));
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(QLatin1Char('\n')).toStdString();
}
