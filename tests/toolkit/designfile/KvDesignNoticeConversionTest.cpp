/*
 * Checks how ipc notice records become the toolkit's notices and how those are grouped by owner.
 * The helpers build one standard record, and the tests change single fields of it to see which of
 * them affect the result. convertDesignNotices takes the current records, the records kept since
 * the last generation and a factory for fixups; retainCurrentNotices trims the kept list between
 * conversions. The last test feeds hand-made notices to groupNoticesByOwner, including owners that
 * cannot be placed.
 */
#include "toolkit/designfile/KvDesignNoticeConversion.h"

#include "toolkit/designfile/KvDesignFileFixup.h"
#include "toolkit/designfile/KvLocationInfoLocation.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace orvia::config_toolkit;
namespace ipc = orvia::config::ipc;

namespace {

// Device and location are fixed, so two fixups from here are equal exactly when action and
// description are.
ipc::KvFixup noticeConversionFixup(ipc::KvFixupAction::type action, const std::string &description)
{
    ipc::KvFixup fixup;
    fixup.action = action;
    fixup.fixupData[ipc::KvFixupDataKey::DEVICE_ID] = "PSX2[0]";
    fixup.fixupData[ipc::KvFixupDataKey::LOCATION] = "zedo[0]";
    fixup.description = description;
    return fixup;
}

// The result is the same for the same arguments, which the comparison with the last generation
// needs. The display text is not simply the path joined together, so a test can tell which of the
// two an owner's text came from.
ipc::KvNotice noticeConversionRecord(ipc::KvNoticeSeverity::type severity, bool rootCause,
                                     const std::string &message = "Pin not routed")
{
    ipc::KvNotice record;
    record.ownerPath = { "PSX2[0]", "zedo[0]", "zedo_touch", "sense#MUX#0" };
    record.severity = severity;
    record.message = message;
    record.fixups = { noticeConversionFixup(ipc::KvFixupAction::PARAMETER_VALUE, "Use pin 3") };
    record.isRootCause = rootCause;
    record.ownerPathDisplay = "Zedo 0 / sense#MUX#0";
    return record;
}

// The fixups made here are inspected but not applied, so a null first argument is enough.
KvNoticeFixupFactory noticeConversionFixupFactory()
{
    return [](const ipc::KvFixup &fixup) { return std::make_shared<KvDesignFileFixup>(nullptr, fixup); };
}

// A foreign owner whose path has fewer than two components.
class KvNoticeConversionShortOwner : public KvLocation
{
public:
    QString displayText() const override { return QStringLiteral("short"); }
    QStringList path() const override { return { QStringLiteral("PSX2[0]") }; }
    // The caller owns the returned object, as with the other owners.
    KvLocation *clone() const override { return new KvNoticeConversionShortOwner; }
};

// QStringList::value() gives an empty string for a missing index, so a path with fewer than four
// parts is filled up and not read out of range.
KvNotice noticeConversionOwned(const QStringList &path, const QString &message)
{
    return KvNotice(
        infoNoticeStyle(),
        std::make_shared<KvLocationInfoLocation>(path.value(0), path.value(1), path.value(2), path.value(3), QString()),
        message);
}

} // namespace

TEST(KvDesignNoticeConversion, TypeFollowsRootCauseSeverityAndLastGeneration)
{
    // The copies below each change one field of this record. They show that a record counts as
    // kept since generation only if it matches in full, down to the text and data of its fixups.
    const ipc::KvNotice atGeneration = noticeConversionRecord(ipc::KvNoticeSeverity::ERROR, true);
    ipc::KvNotice otherFixupText = atGeneration;
    otherFixupText.fixups.front().description = "Use pin 4";
    ipc::KvNotice otherFixupData = atGeneration;
    otherFixupData.fixups.front().fixupData[ipc::KvFixupDataKey::PARAM_VALUE] = "3";
    ipc::KvNotice otherDisplay = atGeneration;
    otherDisplay.ownerPathDisplay = "Zedo 0";
    ipc::KvNotice otherPath = atGeneration;
    otherPath.ownerPath.pop_back();
    ipc::KvNotice notRootCause = atGeneration;
    notRootCause.isRootCause = false;
    ipc::KvNotice unknownSeverity = noticeConversionRecord(static_cast<ipc::KvNoticeSeverity::type>(7), true);

    // A root-cause error is a task until an equal record is found in the last generation, and then
    // it is an error. Root-cause warnings and infos have their own types. A record that is not a
    // root cause becomes a side effect, whether it comes from an error or a warning and even if it
    // was there at generation.
    const struct
    {
        const char *name;
        ipc::KvNotice record;
        std::vector<ipc::KvNotice> generation;
        const KvNoticeType &expected;
    } cases[] = {
        { "new root-cause error", atGeneration, {}, taskNoticeStyle() },
        { "root-cause error kept since generation", atGeneration, { atGeneration }, errorNoticeType() },
        { "generation differs in fixup description", atGeneration, { otherFixupText }, taskNoticeStyle() },
        { "generation differs in fixup data", atGeneration, { otherFixupData }, taskNoticeStyle() },
        { "generation differs in owner display", atGeneration, { otherDisplay }, taskNoticeStyle() },
        { "generation differs in owner path", atGeneration, { otherPath }, taskNoticeStyle() },
        { "generation differs in root-cause flag", atGeneration, { notRootCause }, taskNoticeStyle() },
        { "root-cause warning",
          noticeConversionRecord(ipc::KvNoticeSeverity::WARNING, true),
          {},
          warningNoticeStyle() },
        { "root-cause info", noticeConversionRecord(ipc::KvNoticeSeverity::INFO, true), {}, infoNoticeStyle() },
        { "consequence of an error", notRootCause, {}, sideEffectNoticeStyle() },
        { "consequence present at generation", notRootCause, { notRootCause }, sideEffectNoticeStyle() },
        { "consequence of a warning",
          noticeConversionRecord(ipc::KvNoticeSeverity::WARNING, false),
          {},
          sideEffectNoticeStyle() },
        { "unknown severity", unknownSeverity, { unknownSeverity }, errorNoticeType() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto notices = convertDesignNotices({ c.record }, c.generation, noticeConversionFixupFactory());
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices.front().type, c.expected);
        EXPECT_EQ(notices.front().type.name, c.expected.name);
    }
}

// The kept list has to shrink as notices disappear. Were the untouched generation list passed to
// the second conversion, the returning error would match its old record and be shown as an error
// instead of a task.
TEST(KvDesignNoticeConversion, GenerationNoticeGoneAndBackIsTaskAgain)
{
    const ipc::KvNotice error = noticeConversionRecord(ipc::KvNoticeSeverity::ERROR, true);
    // Differs from the first record in its message alone, which is enough to make it another
    // notice.
    const ipc::KvNotice other = noticeConversionRecord(ipc::KvNoticeSeverity::ERROR, true, "Other");
    const std::vector<ipc::KvNotice> generation = { error, other };

    // The error is fixed: only the other one stays among the generation's notices.
    const auto retained = retainCurrentNotices(generation, { other });
    ASSERT_EQ(retained.size(), 1u);
    EXPECT_EQ(retained.front().message, "Other");

    // Made again: it was not there at generation any more.
    const auto notices = convertDesignNotices({ error, other }, retained, noticeConversionFixupFactory());
    // Both records are errors with a root cause; the different types below come from the kept
    // list, which holds "Other" but not the first one.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].type, taskNoticeStyle());
    EXPECT_EQ(notices[1].type, errorNoticeType());
}

TEST(KvDesignNoticeConversion, OwnerTakesDeviceLocationTemplateAndParameterFromThePath)
{
    // The owner's path has four parts whatever the record brings: { "PSX2[0]" } is filled up with
    // three empty strings, and the fifth entry "extra" is dropped.
    const struct
    {
        std::vector<std::string> ownerPath;
        QStringList expected;
    } cases[] = {
        { { "PSX2[0]", "zedo[0]", "zedo_touch", "sense#MUX#0" }, { "PSX2[0]", "zedo[0]", "zedo_touch", "sense#MUX#0" } },
        { { "PSX2[0]" }, { "PSX2[0]", "", "", "" } },
        { { "PSX2[0]", "zedo[0]" }, { "PSX2[0]", "zedo[0]", "", "" } },
        { { "", "", "", "", "extra" }, { "", "", "", "" } },
        { {}, { "", "", "", "" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected.join(QLatin1Char('|')).toStdString());
        ipc::KvNotice record = noticeConversionRecord(ipc::KvNoticeSeverity::WARNING, true);
        record.ownerPath = c.ownerPath;
        const auto notices = convertDesignNotices({ record }, {}, noticeConversionFixupFactory());
        ASSERT_EQ(notices.size(), 1u);
        ASSERT_TRUE(notices.front().owner);
        EXPECT_EQ(notices.front().owner->path(), c.expected);
        // The text comes from the record's display field, so it is the same for all rows,
        // including the one with an empty path.
        EXPECT_EQ(notices.front().owner->displayText(), QStringLiteral("Zedo 0 / sense#MUX#0"));
        // clone() returns a raw pointer that the caller has to delete, hence the unique_ptr. The
        // copy must keep the display text as well as the path.
        const std::unique_ptr<KvLocation> copy(notices.front().owner->clone());
        EXPECT_EQ(copy->path(), c.expected);
        EXPECT_EQ(copy->displayText(), notices.front().owner->displayText());
    }
}

TEST(KvDesignNoticeConversion, KeepsOrderMessagesAndOneFixupPerRecordFixup)
{
    // The letter outside ASCII takes two bytes in UTF-8, so a conversion that reads the
    // std::string byte by byte would give a different text.
    ipc::KvNotice first = noticeConversionRecord(ipc::KvNoticeSeverity::WARNING, true, u8"Schalter \u00f6ffnen");
    first.fixups = { noticeConversionFixup(ipc::KvFixupAction::ENABLE_BLOCK, ""),
                     noticeConversionFixup(ipc::KvFixupAction::DISABLE_BLOCK, u8"Block \u00f6ffnen") };
    ipc::KvNotice second = noticeConversionRecord(ipc::KvNoticeSeverity::INFO, true, "Second");
    second.fixups.clear();

    std::vector<ipc::KvFixupAction::type> made;
    // Notes the action of each fixup it is asked to make. The list is captured by reference and
    // therefore has to outlive the conversion.
    const KvNoticeFixupFactory factory = [&made](const ipc::KvFixup &fixup) {
        made.push_back(fixup.action);
        return std::make_shared<KvDesignFileFixup>(nullptr, fixup);
    };
    const auto notices = convertDesignNotices({ first, second }, {}, factory);

    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].message, QString::fromUtf8(u8"Schalter \u00f6ffnen"));
    EXPECT_EQ(notices[1].message, QStringLiteral("Second"));
    ASSERT_EQ(notices[0].fixups.size(), 2u);
    EXPECT_TRUE(notices[1].fixups.empty());
    // Two entries in the record's order: the factory was called once per fixup, and the second
    // record, which has none, caused no call.
    EXPECT_EQ(made,
              (std::vector<ipc::KvFixupAction::type> { ipc::KvFixupAction::ENABLE_BLOCK,
                                                       ipc::KvFixupAction::DISABLE_BLOCK }));
    // The first fixup has an empty description, for which a placeholder is expected so that the
    // user does not see a blank entry.
    EXPECT_EQ(notices[0].fixups[0]->description(), QStringLiteral("[No Description Provided]"));
    EXPECT_EQ(notices[0].fixups[1]->description(), QString::fromUtf8(u8"Block \u00f6ffnen"));
    const auto *designFixup = dynamic_cast<const KvDesignFileFixup *>(notices[0].fixups[1].get());
    ASSERT_NE(designFixup, nullptr);
    // Compares the whole fixup, so action and data have to reach the factory unchanged along with
    // the text.
    EXPECT_EQ(designFixup->fixup(), first.fixups[1]);
}

TEST(KvDesignNoticeConversion, GroupsByDeviceThenLocationWithEmptyKeys)
{
    // Two of the eight notices cannot be placed: one owner's path has a single part, and one
    // notice has no owner. They are left out, whereas owners with empty parts are kept under empty
    // keys.
    const std::vector<KvNotice> notices = {
        noticeConversionOwned({ "", "", "", "" }, "design-wide"),
        noticeConversionOwned({ "PSX2[0]", "", "", "" }, "device"),
        noticeConversionOwned({ "PSX2[0]", "zedo[0]", "zedo_touch", "sense#MUX#0" }, "location 1"),
        noticeConversionOwned({ "PSX9[0]", "zedo[0]", "", "" }, "other device"),
        KvNotice(infoNoticeStyle(), std::make_shared<KvNoticeConversionShortOwner>(), "short path"),
        KvNotice(infoNoticeStyle(), nullptr, "no owner"),
        noticeConversionOwned({ "PSX2[0]", "zedo[0]", "", "" }, "location 2"),
        noticeConversionOwned({ "", "", "", "" }, "design-wide 2"),
    };
    const KvNoticesByOwner grouped = groupNoticesByOwner(notices);

    // value() returns an empty group for an unknown key and, unlike operator[] on a non-const map,
    // adds nothing, so looking up a group does not change the sizes checked below.
    const auto messages = [&grouped](const QString &device, const QString &location) {
        QStringList texts;
        for (const auto &notice : grouped.value(device).value(location))
            texts << notice.message;
        return texts;
    };
    // The three device keys are the empty one, PSX2[0] and PSX9[0].
    EXPECT_EQ(grouped.size(), 3);
    EXPECT_EQ(grouped.value(QString()).size(), 1);
    EXPECT_EQ(grouped.value(QStringLiteral("PSX2[0]")).size(), 2);
    // The notice without an owner is missing here, so it is not mistaken for a design-wide one.
    EXPECT_EQ(messages(QString(), QString()), (QStringList { "design-wide", "design-wide 2" }));
    // The owner with the short path also names PSX2[0], yet its notice must not appear next to
    // "device".
    EXPECT_EQ(messages("PSX2[0]", QString()), QStringList { "device" });
    // The two differ in their third and fourth parts but share a group, as the first two parts
    // alone form the key; they stay in input order. The same location name under PSX9[0] is a
    // separate group.
    EXPECT_EQ(messages("PSX2[0]", "zedo[0]"), (QStringList { "location 1", "location 2" }));
    EXPECT_EQ(messages("PSX9[0]", "zedo[0]"), QStringList { "other device" });
}
