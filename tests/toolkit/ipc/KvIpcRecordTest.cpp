/*
 * Checks how the records behave as C++ values: deletion through the Thrift base, copying, moving,
 * swapping, setters and equality. Many checks compare printed text, which reveals field values and
 * whether optional fields are set, but not the flags of the other fields; tests that care about
 * those read __isset directly. Two rules run through the cases: a setter raises the flag just for
 * an optional field, and equality ignores flags except those of optional fields.
 */
#include "tests/toolkit/ipc/KvIpcRecordCases.h"
#include "tests/toolkit/ipc/KvIpcTestSupport.h"
#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <gtest/gtest.h>
#include <memory>
#include <type_traits>

using namespace orvia::test;

TEST(KvIpcRecordValue, IsAThriftRecordDestroyableThroughItsBase)
{
    forEachRecord([](auto tag) {
        using Record = decltype(tag);
        static_assert(std::is_base_of_v<apache::thrift::TBase, Record>);
        static_assert(std::has_virtual_destructor_v<Record>);
        // std::vector moves its elements on growth if their move constructor cannot throw, and
        // copies them otherwise. Losing this would make lists of records costlier without breaking
        // them.
        static_assert(std::is_nothrow_move_constructible_v<Record>);
        // Deleting a record through a base pointer is defined behaviour just because the
        // destructor is virtual; it then releases the strings and lists that the sample filled.
        std::unique_ptr<apache::thrift::TBase> record = std::make_unique<Record>(KvRecordCase<Record>::sample());
        record.reset();
    });
}

TEST(KvIpcRecordValue, CopiesMovesAndSwapsWithTheirFlags)
{
    forEachRecord([](auto tag) {
        using Record = decltype(tag);
        const Record sample = KvRecordCase<Record>::sample();
        const std::string text = printed(sample);

        Record copy(sample);
        EXPECT_EQ(printed(copy), text);
        EXPECT_TRUE(copy == sample);

        Record assigned;
        assigned = copy;
        // Self-assignment must leave the record intact. Writing it as *& keeps compilers from
        // warning about it.
        assigned = *&assigned;
        EXPECT_EQ(printed(assigned), text);

        // After this move the content of copy is unspecified, so the checks that read it have to
        // come first.
        Record moved(std::move(copy));
        EXPECT_EQ(printed(moved), text);
        Record moveAssigned;
        moveAssigned = std::move(moved);
        EXPECT_EQ(printed(moveAssigned), text);

        Record other;
        // Both sides are checked afterwards: other must hold the sample and moveAssigned the
        // default state. An optional flag left behind would turn a value into <null> or the
        // reverse.
        swap(moveAssigned, other);
        EXPECT_EQ(printed(other), text);
        EXPECT_EQ(printed(moveAssigned), printed(Record()));
    });
}

TEST(KvIpcRecordValue, DefaultErrHasNoFlagSet)
{
    // A const object without an initialiser compiles only if the type initialises itself, so this
    // line also requires a suitable default constructor.
    const ipc::KvErr error;
    EXPECT_FALSE(error.success);
    EXPECT_TRUE(error.message.empty());
    EXPECT_EQ(error.type, ipc::KvErrType::UNSPECIFIED);
    EXPECT_FALSE(error.__isset.success || error.__isset.message || error.__isset.type);
}

TEST(KvIpcRecordValue, SettersSetOnlyTheFlagsOfOptionalFields)
{
    ipc::KvHwResourceCategory category;
    // displayName is not optional, so the setter stores the value and leaves the flag clear. Such
    // flags are raised by read().
    category.__set_displayName("Analog");
    EXPECT_EQ(category.displayName, "Analog");
    EXPECT_FALSE(category.__isset.displayName);
    category.__set_diagramType(ipc::KvDiagramType::CLOCKS);
    EXPECT_EQ(category.diagramType, ipc::KvDiagramType::CLOCKS);
    EXPECT_TRUE(category.__isset.diagramType);

    ipc::KvRouteUpdate update;
    update.__set_id("r");
    EXPECT_FALSE(update.__isset.id || update.__isset.routeAlias || update.__isset.locked
                 || update.__isset.lockedDynamicSwitches);
    update.__set_locked(ipc::KvRouteResources());
    EXPECT_TRUE(update.__isset.locked);
    EXPECT_FALSE(update.__isset.routeAlias || update.__isset.lockedDynamicSwitches);

    ipc::KvParam param;
    param.__set_visible(true);
    param.__set_type(ipc::KvParamType::DOC);
    param.__set_choices({ ipc::KvParamChoice() });
    // Presence is separate from content: setting false, or an empty string as below, still raises
    // the flag.
    param.__set_multiSelect(false);
    param.__set_emptyAllowed(true);
    param.__set_linkText("");
    EXPECT_FALSE(param.__isset.visible || param.__isset.type || param.__isset.choices);
    EXPECT_TRUE(param.__isset.multiSelect && param.__isset.emptyAllowed && param.__isset.linkText);
    EXPECT_FALSE(param.__isset.range || param.__isset.customTool);
}

TEST(KvIpcRecordValue, SettersTakeScalarsByValueAndTheRestByConstantReference)
{
    // Comparing the exact member pointer types means that a changed parameter type, or a second
    // overload, breaks the build rather than the test run.
    static_assert(std::is_same_v<decltype(&ipc::KvParam::__set_visible), void (ipc::KvParam::*)(bool)>);
    static_assert(std::is_same_v<decltype(&ipc::KvParam::__set_type), void (ipc::KvParam::*)(ipc::KvParamType::type)>);
    static_assert(std::is_same_v<decltype(&ipc::KvVersion::__set_majorVersion), void (ipc::KvVersion::*)(int32_t)>);
    static_assert(std::is_same_v<decltype(&ipc::KvParamRange::__set_minimum), void (ipc::KvParamRange::*)(double)>);
    static_assert(std::is_same_v<decltype(&ipc::KvParam::__set_linkText), void (ipc::KvParam::*)(const std::string &)>);
    static_assert(
        std::is_same_v<decltype(&ipc::KvParam::__set_range), void (ipc::KvParam::*)(const ipc::KvParamRange &)>);
    static_assert(std::is_same_v<decltype(&ipc::KvFixup::__set_fixupData),
                                 void (ipc::KvFixup::*)(const std::map<ipc::KvFixupDataKey::type, std::string> &)>);
    SUCCEED();
}

TEST(KvIpcRecordValue, SetRangeCopiesTheRangesOwnFlags)
{
    ipc::KvParamRange range;
    // Raised by hand, as the setter would not do it. __set_range then copies the range with its
    // inner flags as they are and raises just the outer one.
    range.__isset.maximum = true;
    range.maximum = 9.0;
    ipc::KvParam param;
    param.__set_range(range);
    EXPECT_TRUE(param.__isset.range);
    EXPECT_TRUE(param.range.__isset.maximum);
    EXPECT_FALSE(param.range.__isset.minimum);
    EXPECT_EQ(param.range.maximum, 9.0);
}

TEST(KvIpcRecordValue, CopyKeepsAnUnsetOptionalFieldsValue)
{
    ipc::KvPersonalityResult unset;
    // Assigned past the setter, so the value is present while the flag says unset. A copy must
    // carry both over unchanged, although printing would show <null>.
    unset.personality.id = "kept";
    const ipc::KvPersonalityResult copy(unset);
    EXPECT_FALSE(copy.__isset.personality);
    EXPECT_EQ(copy.personality.id, "kept");

    ipc::KvPersonalityResult set;
    set.__set_personality(unset.personality);
    const ipc::KvPersonalityResult setCopy(set);
    EXPECT_TRUE(setCopy.__isset.personality);
    EXPECT_EQ(setCopy.personality.id, "kept");
}

TEST(KvIpcRecordValue, SwapExchangesEveryFieldAndFlagOfAParam)
{
    ipc::KvParam a = KvRecordCase<ipc::KvParam>::sample();
    // The id flag leaves no trace in the printed text because id is not optional. Raising it here
    // lets the checks below see whether swap exchanges such flags too.
    a.__isset.id = true;
    ipc::KvParam b;
    b.displayName = "other";
    // This flag is hidden as well: it sits in a range that is itself unset and so prints as
    // <null>.
    b.range.__isset.increment = true;
    const std::string aText = printed(a);
    const std::string bText = printed(b);

    swap(a, b);

    EXPECT_EQ(printed(a), bText);
    EXPECT_EQ(printed(b), aText);
    EXPECT_TRUE(a.range.__isset.increment);
    EXPECT_FALSE(a.__isset.id || a.__isset.range || a.__isset.customTool || a.__isset.linkText);
    EXPECT_TRUE(b.__isset.id && b.__isset.range && b.__isset.customTool && b.__isset.multiSelect
                && b.__isset.emptyAllowed && b.__isset.linkText);
}

TEST(KvIpcRecordValue, LocationTreeCopiesAreIndependent)
{
    ipc::KvLocationInfo tree = KvRecordCase<ipc::KvLocationInfo>::sample();
    const ipc::KvLocationInfo copy = tree;
    // Both edits go two levels down, where a copy that shared its children would show them. The
    // copy must keep one grandchild with its old id.
    tree.children[0].children[0].id = "changed";
    tree.children[0].children.emplace_back();
    EXPECT_EQ(copy.children[0].children.size(), 1u);
    EXPECT_EQ(copy.children[0].children[0].id, "zedo[0].zedo[0].pin[3]");
}

TEST(KvIpcRecordEquality, FixupsCompareFieldsNotFlags)
{
    const ipc::KvFixup fixup = KvRecordCase<ipc::KvFixup>::sample();

    ipc::KvFixup flagged = fixup;
    flagged.__isset.action = true;
    flagged.__isset.fixupData = true;
    EXPECT_TRUE(flagged == fixup);

    ipc::KvFixup reversed;
    reversed.action = fixup.action;
    reversed.description = fixup.description;
    // Inserted in the opposite order to the sample, which adds key 6 first. The map sorts its
    // keys, so the two still compare equal.
    reversed.fixupData[ipc::KvFixupDataKey::PARAM_ID] = "x";
    reversed.fixupData[static_cast<ipc::KvFixupDataKey::type>(6)] = "y";
    EXPECT_TRUE(reversed == fixup);

    ipc::KvFixup otherKeys = fixup;
    // Same size and same values, with LOCATION in place of PARAM_ID, so the keys alone make the
    // difference.
    otherKeys.fixupData
        = { { ipc::KvFixupDataKey::LOCATION, "x" }, { static_cast<ipc::KvFixupDataKey::type>(6), "y" } };
    EXPECT_FALSE(otherKeys == fixup);

    ipc::KvFixup otherAction = fixup;
    otherAction.action = ipc::KvFixupAction::ENABLE_BLOCK;
    EXPECT_FALSE(otherAction == fixup);
    ipc::KvFixup otherDescription = fixup;
    otherDescription.description += ".";
    EXPECT_FALSE(otherDescription == fixup);
}

TEST(KvIpcRecordEquality, NoticesCompareEveryFieldAndFixupOrder)
{
    const ipc::KvNotice notice = KvRecordCase<ipc::KvNotice>::sample();
    ipc::KvNotice flagged = notice;
    flagged.__isset.message = true;
    EXPECT_TRUE(flagged == notice);

    ipc::KvNotice reordered = notice;
    std::swap(reordered.fixups[0], reordered.fixups[1]);
    EXPECT_FALSE(reordered == notice);

    const struct
    {
        const char *what;
        // Lambdas without captures convert to this plain function pointer. A new notice field
        // needs its own row, or its comparison goes unchecked here.
        void (*change)(ipc::KvNotice &);
    } changes[] = {
        { "ownerPath", [](ipc::KvNotice &n) { n.ownerPath.pop_back(); } },
        { "severity", [](ipc::KvNotice &n) { n.severity = ipc::KvNoticeSeverity::INFO; } },
        { "message", [](ipc::KvNotice &n) { n.message.clear(); } },
        { "fixups", [](ipc::KvNotice &n) { n.fixups[1].description = "d"; } },
        { "isRootCause", [](ipc::KvNotice &n) { n.isRootCause = false; } },
        { "ownerPathDisplay", [](ipc::KvNotice &n) { n.ownerPathDisplay.clear(); } },
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each row, so that a difference comes from that row's field alone.
        ipc::KvNotice changed = notice;
        c.change(changed);
        EXPECT_FALSE(changed == notice);
        EXPECT_TRUE(changed != notice);
    }
}

// Parameters compare an optional field only where it is set, and then it must be set on both sides.
TEST(KvIpcRecordEquality, ParamsCompareOptionalFieldsWhereSet)
{
    ipc::KvParam a;
    ipc::KvParam b;
    a.linkText = "ignored while unset";
    EXPECT_TRUE(a == b);

    a.__set_linkText("x");
    EXPECT_FALSE(a == b);
    b.__set_linkText("x");
    EXPECT_TRUE(a == b);

    b.choices.emplace_back();
    EXPECT_FALSE(a == b);
    a.choices.emplace_back();
    EXPECT_TRUE(a == b);
    // The rule also holds inside lists: both sides have one choice, but guidance is set in just
    // one of them.
    a.choices[0].__set_guidance(ipc::KvChoiceGuidance::PREFERRED);
    EXPECT_FALSE(a == b);
}
