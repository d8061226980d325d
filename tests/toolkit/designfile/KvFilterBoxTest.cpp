/*
 * Exercises a filter box built from a line edit and a clear button: how it looks, when it reports
 * a change and which texts it matches. Each test creates its own box and gets at the two inner
 * widgets through the finders below, which search by object name. Typing and clicking on those
 * widgets must therefore end in the same signal and the same stored text as setting the filter
 * from code.
 */
#include "toolkit/designfile/KvFilterBox.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

using orvia::config_toolkit::KvFilterBox;

namespace {

QToolButton *filterClearButton(KvFilterBox &box)
{
    return box.findChild<QToolButton *>(QStringLiteral("TEST_CLEAR_BUTTON"));
}

QLineEdit *filterLineEdit(KvFilterBox &box)
{
    return box.findChild<QLineEdit *>(QStringLiteral("TEST_FILTER"));
}

} // namespace

TEST(KvFilterBox, LooksLikeOneFieldWithAClearButton)
{
    KvFilterBox box;
    QLineEdit *edit = filterLineEdit(box);
    QToolButton *button = filterClearButton(box);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(edit->parent(), &box);
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("Enter filter text..."));
    EXPECT_FALSE(edit->hasFrame());
    EXPECT_TRUE(button->autoRaise());
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Clear filter"));
    EXPECT_EQ(button->statusTip(), QStringLiteral("Clear filter text."));
    EXPECT_EQ(box.frameStyle(), 6);
    EXPECT_TRUE(box.autoFillBackground());
    EXPECT_EQ(box.backgroundRole(), edit->backgroundRole());
}

TEST(KvFilterBox, ReportsEveryTextChangeOnce)
{
    KvFilterBox box;
    QSignalSpy spy(&box, &KvFilterBox::filterTextChanged);

    filterClearButton(box)->click();
    EXPECT_EQ(spy.count(), 0) << "clearing an empty box is no change";

    box.setFilterText(QStringLiteral("ps"));
    // The insertion lands at the cursor behind "ps" and gives "psx". The setter caused the first
    // signal and this line the second, hence index 1 below.
    filterLineEdit(box)->insert(QStringLiteral("x"));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("psx"));
    EXPECT_EQ(box.filterText(), QStringLiteral("psx"));
    EXPECT_FALSE(box.isEmpty());

    filterClearButton(box)->click();
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(2).at(0).toString(), QString());
    EXPECT_TRUE(box.isEmpty());
}

TEST(KvFilterBox, MatchesAnywhereIgnoringLetterCase)
{
    // A match needs the filter as one unbroken run of characters: "px" fails on "PSX10" because of
    // the S between, and "x1" fails on "PSX2 PSX9" because each X is followed by another digit. An
    // empty filter matches everything, even an empty text.
    const struct
    {
        const char *filter;
        const char *text;
        bool matches;
    } cases[] = {
        { "", "", true },         { "", "PSX10", true },   { "sx", "PSX10", true }, { "Sx", "psx10", true },
        { "px", "PSX10", false }, { "10", "PSX10", true }, { "psx", "", false },    { "x1", "PSX2 PSX9", false },
    };
    KvFilterBox box;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " / " + c.text);
        box.setFilterText(QString::fromUtf8(c.filter));
        EXPECT_EQ(box.matches(QString::fromUtf8(c.text)), c.matches);
    }
}
