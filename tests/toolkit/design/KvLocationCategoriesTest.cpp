/*
 * Checks how KvLocationCategories sorts the locations of a chip into one group of item trees per
 * hardware block profile. The table-driven test builds a small location tree from texts, reads the
 * profiles with their patterns from a view file, categorizes, and compares a text dump of the
 * result with the expected text. The other tests compare items field by field, pin down the
 * fallback profile, and repeat the steps on an example part. The trees are read only after
 * categorizeLocations has filled them.
 */
#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/fitter/KvExampleChip.h"
#include "toolkit/design/KvLocationCategories.h"
#include "toolkit/devicedb/KvKorpaStudioArchView.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/fitter/fitlib/KvFitChipBuild.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using orvia::config_toolkit::config_hw::KvLocationCategories;
using orvia::config_toolkit::config_hw::KvLocationTreeItem;
using orvia::config_toolkit::devicedb::KvHwBlockProfile;
using orvia::config_toolkit::devicedb::KvLocationNode;
using orvia::config_toolkit::fitter::fitlib::KvFitChipLocation;

// A location tree of the given texts, parents before children, each node named after its text.
struct CategoryTestChip
{
    // The order of the texts matters: each parent is looked up among the nodes already inserted,
    // and a missing one would give a null pointer that addChild is then called on. So "a[0].b[1]"
    // needs "a[0]" earlier in the list, spelled exactly as parent().text returns it.
    explicit CategoryTestChip(const QStringList &texts)
    {
        for (const QString &text : texts) {
            const KvFitChipLocation location = KvFitChipLocation::fromString(text);
            // A text with a single name, such as "a[0]", hangs directly from the root, which
            // itself has no entry in nodes.
            KvLocationNode *parent = location.names.size() == 1 ? &root : nodes.value(location.parent().text);
            KvLocationNode *node = parent->addChild(location.names.back(), location.indices.back(), QString());
            node->location = location;
            node->displayName = QStringLiteral("name ") + text;
            node->displayPath = QStringLiteral("path ") + text;
            nodes.insert(text, node);
        }
    }

    KvLocationNode root;
    QHash<QString, KvLocationNode *> nodes;
};

// A view that can't be read records a test failure and yields empty patterns, so value() is
// touched only on success and the caller still runs to its comparison.
KvLocationCategories::ResourcePatterns categoryTestPatterns(const char *viewFile)
{
    const auto view = orvia::config_toolkit::devicedb::readKorpaStudioArchView(
        orvia::test::dataPath(QStringLiteral("categories/%1").arg(QString::fromUtf8(viewFile))), false);
    EXPECT_TRUE(view.isSuccess()) << view.message().toStdString();
    return view.isSuccess() ? view.value()->profiles : KvLocationCategories::ResourcePatterns();
}

// Recursion puts the sub-items in parentheses after their parent: a[0] with the one child
// a[0].b[0] becomes "a[0](a[0].b[0])", while a leaf is its bare id. Siblings keep the order of the
// list, so a comparison of the text also checks order.
QString categoryTestItems(const QList<KvLocationTreeItem> &items)
{
    QStringList texts;
    for (const KvLocationTreeItem &item : items)
        texts << (item.children.isEmpty() ? item.id : QStringLiteral("%1(%2)").arg(item.id, categoryTestItems(item.children)));
    return texts.join(QLatin1Char(' '));
}

// Each category of the view, then "Other", as "<name>/<diagram type>: <items>"; categories without items left out.
QString categoryTestDump(const KvLocationCategories &categories, const KvLocationCategories::ResourcePatterns &patterns)
{
    QList<KvHwBlockProfile> profiles;
    for (const auto &pattern : patterns)
        profiles << pattern.first;
    // The fallback profile isn't taken from the patterns, so it is added by hand, and last, which
    // is why "Other" ends each expected text.
    profiles << KvHwBlockProfile::defaultProfile();
    QStringList lines;
    for (const KvHwBlockProfile &profile : profiles) {
        const QList<KvLocationTreeItem> items = categories.locations(profile);
        if (!items.isEmpty()) {
            // An unset diagram type prints as "-", which keeps it apart from type 0: "Blocks/0"
            // and "Blocks/-" are different lines.
            lines << QStringLiteral("%1/%2: %3")
                         .arg(profile.displayName,
                              profile.diagramType ? QString::number(*profile.diagramType) : QStringLiteral("-"),
                              categoryTestItems(items));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

TEST(KvLocationCategories, GroupsLocationsIntoCategoryTrees)
{
    // The timer tcpwm[0].clk[0].cnt[5] sits below a clock that itself sits below a timer, so its
    // category changes twice on the way down from the root.
    const QStringList timerChip { "tcpwm[0]", "tcpwm[0].cnt[0]", "tcpwm[0].clk[0]", "tcpwm[0].clk[0].div[0]",
                                  "tcpwm[0].cnt[1]", "tcpwm[0].clk[0].cnt[5]", "tcpwm[0].other[0]" };
    const struct
    {
        // The view is a file name in the categories test data, the chip lists its locations with
        // parents first, and the expected text has the form that categoryTestDump produces.
        const char *view;
        QStringList chip;
        const char *expected;
    } cases[] = {
        // Without profiles the "Other" trees mirror the chip below the root.
        { "no-profiles.xml", { "a[0]", "a[0].b[0]", "a[0].b[1]", "a[0].b[1].c[0]", "d[0]" },
          "Other/-: a[0](a[0].b[0] a[0].b[1](a[0].b[1].c[0])) d[0]" },
        // A sub-block of another category leaves its parent's tree and keeps its own sub-blocks of that category;
        // a tree found below a node of the same category comes before that node's tree.
        { "nested.xml", timerChip,
          "Timers/-: tcpwm[0].clk[0].cnt[5] tcpwm[0](tcpwm[0].cnt[0] tcpwm[0].cnt[1])\n"
          "Clocks/-: tcpwm[0].clk[0](tcpwm[0].clk[0].div[0])\n"
          "Other/-: tcpwm[0].other[0]" },
        // The earlier of two matching patterns wins.
        { "overlapping.xml", { "zedo[0]", "zedo[0].zedo[0]", "zedo[0].zedo[0].sense[0]" },
          "Touch/-: zedo[0].zedo[0]\nAnalog/-: zedo[0].zedo[0].sense[0] zedo[0]" },
        // Profiles that differ only in their diagram type are two categories.
        { "diagram-types.xml", { "a[0]", "b[0]", "c[0]" }, "Blocks/0: a[0]\nBlocks/-: b[0]\nOther/-: c[0]" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.view);
        const CategoryTestChip chip(c.chip);
        const auto patterns = categoryTestPatterns(c.view);
        KvLocationCategories categories;
        categories.categorizeLocations(chip.root, patterns);
        EXPECT_EQ(categoryTestDump(categories, patterns), QString::fromUtf8(c.expected));
        // Nothing is filed under a category that the dump does not show.
        int filed = 0;
        // Counts the non-empty trees and compares them with the lines of the dump, which are one
        // more than its line breaks: the nested case has two breaks and so three trees. This
        // relies on each case filing at least one location, as an empty dump would also count as
        // one line.
        for (const auto &tree : categories.trees())
            filed += tree.second.isEmpty() ? 0 : 1;
        EXPECT_EQ(filed, categoryTestDump(categories, patterns).count(QLatin1Char('\n')) + 1);
    }
}

TEST(KvLocationCategories, ItemsCarryTheNodesTextsAndARebuildStartsAfresh)
{
    const CategoryTestChip chip({ "a[0]", "a[0].b[0]" });
    KvLocationCategories categories;
    categories.categorizeLocations(chip.root, {});
    // The second call on the same object has to replace the first result. If it added to it, a[0]
    // would turn up twice and the comparison with the single expected item would fail.
    categories.categorizeLocations(chip.root, {});
    const QList<KvLocationTreeItem> expected { { "a[0]", "name a[0]", "path a[0]", { { "a[0].b[0]", "name a[0].b[0]", "path a[0].b[0]", {} } } } };
    EXPECT_EQ(categories.locations(KvHwBlockProfile::defaultProfile()), expected);
    EXPECT_EQ(categories.trees().size(), 1u);

    // A profile that was not part of the categorization gets an empty list, not the items of the
    // fallback.
    KvHwBlockProfile unknown;
    unknown.displayName = QStringLiteral("Unknown");
    EXPECT_TRUE(categories.locations(unknown).isEmpty());
}

TEST(KvLocationCategories, OtherIsTheTranslatableFallback)
{
    // Other tests here depend on these values: the dump's "Other/-" comes from this display name
    // and the unset diagram type.
    const KvHwBlockProfile other = KvHwBlockProfile::defaultProfile();
    EXPECT_EQ(other.purpose, 0);
    EXPECT_EQ(other.fileName, QStringLiteral("other"));
    EXPECT_EQ(other.displayName, QStringLiteral("Other"));
    EXPECT_EQ(other.description, QStringLiteral("Other Hardware Block configuration"));
    EXPECT_EQ(other.evalPriority, 1);
    EXPECT_EQ(other.displayPriority, 1);
    EXPECT_FALSE(other.diagramType.has_value());
}

TEST(KvLocationCategories, ExamplePartsTouchBlockIsATopLevelItemOfItsCategory)
{
    orvia::test::KvExampleLibrary library;
    const auto device = library.open(QStringLiteral("TVK52A-32QFN"));
    // The device is dereferenced right below, so a part that fails to open must end the test here.
    ASSERT_TRUE(device);
    const auto chip = orvia::config_toolkit::fitter::fitlib::buildFitChip(*device);
    const auto view = device->archView();
    ASSERT_TRUE(view.isSuccess()) << view.message().toStdString();
    KvLocationCategories categories;
    categories.categorizeLocations(*chip.root, view.value()->profiles);

    // The index depends on the order of profiles in the part's view, so the name is asserted
    // before the profile is used for lookups.
    const KvHwBlockProfile touch = view.value()->profiles[1].first;
    ASSERT_EQ(touch.displayName, QStringLiteral("Touch Sensing"));
    const QList<KvLocationTreeItem> touchItems = categories.locations(touch);
    QStringList touchTops;
    for (const KvLocationTreeItem &item : touchItems)
        touchTops << item.id;
    EXPECT_EQ(touchTops, (QStringList { "zedo[0].zedo[0]", "zedo[0].zedo[1]" }));
    // The touch block's parent has no category of its own and is not an ancestor in the touch tree.
    QStringList otherTops;
    // Only the presence of zedo[0] is checked, which leaves the other top-level items of the
    // fallback category free to differ.
    for (const KvLocationTreeItem &item : categories.locations(KvHwBlockProfile::defaultProfile()))
        otherTops << item.id;
    EXPECT_TRUE(otherTops.contains(QStringLiteral("zedo[0]"))) << otherTops.join(QLatin1Char(' ')).toStdString();
}

} // namespace
