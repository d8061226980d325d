/*
 * Checks the functions that turn a plain vector of notices into an HTML summary, table headers,
 * table cells and counts per type. Lists come from a helper that maps a string of letters to
 * notices and numbers their messages, so each expected text can be traced back to its position in
 * the input. The cell tests build notices by hand, because they need an owner and a fix. Bad
 * columns and roles are expected to give an invalid variant, while bad rows are expected to throw.
 */
#include "base/KvNoticeList.h"

#include "base/KvApplicationLocation.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace orvia::config_toolkit;

namespace {

// Calls back at once and has an empty description, because the tests here depend only on whether a
// notice has a fix.
class NoFixup : public KvNoticeFixup
{
public:
    void apply(std::function<void()> whenApplied) override { whenApplied(); }
    QString description() const override { return QString(); }
};

// The owner is null, so notices made here also exercise the code paths for a missing location.
KvNotice notice(const KvNoticeType &type, const QString &message)
{
    return KvNotice(type, nullptr, message);
}

// Notices named by letters: e error, w warning, t task, s side effect; messages count up per list.
std::vector<KvNotice> notices(const char *kinds)
{
    std::vector<KvNotice> list;
    for (const char *kind = kinds; *kind; ++kind) {
        // The size is read before the notice is added, so the first message is m1 and a message
        // number is the position in the string plus one.
        const QString message = QStringLiteral("m%1").arg(list.size() + 1);
        switch (*kind) {
        case 'e':
            list.push_back(notice(errorNoticeType(), message));
            break;
        case 'w':
            list.push_back(notice(warningNoticeStyle(), message));
            break;
        case 't':
            list.push_back(notice(taskNoticeStyle(), message));
            break;
        default:
            list.push_back(notice(sideEffectNoticeStyle(), message));
            break;
        }
    }
    return list;
}

} // namespace

TEST(KvNoticeList, HtmlSummary)
{
    // Errors come before warnings and tasks, with list order kept inside a type. In "eweewe" with
    // maximum 3, the errors m1, m3 and m4 use up the limit, and the closing line says "notices"
    // because the six are of mixed types. In "ese" the side effect vanishes without a closing
    // line, since the two errors stay below the limit. A list of nothing but side effects does
    // show them, and -1 means no limit.
    const struct
    {
        const char *kinds;
        int maximum;
        const char *html;
    } cases[] = {
        { "", 3, "" },
        { "wee", 3, "<p>Error: m2</p><p>Error: m3</p><p>Warning: m1</p>" },
        { "eeeee", 3, "<p>Error: m1</p><p>Error: m2</p><p>Error: m3</p><p>...(3 of 5 errors displayed)</p>" },
        { "eweewe", 3, "<p>Error: m1</p><p>Error: m3</p><p>Error: m4</p><p>...(3 of 6 notices displayed)</p>" },
        { "ese", 3, "<p>Error: m1</p><p>Error: m3</p>" },
        { "ss", 3, "<p>Side Effect: m1</p><p>Side Effect: m2</p>" },
        { "sss", 2, "<p>Side Effect: m1</p><p>Side Effect: m2</p><p>...(2 of 3 side effects displayed)</p>" },
        { "ee", 0, "<p>...(0 of 2 errors displayed)</p>" },
        { "ew", 0, "<p>...(0 of 2 notices displayed)</p>" },
        { "tewe", -1, "<p>Error: m2</p><p>Error: m4</p><p>Warning: m3</p><p>Task: m1</p>" },
        { "eee", 3, "<p>Error: m1</p><p>Error: m2</p><p>Error: m3</p>" },
        // Side effects are left out of the list but counted in the total.
        { "eeses", 1, "<p>Error: m1</p><p>...(1 of 5 notices displayed)</p>" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kinds) + " / " + std::to_string(c.maximum));
        EXPECT_EQ(noticesToHtml(notices(c.kinds), c.maximum).toStdString(), c.html);
    }
}

TEST(KvNoticeList, HeaderTexts)
{
    const std::vector<KvNotice> none;
    // Column 0 has a valid but empty title, unlike columns 4 and -1, which give an invalid
    // variant.
    EXPECT_EQ(noticeHeaderData(none, 0, Qt::Horizontal, Qt::DisplayRole), QVariant(QString()));
    EXPECT_EQ(noticeHeaderData(none, 1, Qt::Horizontal, Qt::DisplayRole), QVariant(QStringLiteral("Fix")));
    EXPECT_EQ(noticeHeaderData(none, 2, Qt::Horizontal, Qt::DisplayRole), QVariant(QStringLiteral("Description")));
    EXPECT_EQ(noticeHeaderData(none, 3, Qt::Horizontal, Qt::DisplayRole), QVariant(QStringLiteral("Location")));
    EXPECT_FALSE(noticeHeaderData(none, 4, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_FALSE(noticeHeaderData(none, -1, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_FALSE(noticeHeaderData(none, 1, Qt::Vertical, Qt::DisplayRole).isValid());
    EXPECT_FALSE(noticeHeaderData(none, 1, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

TEST(KvNoticeList, CellsAndSortValues)
{
    const std::vector<KvNotice> list = {
        KvNotice(warningNoticeStyle(), std::make_shared<KvApplicationLocation>(), QStringLiteral("Check it"),
                 { std::make_shared<NoFixup>() }),
        KvNotice(errorNoticeType(), std::make_shared<KvApplicationLocation>(), QStringLiteral("Broken")),
    };

    // The user role carries the sort value. For the type column this is the level, so the error
    // (10) sorts ahead of the warning (20).
    EXPECT_EQ(noticeData(list, 0, 0, Qt::UserRole), QVariant(20));
    EXPECT_EQ(noticeData(list, 1, 0, Qt::UserRole), QVariant(10));
    EXPECT_EQ(noticeData(list, 0, 0, Qt::DecorationRole).userType(), QMetaType::QIcon);
    EXPECT_FALSE(noticeData(list, 0, 0, Qt::DisplayRole).isValid());

    // The fix column sorts on whether the notice has a fix, not on the fix's description.
    EXPECT_EQ(noticeData(list, 0, 1, Qt::UserRole), QVariant(true));
    EXPECT_EQ(noticeData(list, 1, 1, Qt::UserRole), QVariant(false));
    const QVariant fix = noticeData(list, 0, 1, Qt::DecorationRole);
    ASSERT_EQ(fix.userType(), QMetaType::QIcon);
    EXPECT_FALSE(fix.value<QIcon>().isNull());
    // Equal cache keys show that the cell hands out the shared icon, not a newly drawn one.
    EXPECT_EQ(fix.value<QIcon>().cacheKey(), fixIcon().cacheKey());
    EXPECT_FALSE(noticeData(list, 1, 1, Qt::DecorationRole).isValid());

    for (int role : { int(Qt::DisplayRole), int(Qt::UserRole) }) {
        EXPECT_EQ(noticeData(list, 1, 2, role), QVariant(QStringLiteral("Broken")));
        EXPECT_EQ(noticeData(list, 1, 3, role), QVariant(QStringLiteral("Plexa Configurator")));
    }
    EXPECT_FALSE(noticeData(list, 1, 2, Qt::ToolTipRole).isValid());
    EXPECT_FALSE(noticeData(list, 1, 3, Qt::DecorationRole).isValid());
    EXPECT_FALSE(noticeData(list, 1, 4, Qt::DisplayRole).isValid());

    // The row is checked before the column and the role.
    EXPECT_THROW(noticeData(list, 2, 9, Qt::ToolTipRole), std::out_of_range);
    // A negative row has to be refused just like a row past the end.
    EXPECT_THROW(noticeData(list, -1, 0, Qt::UserRole), std::out_of_range);
}

TEST(KvNoticeList, LocationOfANoticeWithoutOwnerIsEmpty)
{
    const std::vector<KvNotice> list = notices("e");
    EXPECT_EQ(noticeData(list, 0, 3, Qt::DisplayRole), QVariant(QString()));
}

TEST(KvNoticeList, CountsByLevelAndName)
{
    std::vector<KvNotice> list = notices("ewwte");
    // Shares level 20 with the warning but has another name, so it must be counted apart: two
    // warnings and one caution, not three of either.
    const KvNoticeType caution(20, QStringLiteral("Caution"), QStringLiteral("Cautions"), QIcon());
    list.push_back(notice(caution, QStringLiteral("m6")));
    EXPECT_EQ(countNoticesOfType(list, errorNoticeType()), 2);
    EXPECT_EQ(countNoticesOfType(list, warningNoticeStyle()), 2);
    EXPECT_EQ(countNoticesOfType(list, caution), 1);
    EXPECT_EQ(countNoticesOfType(list, infoNoticeStyle()), 0);
}

TEST(KvNoticeList, MostSevereTypeIsTheFirstOfTheLowestLevel)
{
    std::vector<KvNotice> list = notices("t");
    list.push_back(
        notice(KvNoticeType(10, QStringLiteral("Error"), QStringLiteral("First"), QIcon()), QStringLiteral("a")));
    list.push_back(
        notice(KvNoticeType(10, QStringLiteral("Error"), QStringLiteral("Second"), QIcon()), QStringLiteral("b")));
    // Both candidates have level 10 and the same name and would compare equal, so only the plural
    // name tells which of them was returned.
    EXPECT_EQ(mostSevereType(list).pluralName, QStringLiteral("First"));
    EXPECT_EQ(mostSevereType(notices("wt")), warningNoticeStyle());

    // An empty list yields a placeholder type. Its level of -1 is below that of an error, so it
    // must not be read as a severity.
    const KvNoticeType none = mostSevereType({});
    EXPECT_EQ(none.level, -1);
    EXPECT_TRUE(none.name.isEmpty());
    EXPECT_TRUE(none.icon.isNull());
}
