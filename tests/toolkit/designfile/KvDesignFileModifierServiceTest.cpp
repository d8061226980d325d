// The device modifier over the real backend service, on copies of the example designs with the example library
// given explicitly.
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"

#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/designfile/KvDesignFileTestSupport.h"
#include "toolkit/designfile/KvDesignNoticeConversion.h"
#include "toolkit/designfile/KvPersonalitySnapshot.h"

#include <QDataStream>
#include <QFile>
#include <QMimeData>
#include <QUndoStack>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using orvia::test::KvDfDesignFolder;
using orvia::test::KvDfRecordingPrompts;
using orvia::test::KvDfTestManager;
namespace rpc = orvia::config::ipc;

namespace {

// Serves both as the key for fetching the modifier from the manager and as the first element
// expected in the notices' owner paths, so it has to match the id stored in the example designs
// exactly, index included.
const QString modServiceDevice = QStringLiteral("TVK52A-32QFN[0]");

// A copy of the touch example opened through the real manager, with the example library chosen explicitly.
class KvModServiceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = std::make_unique<KvDfTestManager>(KvDfDesignFolder::exampleLibrary(), folder.tools());
        // Fetched before the design is opened because errorTexts() reads through this pointer when
        // the assertion on openFile fails.
        prompts = &manager->recorded();
        designPath = folder.copyDesign(designName());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // modifier without checking that the design was opened.
        ASSERT_TRUE(manager->openFile(designPath)) << errorTexts().toStdString();
        modifier = manager->deviceModifier(modServiceDevice);
        // Connected after the design is open, so the tests count only signals that come from their
        // own edits and start from 0.
        QObject::connect(modifier, &KvDesignFileDeviceModifier::locationChanged, [this] { ++locationSignals; });
    }

    // SetUp calls this, not a constructor, so the call reaches the override and a derived fixture
    // can open another design by overriding just the name.
    virtual QString designName() const { return QStringLiteral("touch.orvia"); }

    // The values of the location's personality by parameter id, mux arms included.
    std::map<std::string, std::string> valuesAt(const QString &location)
    {
        // The ordered map makes two readings comparable with a plain ==, whatever order the
        // parameters are listed in. If an id came twice, the later value would win.
        std::map<std::string, std::string> values;
        for (const auto &param : modifier->parameters(location))
            values[param.id] = param.value;
        return values;
    }

    // Joins the recorded errors into one line each, text and informative text, for use as a
    // failure message. With no errors it returns an empty string.
    QString errorTexts() const
    {
        QStringList texts;
        for (const auto &shown : prompts->errors)
            texts << shown.text + QStringLiteral(" | ") + shown.informativeText;
        return texts.join(QLatin1Char('\n'));
    }

    // Declared before manager because members are destroyed in reverse order: the manager that
    // works on the folder's files goes away first, and the folder after it. The raw pointers below
    // are borrowed from the manager and must not be deleted here.
    KvDfDesignFolder folder;
    QString designPath;
    std::unique_ptr<KvDfTestManager> manager;
    KvDfRecordingPrompts *prompts = nullptr;
    KvDesignFileDeviceModifier *modifier = nullptr;
    int locationSignals = 0;
};

std::vector<std::string> modServiceIds(const std::vector<rpc::KvLocationInfo> &locations)
{
    std::vector<std::string> ids;
    for (const auto &info : locations)
        ids.push_back(info.id);
    return ids;
}

TEST_F(KvModServiceFixture, ReadsTheExampleDesign)
{
    const auto top = modServiceIds(modifier->locations());
    EXPECT_NE(std::find(top.begin(), top.end(), "zedo[0].zedo[0]"), top.end());
    EXPECT_NE(std::find(top.begin(), top.end(), "tcpwm[0].cnt[1]"), top.end());
    EXPECT_EQ(modifier->findLocation("tcpwm[0].cnt[1]").displayName, "Counter 1");
    // An unknown id is answered with a record whose id is empty, so callers test the id and need
    // no exception handling.
    EXPECT_EQ(modifier->findLocation("nowhere").id, "");

    EXPECT_TRUE(modifier->hasPersonality(QStringLiteral("zedo[0].zedo[0]")));
    // Having a personality and being configurable are separate answers: this counter holds none,
    // yet the library has templates that fit it, as isConfigurable confirms below.
    EXPECT_FALSE(modifier->hasPersonality(QStringLiteral("tcpwm[0].cnt[0]")));
    EXPECT_EQ(modifier->personalityTemplateId(QStringLiteral("zedo[0].zedo[0]")), QStringLiteral("tvk52zedo-1.0"));
    EXPECT_EQ(modifier->usedLocations(), std::set<std::string> { "zedo[0].zedo[0]" });
    // The parentheses around the expected list are needed because the preprocessor splits macro
    // arguments at commas inside braces. The one-element set above has no such comma and does
    // without them.
    EXPECT_EQ(modifier->aliases(QStringLiteral("ioss[0].port[1].pin[2]")),
              (QStringList { QStringLiteral("button1"), QStringLiteral("slider_left") }));
    EXPECT_TRUE(modifier->isConfigurable(QStringLiteral("tcpwm[0].cnt[0]")));
    // No template of the library fits the system resources block.
    EXPECT_FALSE(modifier->isConfigurable(QStringLiteral("srss[0]")));

    // Two versions of one counter: the choice offers the newer, the full list both, newer first.
    const auto choices = modifier->personalityChoices(QStringLiteral("tcpwm[0].cnt[0]"));
    // Fatal, since the next lines index into the vector and would read past its end if it were
    // empty.
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].id, "tvk5counter-2.0");
    EXPECT_EQ(choices[0].displayName, "Counter-2.0");
    const auto all = modifier->allPersonalityChoices(QStringLiteral("tcpwm[0].cnt[0]"));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].displayName, "Counter-2.0");
    EXPECT_EQ(all[1].displayName, "Counter-1.0");

    // The lookups that found nothing above, such as the unknown location and the block without a
    // template, must also have stayed silent towards the user.
    EXPECT_TRUE(prompts->errors.empty()) << errorTexts().toStdString();
}

TEST_F(KvModServiceFixture, AliasEditIsUndone)
{
    const QString zedo = QStringLiteral("zedo[0].zedo[0]");
    ASSERT_EQ(modifier->aliases(zedo), QStringList { QStringLiteral("touch") });
    // The list passed in replaces the stored one instead of adding to it, so the existing alias
    // has to be named again to survive.
    modifier->setAliases({}, zedo, QStringLiteral("Zedo"), { QStringLiteral("touch"), QStringLiteral("pad") });
    EXPECT_EQ(modifier->aliases(zedo), (QStringList { QStringLiteral("touch"), QStringLiteral("pad") }));
    EXPECT_TRUE(manager->isFileModified());
    EXPECT_EQ(locationSignals, 1);
    manager->undoStack()->undo();
    EXPECT_EQ(modifier->aliases(zedo), QStringList { QStringLiteral("touch") });
    // The counter runs on through the test: one signal for the edit and one for its undo make 2.
    // Views that listen to the signal therefore refresh after an undo as well.
    EXPECT_EQ(locationSignals, 2);
    EXPECT_TRUE(prompts->errors.empty()) << errorTexts().toStdString();
}

TEST_F(KvModServiceFixture, SnapshotOfThePlacedPersonalityReadsBack)
{
    const QString zedo = QStringLiteral("zedo[0].zedo[0]");
    // The caller owns the returned object, hence the unique_ptr. The template id travels in the
    // format name, while the parameter values are in the payload.
    const std::unique_ptr<QMimeData> data(modifier->mimeData(zedo));
    EXPECT_EQ(data->formats(), QStringList { QStringLiteral("application/orviakit-personality;id=tvk52zedo-1.0") });
    const KvPersonalityState state = KvPersonalitySnapshot::personalityStateFromMimeData(data.get());
    EXPECT_EQ(state.templateId, "tvk52zedo-1.0");
    EXPECT_EQ(state.lockReason, "");
    // Exactly the editable parameters, with the design's values.
    std::map<std::string, std::string> editable;
    for (const auto &param : modifier->parameters(zedo)) {
        if (param.editable)
            editable[param.id] = param.value;
    }
    EXPECT_EQ(state.params, editable);
    // Both sides of the comparison above come from the same modifier and would also be equal if
    // both were empty. A value known from the design rules that out.
    EXPECT_EQ(state.params.at("SensorCount"), "2");

    // A location without a personality still yields a data object, not null. Its format ends in an
    // empty id, and decoding it gives a state that reports itself empty.
    const std::unique_ptr<QMimeData> empty(modifier->mimeData(QStringLiteral("tcpwm[0].cnt[0]")));
    EXPECT_EQ(empty->formats(), QStringList { QStringLiteral("application/orviakit-personality;id=") });
    EXPECT_TRUE(KvPersonalitySnapshot::personalityStateFromMimeData(empty.get()).isEmpty());
    EXPECT_TRUE(prompts->errors.empty()) << errorTexts().toStdString();
}

TEST_F(KvModServiceFixture, SetParameterAndItsUndo)
{
    const QString zedo = QStringLiteral("zedo[0].zedo[0]");
    // Reads the parameters anew on each call, so it shows the state after the latest edit or undo.
    // The marker text keeps an absent parameter apart from one whose value is empty.
    const auto valueOf = [&](const char *id) {
        for (const auto &param : modifier->parameters(zedo)) {
            if (param.id == id)
                return param.value;
        }
        return std::string("<missing>");
    };
    // Keeps one entry per emission, in order, so that the final comparison checks how often the
    // signal came as well as which ids it carried.
    std::vector<std::set<QString>> changed;
    QObject::connect(modifier, &KvDesignFileDeviceModifier::paramValueChanged,
                     [&](std::set<QString> ids) { changed.push_back(std::move(ids)); });
    ASSERT_EQ(valueOf("SensorName0"), "button0");

    // Writing the value that is already stored must leave no undo step. It must not signal either:
    // the list compared at the end has no entry for this call.
    modifier->setParameter({}, zedo, QStringLiteral("Zedo"), QStringLiteral("SensorName0"), QStringLiteral("Name 0"),
                           QStringLiteral("button0"));
    EXPECT_EQ(manager->undoStack()->count(), 0);
    modifier->setParameter({}, zedo, QStringLiteral("Zedo"), QStringLiteral("SensorName0"), QStringLiteral("Name 0"),
                           QStringLiteral("pad0"));
    EXPECT_EQ(valueOf("SensorName0"), "pad0");
    EXPECT_EQ(manager->undoStack()->undoText(), QStringLiteral("'Name 0' Changed"));
    EXPECT_TRUE(manager->isFileModified());
    manager->undoStack()->undo();
    EXPECT_EQ(valueOf("SensorName0"), "button0");
    // Two entries are expected, one for the change to pad0 and one for its undo, each naming just
    // the parameter that changed.
    EXPECT_EQ(changed, (std::vector<std::set<QString>> { { QStringLiteral("SensorName0") },
                                                         { QStringLiteral("SensorName0") } }));
    // A parameter edit is announced through paramValueChanged alone. The location signal stays at
    // 0, unlike after an alias edit.
    EXPECT_EQ(locationSignals, 0);
    EXPECT_TRUE(prompts->errors.empty()) << errorTexts().toStdString();
}

TEST_F(KvModServiceFixture, EnablingWhereSeveralPersonalitiesFitAsksAndACancelChangesNothing)
{
    const QString channel = QStringLiteral("zedo[0].zedo[1]");
    const auto choices = modifier->personalityChoices(channel);
    // The question asked below depends on more than one template fitting this channel, so the test
    // stops here if the library offers another number.
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].displayName, "Zedo proximity sensing-1.0");
    EXPECT_EQ(choices[1].displayName, "Zedo touch sensing-1.0");

    // No answer is prepared on the prompts beforehand, and the test relies on that being taken as
    // a cancel. The empty last argument names no template, which leaves the choice to the user.
    modifier->enablePersonality({}, channel, QStringLiteral("Zedo 1"), QString());
    EXPECT_EQ(prompts->asked, QStringList { QStringLiteral("chooseFromList 'Zedo 1' supports multiple personalities. "
                                                           "Select the one that should be enabled here.") });
    EXPECT_EQ(manager->undoStack()->count(), 0);
    // The signal comes once even though nothing changed, so a listener must not take it as proof
    // of an edit. The undo count and the modified flag give that answer.
    EXPECT_EQ(locationSignals, 1);
    EXPECT_FALSE(modifier->hasPersonality(channel));
    EXPECT_FALSE(manager->isFileModified());
}

TEST_F(KvModServiceFixture, OnlyWellFormedDataNamingAnOfferedTemplateMayBeDropped)
{
    const QString target = QStringLiteral("zedo[0].zedo[1]");
    const QString format = QStringLiteral("application/orviakit-personality;id=tvk52zedo-1.0");
    const QByteArray valid = KvPersonalitySnapshot::encode({ { QStringLiteral("<owning_core>"), QString() },
                                                             { QStringLiteral("SensorCount"), QStringLiteral("1") } });
    QByteArray hugeCount;
    {
        // Writes ten bytes: a count of 2147483647 entries, then a string length of 2 bytes, then
        // the single UTF-16 unit for the letter a. The data ends inside the first entry, so a
        // reader that reserved memory by the count alone would ask for far more than the payload
        // can fill.
        QDataStream out(&hugeCount, QIODevice::WriteOnly);
        out << quint32(0x7FFFFFFF) << quint32(2) << quint16('a');
    }
    // The two flags differ on purpose. accepted is the answer of canDropPersonality for this
    // target; readable says whether type and payload can be decoded at all. A counter template
    // with a valid payload is readable but not accepted, because it is not offered for this
    // channel. The id is compared with letter case, so the upper-case spelling is turned down too.
    const struct
    {
        const char *name;
        QString format;
        QByteArray payload;
        bool accepted;
        bool readable;
    } cases[] = {
        { "our own data", format, valid, true, true },
        { "letter case of the id", QStringLiteral("application/orviakit-personality;id=TVK52ZEDO-1.0"), valid, false, true },
        { "template not offered", QStringLiteral("application/orviakit-personality;id=tvk5counter-2.0"), valid, false, true },
        { "wrong MIME type", QStringLiteral("text/plain"), valid, false, false },
        { "truncated", format, valid.left(valid.size() - 1), false, false },
        { "huge announced count", format, hugeCount, false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, because setData adds formats and one left from an earlier
        // row would stay beside the next.
        QMimeData data;
        data.setData(c.format, c.payload);
        EXPECT_EQ(modifier->canDropPersonality(&data, target), c.accepted);
        // Unreadable data dropped anyway is refused before it reaches the undo stack or the design.
        if (!c.readable) {
            modifier->dropPersonality({}, QStringLiteral("Drop"), target, QStringLiteral("Zedo 1"), &data);
            EXPECT_EQ(manager->undoStack()->count(), 0);
        }
    }
    // This holds after the accepted row too: canDropPersonality merely answers and leaves the
    // target unchanged.
    EXPECT_FALSE(modifier->hasPersonality(target));
}

TEST_F(KvModServiceFixture, DevicesTheDesignLacksAnswerEmpty)
{
    for (const char *id : { "TVK52B-24QFN[0]", "" }) {
        SCOPED_TRACE(id);
        rpc::KvDcDevice device;
        device.id = id;
        // Built directly instead of being fetched from the manager, so that it can carry a device
        // id the open design does not contain, the empty id included.
        KvDesignFileDeviceModifier stray(manager.get(), device);
        EXPECT_NO_THROW({
            EXPECT_FALSE(stray.hasPersonality(QStringLiteral("zedo[0].zedo[0]")));
            EXPECT_TRUE(stray.parameters(QStringLiteral("zedo[0].zedo[0]")).empty());
            EXPECT_TRUE(stray.locations().empty());
            EXPECT_TRUE(stray.usedLocations().empty());
            EXPECT_FALSE(stray.isConfigurable(QStringLiteral("zedo[0].zedo[0]")));
            EXPECT_TRUE(stray.aliases(QStringLiteral("zedo[0].zedo[0]")).isEmpty());
            stray.applyPersonalityState("zedo[0].zedo[0]", "Zedo", KvPersonalityState());
        });
        // The failed lookups have to reach the user as at least one error, not vanish behind the
        // empty answers. Clearing the list afterwards makes the second id produce its own.
        EXPECT_FALSE(prompts->errors.empty());
        prompts->errors.clear();
    }
    // The modifier of the real device has to go on working after the stray ones were used and
    // destroyed on the same manager.
    EXPECT_TRUE(modifier->hasPersonality(QStringLiteral("zedo[0].zedo[0]")));
}

} // namespace

// The service's notices are grouped under their device and location, read from owner paths that start with the
// device id.
TEST_F(KvModServiceFixture, ServiceNoticesAreGroupedUnderTheirDeviceAndLocation)
{
    const std::vector<KvNotice> all = manager->notices();
    // Without notices the loop below would check nothing and the test would pass for no reason.
    // The count of device notices at the end guards against the same thing.
    ASSERT_FALSE(all.empty());
    const auto grouped = groupNoticesByOwner(all);
    std::size_t ofDevice = 0;
    for (const KvNotice &notice : all) {
        ASSERT_TRUE(notice.owner);
        const QStringList path = notice.owner->path();
        // QStringList::value returns an empty string for an index that is out of range, so a
        // notice with an empty path passes here and is skipped by the next check.
        EXPECT_TRUE(path.value(0).isEmpty() || path.value(0) == modServiceDevice) << path.join('|').toStdString();
        if (path.value(0) != modServiceDevice)
            continue;
        ++ofDevice;
        // Follows the path through the two levels: device id first, then location. A notice with
        // no second element is looked up under an empty location. Missing keys give empty
        // containers, so a notice that was not grouped ends as a failed expectation, not a crash.
        const auto listed = grouped.value(modServiceDevice).value(path.value(1));
        EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                                [&notice](const KvNotice &item) { return item.message == notice.message; }))
            << notice.message.toStdString();
    }
    EXPECT_GT(ofDevice, 0u);
}

namespace {

const QString boardTouch = QStringLiteral("zedo[0].zedo[0]");
// A pin of the third sensor that the touch block reaches over the AMUX buses.
const std::string boardThirdPin = "ioss[0].port[2].pin[0]";
// Searched for as text in the saved design. Its absence after a pin change shows that the old
// pin's lock was really dropped from the file.
const char *const boardThirdPadSwitch = "<Switch name=\"ioss0_pad_amuxa_16\"/>";

// The board example: its touch block has two pins, the first with a locked route.
class KvModServiceBoardFixture : public KvModServiceFixture
{
protected:
    QString designName() const override { return QStringLiteral("touch-board.orvia"); }

    void SetUp() override
    {
        // Has to run first, because it creates the manager that owns the undo stack. The limit is
        // then set while the stack is still empty, since QUndoStack ignores a new limit once it
        // holds commands; 0 means no limit.
        KvModServiceFixture::SetUp();
        // Every edit of a test stays undoable.
        manager->undoStack()->setUndoLimit(0);
    }

    std::string valueOf(const std::string &id)
    {
        const auto values = valuesAt(boardTouch);
        const auto found = values.find(id);
        return found == values.end() ? "<missing>" : found->second;
    }

    // The route whose terminals hold the text; a default record when there is none.
    rpc::KvRoute routeWith(const std::string &terminal)
    {
        // Returns a copy of the first match, so the result does not follow later edits. Call it
        // again after an update to see the new state.
        for (const rpc::KvRoute &route : modifier->routes().routes) {
            if (std::find(route.terminals.begin(), route.terminals.end(), terminal) != route.terminals.end())
                return route;
        }
        return rpc::KvRoute();
    }

    // The example board's third sensor has a pin and locked routes, as the pin and route editors leave them; locks
    // the router's choice when the design does not hold one yet.
    void assignThirdPin()
    {
        ASSERT_EQ(valueOf("sense#MUX#2"), boardThirdPin);
        const rpc::KvRoute route = routeWith(boardThirdPin);
        // A pin that no route contains gives a default record with both switch lists empty, and
        // the assertion below then reports it instead of locking nothing.
        if (route.locked.switches.empty()) {
            ASSERT_FALSE(route.unlocked.switches.empty()) << route.id;
            // The lock is the router's present choice, copied unchanged from the unlocked part.
            // The generated setters are used because, for optional fields, they also mark the
            // field as present; a plain assignment would not.
            rpc::KvRouteUpdate lock;
            lock.__set_id(route.id);
            lock.__set_locked(route.unlocked);
            ASSERT_TRUE(modifier->updateRoute({}, lock, true)) << errorTexts().toStdString();
        }
        // Asks for the route again because the copy above was taken before the update and still
        // shows it unlocked.
        ASSERT_FALSE(routeWith(boardThirdPin).locked.switches.empty());
    }

    // Writes the design over the working copy and returns its bytes, so tests compare what is
    // stored and not just what the modifier reports. Tests call it between an edit and its undo,
    // so saving must leave the undo steps in place.
    QByteArray savedDesign()
    {
        // Not an ASSERT: GoogleTest's fatal assertions return without a value and do not compile
        // in a function that returns one.
        EXPECT_TRUE(manager->saveFile(designPath, false)) << errorTexts().toStdString();
        return orvia::test::readFile(designPath);
    }
};

// Undo of a reset or of a disable puts back every value, every pin and every locked route: the design saved after
// the undo is the one saved before the edit.
TEST_F(KvModServiceBoardFixture, UndoOfAResetOrADisableBringsBackPinsAndLockedRoutes)
{
    assignThirdPin();
    const QByteArray before = savedDesign();
    // At least two locks are needed, so that the undo has to restore several and not just one.
    ASSERT_GE(before.count("<LockedRoute"), 2) << before.toStdString();
    ASSERT_TRUE(before.contains(QByteArray("<Port name=\"") + boardThirdPin.c_str() + "\"/>"));

    // Both cases run on the same open design, so the second starts from the right state only if
    // the first was undone completely.
    const struct
    {
        const char *name;
        std::function<void()> edit;
    } cases[] = {
        { "reset", [&] { modifier->resetParameters({}, boardTouch, QStringLiteral("Zedo 0")); } },
        { "disable", [&] { modifier->disablePersonality({}, boardTouch, QStringLiteral("Zedo 0")); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The index is compared, not the count. After the first case its undone command is still
        // on the stack; pushing the next one discards it, so the count would stay the same
        // although a step was added. The index goes up by one in both cases.
        const int steps = manager->undoStack()->index();
        c.edit();
        ASSERT_EQ(manager->undoStack()->index(), steps + 1);
        const QByteArray edited = savedDesign();
        // Shows that the edit really removed the locks. Otherwise the undo below would have
        // nothing to bring back and its check would prove little.
        EXPECT_FALSE(edited.contains("<LockedRoute")) << edited.toStdString();

        manager->undoStack()->undo();
        EXPECT_EQ(valueOf("sense#MUX#0"), "ioss[0].port[1].pin[0]");
        EXPECT_EQ(valueOf("sense#MUX#2"), boardThirdPin);
        EXPECT_EQ(savedDesign().toStdString(), before.toStdString());

        // Redone and undone again, the same design comes back.
        manager->undoStack()->redo();
        manager->undoStack()->undo();
        EXPECT_EQ(savedDesign().toStdString(), before.toStdString());
    }
    EXPECT_TRUE(prompts->errors.empty()) << errorTexts().toStdString();
}

// Undo of a pin change brings back the lock the change dropped, whether the pin was set straight to another one or
// cleared first: the design saved after the undo is the one saved before the edit.
TEST_F(KvModServiceBoardFixture, UndoOfAPinChangeBringsBackItsLockedRoute)
{
    assignThirdPin();
    const QByteArray before = savedDesign();
    const QString arm = QStringLiteral("sense#MUX#2");
    // Each value is set by a call of its own and makes its own undo step. In the second case the
    // lock is already gone after the clearing, so it can return only with the second undo, when
    // the clearing itself is reversed.
    const struct
    {
        const char *name;
        std::vector<QString> values;
    } cases[] = {
        { "one step", { QStringLiteral("ioss[0].port[1].pin[4]") } },
        { "cleared, then set", { QString(), QStringLiteral("ioss[0].port[1].pin[4]") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &value : c.values)
            modifier->setParameter({}, boardTouch, QStringLiteral("Zedo 0"), arm, arm, value);
        ASSERT_EQ(valueOf("sense#MUX#2"), "ioss[0].port[1].pin[4]");
        EXPECT_FALSE(savedDesign().contains(boardThirdPadSwitch));
        // Undoes as many steps as there were values: one for the direct change, two when the pin
        // was cleared first.
        for (std::size_t step = 0; step < c.values.size(); ++step)
            manager->undoStack()->undo();
        EXPECT_EQ(valueOf("sense#MUX#2"), boardThirdPin);
        EXPECT_EQ(savedDesign().toStdString(), before.toStdString());
    }
    EXPECT_TRUE(prompts->errors.empty()) << errorTexts().toStdString();
}

// A drop copies the block's settings, not its pins: the pins stay with the block that holds them, and undo of the
// drop leaves the design as it was.
TEST_F(KvModServiceBoardFixture, ADroppedCopyTakesTheSettingsButNotThePins)
{
    const QString channel = QStringLiteral("zedo[0].zedo[1]");
    assignThirdPin();
    const QByteArray before = savedDesign();
    const std::unique_ptr<QMimeData> dragged(modifier->mimeData(boardTouch));
    ASSERT_TRUE(modifier->canDropPersonality(dragged.get(), channel));
    modifier->dropPersonality({}, QStringLiteral("Drop"), channel, QStringLiteral("Zedo 1"), dragged.get());

    // Not const, because operator[] adds an empty entry for an id that is not listed. An arm the
    // copy lacks thus counts as empty, while a setting missing on both sides still fails, as
    // valueOf would return its marker text.
    std::map<std::string, std::string> copied = valuesAt(channel);
    EXPECT_EQ(copied["SensorCount"], valueOf("SensorCount"));
    EXPECT_EQ(copied["SensorName2"], valueOf("SensorName2"));
    for (const char *arm : { "sense#MUX#0", "sense#MUX#1", "sense#MUX#2" })
        EXPECT_EQ(copied[arm], "") << arm;
    // The source block must still hold its pins, so the drop is a copy and not a move.
    EXPECT_EQ(valueOf("sense#MUX#0"), "ioss[0].port[1].pin[0]");
    EXPECT_EQ(valueOf("sense#MUX#2"), boardThirdPin);

    // One undo has to be enough: placing the personality and filling in its values form a single
    // step.
    manager->undoStack()->undo();
    EXPECT_EQ(savedDesign().toStdString(), before.toStdString());
    EXPECT_TRUE(prompts->errors.empty()) << errorTexts().toStdString();
}

// The service lists the touch block's template by key and the client hands that back: the block's own template, by
// key or by id, keeps the block with its values and pins. Reset still puts every value back to its default.
TEST_F(KvModServiceFixture, TheOwnTemplateKeepsTheTouchBlockAndResetStillResets)
{
    const QString zedo = QStringLiteral("zedo[0].zedo[0]");
    const std::map<std::string, std::string> stored = valuesAt(zedo);
    // These values differ from the defaults checked after the reset, for example 2 sensors against
    // 0 and a clock of 24000000 against 48000000. If applying the same template reset the block
    // unnoticed, the comparison in the loop would show it.
    ASSERT_EQ(stored.at("SensorCount"), "2");
    ASSERT_EQ(stored.at("periClkFreq"), "24000000");
    ASSERT_EQ(stored.at("SensorName1"), "slider_left");
    ASSERT_EQ(stored.at("sense#MUX#0"), "ioss[0].port[1].pin[0]");

    for (const char *templateId : { "tvk52zedo-1.0", "tvk52zedo" }) {
        SCOPED_TRACE(templateId);
        // Only the template is named and the parameters stay empty. For the block's own template
        // that has to mean keeping the stored values, not replacing them with nothing.
        KvPersonalityState same;
        same.templateId = templateId;
        modifier->applyPersonalityState(zedo.toStdString(), "Zedo", same);
        EXPECT_EQ(valuesAt(zedo), stored);
    }

    modifier->resetParameters({}, zedo, QStringLiteral("Zedo"));
    const std::map<std::string, std::string> reset = valuesAt(zedo);
    EXPECT_EQ(reset.at("SensorCount"), "0");
    EXPECT_EQ(reset.at("periClkFreq"), "48000000");
    EXPECT_EQ(reset.at("SensorName1"), "");
    EXPECT_EQ(reset.at("sense#MUX#0"), "");
    // Takes back the reset alone, and a single step has to restore settings, sensor names and pins
    // together.
    manager->undoStack()->undo();
    EXPECT_EQ(valuesAt(zedo), stored);
    EXPECT_TRUE(prompts->errors.empty()) << errorTexts().toStdString();
}

} // namespace
