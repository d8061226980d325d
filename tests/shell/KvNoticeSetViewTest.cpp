/*
 * Drives the notice table widget through its child widgets, found by type or object name, and
 * through its public signal and settings functions. Notices go in with setNotices, become tree
 * rows, and come back out through gotoNotice on a double click or once a fix reports that it is
 * applied. Sorting and filtering change the order and visibility of rows, and both can be restored
 * from QSettings, which the fixture clears around each test. The last two tests use the cell
 * delegate alone, with a small model and no view.
 */
#include "shell/KvNoticeSetView.h"

#include "base/KvNoticeType.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;

namespace {

// Gives a notice an owner whose displayed text the test chooses, which makes the location column
// predictable.
class KvNamedLocation : public KvLocation
{
public:
    explicit KvNamedLocation(QString name)
        : name(std::move(name))
    {
    }
    QString displayText() const override { return name; }
    QStringList path() const override { return { name }; }
    // Returns a new object through a raw pointer, so the caller owns it.
    KvLocation *clone() const override { return new KvNamedLocation(name); }

private:
    QString name;
};

// Applies nothing; counts its applications and keeps the function it was given, as a real fix does.
class KvRecordingFixup : public KvNoticeFixup
{
public:
    explicit KvRecordingFixup(QString text)
        : text(std::move(text))
    {
    }
    void apply(std::function<void()> whenApplied) override
    {
        ++applied;
        // The function is stored and not called, so a test decides when the fix counts as applied,
        // even after the rows are gone.
        kept = std::move(whenApplied);
    }
    QString description() const override { return text; }

    QString text;
    int applied = 0;
    std::function<void()> kept;
};

// The owner is never null here, so handlers may dereference it. Notices that give no location
// share the text "here" and therefore tie when sorted by location.
KvNotice shownNotice(const KvNoticeType &type, const QString &message, const QString &location = QStringLiteral("here"),
                std::vector<std::shared_ptr<KvNoticeFixup>> fixups = {})
{
    return KvNotice(type, std::make_shared<KvNamedLocation>(location), message, std::move(fixups));
}

class KvNoticeSetViewTest : public ::testing::Test
{
protected:
    // The view is a member, so it is constructed before this runs and destroyed after TearDown. It
    // is the clearing at the end of the previous test that lets the next view start without stored
    // settings.
    void SetUp() override { clearSettings(); }
    void TearDown() override { clearSettings(); }

    static void clearSettings()
    {
        // Clears every key under this organization and application pair, not just those of the
        // view. Tests that read or write settings directly must use the same pair to reach the
        // same store.
        QSettings(QCoreApplication::organizationName(), QGuiApplication::applicationDisplayName()).clear();
    }

    // The lookup depends on the object name and gives null if no tree has it.
    QTreeWidget *tree() { return view.findChild<QTreeWidget *>(QStringLiteral("TEST_VIEW")); }

    // The description of every visible row, in the order shown.
    QStringList shownMessages()
    {
        QStringList messages;
        for (int row = 0; row < tree()->topLevelItemCount(); ++row) {
            // Filtered rows stay in the tree and are merely hidden, so topLevelItemCount would
            // still count them. Column 2 holds the description.
            if (!tree()->topLevelItem(row)->isHidden())
                messages << tree()->topLevelItem(row)->text(2);
        }
        return messages;
    }

    KvNoticeSetView view;
};

} // namespace

TEST_F(KvNoticeSetViewTest, StartsAsAnEmptyFourColumnTable)
{
    ASSERT_TRUE(tree());
    EXPECT_EQ(tree()->columnCount(), 4);
    const QTreeWidgetItem *header = tree()->headerItem();
    EXPECT_EQ(header->text(0), QString());
    EXPECT_EQ(header->text(1), QStringLiteral("Fix"));
    EXPECT_EQ(header->text(2), QStringLiteral("Description"));
    EXPECT_EQ(header->text(3), QStringLiteral("Location"));
    // The view has not been shown, so isVisible would be false either way; isHidden tells whether
    // the tool bar itself was hidden. It stays so until a filter action is added.
    EXPECT_TRUE(view.findChild<QToolBar *>()->isHidden());

    view.addFilterAction(errorNoticeType());
    view.setNotices({});
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    // Zero takes the plural, as any count but one does in these tests.
    EXPECT_EQ(view.filterActionText(errorNoticeType()), QStringLiteral("0 Errors"));
    EXPECT_FALSE(view.findChild<QToolBar *>()->isHidden());
}

// The column modes wait for the first show; rows set before it are sized by them once the view shows.
TEST_F(KvNoticeSetViewTest, ColumnsTakeTheirModesWhenFirstShown)
{
    view.setNotices({ shownNotice(errorNoticeType(), QStringLiteral("a rather long description of an error"),
                                  QStringLiteral("a location that needs some room")) });
    view.resize(600, 200);
    view.show();
    // Sizes and geometry are only meaningful once the window is exposed, so the checks below have
    // to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QHeaderView *header = tree()->header();
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::ResizeToContents);
    EXPECT_EQ(header->sectionResizeMode(1), QHeaderView::ResizeToContents);
    EXPECT_EQ(header->sectionResizeMode(2), QHeaderView::Stretch);
    EXPECT_EQ(header->sectionResizeMode(3), QHeaderView::ResizeToContents);
    EXPECT_EQ(header->minimumSectionSize(), 16);
    // Compares with only the start of the location text: a lower bound that holds whatever the
    // margins of the style.
    EXPECT_GE(header->sectionSize(3), QFontMetrics(tree()->font()).horizontalAdvance(QStringLiteral("a location")));
    // The stretched description column takes up the remaining width, so the sections together fill
    // the viewport exactly.
    EXPECT_EQ(header->length(), tree()->viewport()->width());
    EXPECT_TRUE(header->isVisible());
    EXPECT_GT(header->height(), 0);
    EXPECT_GE(tree()->viewport()->geometry().top(), header->geometry().bottom());
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_TRUE(header->isSortIndicatorShown());
    view.hide();
}

TEST_F(KvNoticeSetViewTest, LeavesSideEffectsOut)
{
    view.setNotices(
        { shownNotice(sideEffectNoticeStyle(), QStringLiteral("a")), shownNotice(sideEffectNoticeStyle(), QStringLiteral("b")) });
    // Side effects get no row even when they are the only notices, whereas the HTML summary does
    // list them in that case.
    EXPECT_EQ(tree()->topLevelItemCount(), 0);

    view.setNotices(
        { shownNotice(sideEffectNoticeStyle(), QStringLiteral("a")), shownNotice(infoNoticeStyle(), QStringLiteral("b")) });
    EXPECT_EQ(shownMessages(), QStringList { QStringLiteral("b") });
}

TEST_F(KvNoticeSetViewTest, ShowsANoticeWithoutOwnerWithAnEmptyLocation)
{
    view.setNotices({ KvNotice(errorNoticeType(), nullptr, QStringLiteral("orphan")),
                      shownNotice(warningNoticeStyle(), QStringLiteral("w"), QStringLiteral("owner w")) });
    ASSERT_EQ(tree()->topLevelItemCount(), 2);
    // With no match, value(0) gives a null pointer that the assertion can report, where indexing
    // an empty list would not be allowed.
    QTreeWidgetItem *orphan = tree()->findItems(QStringLiteral("orphan"), Qt::MatchExactly, 2).value(0);
    ASSERT_TRUE(orphan);
    EXPECT_EQ(orphan->text(3), QString());
    // The empty location must sort as ordinary text, ahead of "owner w".
    tree()->sortByColumn(3, Qt::AscendingOrder);
    EXPECT_EQ(shownMessages(), (QStringList { "orphan", "w" }));
}

TEST_F(KvNoticeSetViewTest, SortsByColumnWithNaturalOrderAndListOrderForTies)
{
    auto fix = std::make_shared<KvRecordingFixup>(QStringLiteral("fix"));
    // The list order is deliberately unlike any sorted order, and "second error" precedes "first
    // error", so a tie broken by text instead of list position would show up.
    view.setNotices({
        shownNotice(infoNoticeStyle(), QStringLiteral("info")),
        shownNotice(warningNoticeStyle(), QStringLiteral("sensor 10"), QStringLiteral("b"), { fix }),
        shownNotice(errorNoticeType(), QStringLiteral("second error"), QStringLiteral("a")),
        shownNotice(taskNoticeStyle(), QStringLiteral("task")),
        shownNotice(warningNoticeStyle(), QStringLiteral("sensor 9"), QStringLiteral("c")),
        shownNotice(errorNoticeType(), QStringLiteral("first error"), QStringLiteral("d")),
    });

    // By type the levels are 40, 20, 10, 30, 20, 10, which puts the two errors first in list
    // order; descending is the exact reverse, ties included. By fix, the five rows without one
    // keep list order and "sensor 10" comes last. By description, numbers compare as numbers, so 9
    // precedes 10. By location, "info" and "task" tie on "here" and keep list order.
    const struct
    {
        int column;
        Qt::SortOrder order;
        QStringList expected;
    } cases[] = {
        { 0, Qt::AscendingOrder, { "second error", "first error", "sensor 10", "sensor 9", "task", "info" } },
        { 0, Qt::DescendingOrder, { "info", "task", "sensor 9", "sensor 10", "first error", "second error" } },
        { 1, Qt::AscendingOrder, { "info", "second error", "task", "sensor 9", "first error", "sensor 10" } },
        { 2, Qt::AscendingOrder, { "first error", "info", "second error", "sensor 9", "sensor 10", "task" } },
        { 3, Qt::AscendingOrder, { "second error", "sensor 10", "sensor 9", "first error", "info", "task" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        tree()->sortByColumn(c.column, c.order);
        EXPECT_EQ(shownMessages(), c.expected);
    }
}

TEST_F(KvNoticeSetViewTest, FixButtonOffersEveryFixInOrderAndReannouncesTheNotice)
{
    std::vector<std::shared_ptr<KvRecordingFixup>> fixes;
    // A second vector is needed because a vector of pointers to the derived class does not convert
    // to one of pointers to the base. Both hold the same objects, so the counters stay readable
    // after the view has its copies.
    std::vector<std::shared_ptr<KvNoticeFixup>> offered;
    for (const char *text : { "one", "two", "three" }) {
        fixes.push_back(std::make_shared<KvRecordingFixup>(QString::fromUtf8(text)));
        offered.push_back(fixes.back());
    }
    view.setNotices({ shownNotice(errorNoticeType(), QStringLiteral("plain")),
                      shownNotice(warningNoticeStyle(), QStringLiteral("fixable"), QStringLiteral("x"), offered) });

    QTreeWidgetItem *plainRow = tree()->findItems(QStringLiteral("plain"), Qt::MatchExactly, 2).value(0);
    QTreeWidgetItem *fixableRow = tree()->findItems(QStringLiteral("fixable"), Qt::MatchExactly, 2).value(0);
    ASSERT_TRUE(plainRow && fixableRow);
    // A row without fixes has no widget at all in the fix column, not a disabled button.
    EXPECT_EQ(tree()->itemWidget(plainRow, 1), nullptr);
    auto *button = qobject_cast<QPushButton *>(tree()->itemWidget(fixableRow, 1));
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->menu());
    const QList<QAction *> entries = button->menu()->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("one"));
    EXPECT_EQ(entries[2]->text(), QStringLiteral("three"));

    std::vector<QString> announced;
    QObject::connect(&view, &KvNoticeSetView::gotoNotice,
                     [&](const KvNotice &announcedNotice) { announced.push_back(announcedNotice.message); });
    // Picks the middle entry, so a menu wired to the first or last fix would be caught by the
    // counters.
    entries[1]->trigger();
    EXPECT_EQ(fixes[0]->applied, 0);
    EXPECT_EQ(fixes[1]->applied, 1);
    EXPECT_EQ(fixes[2]->applied, 0);

    // The fix announces its notice only once it is applied, possibly after the view rebuilt its rows.
    view.setNotices({});
    ASSERT_TRUE(fixes[1]->kept);
    // The row and its button are gone by now, so the function must carry the notice itself and not
    // point at the row.
    fixes[1]->kept();
    EXPECT_EQ(announced, std::vector<QString> { QStringLiteral("fixable") });
}

TEST_F(KvNoticeSetViewTest, AFixThatKeepsItsFunctionIsReleasedWithItsNotice)
{
    auto fix = std::make_shared<KvRecordingFixup>(QStringLiteral("later"));
    const std::weak_ptr<KvRecordingFixup> watched = fix;
    view.setNotices({ shownNotice(warningNoticeStyle(), QStringLiteral("fixable"), QStringLiteral("x"), { fix }) });
    // Gives up the test's own reference, so from here the fix lives only as long as the view's
    // notice does.
    fix.reset();
    QTreeWidgetItem *row = tree()->findItems(QStringLiteral("fixable"), Qt::MatchExactly, 2).value(0);
    ASSERT_TRUE(row);
    auto *button = qobject_cast<QPushButton *>(tree()->itemWidget(row, 1));
    ASSERT_TRUE(button && button->menu());
    // Makes the fix store the function it receives, which sets up the possible ownership cycle
    // checked at the end.
    button->menu()->actions().value(0)->trigger();

    std::vector<QString> announced;
    QObject::connect(&view, &KvNoticeSetView::gotoNotice,
                     [&](const KvNotice &announcedNotice) { announced.push_back(announcedNotice.message); });
    ASSERT_FALSE(watched.expired());
    // The temporary from lock keeps the fix alive for the duration of the call.
    watched.lock()->kept();
    EXPECT_EQ(announced, std::vector<QString> { QStringLiteral("fixable") });

    // The fix still holds the function it was given; once the view drops the notice nothing holds the fix.
    view.setNotices({});
    // If the stored function held a strong reference to the fix, directly or through a copied
    // notice, fix and function would keep each other alive and this would fail.
    EXPECT_TRUE(watched.expired());
}

TEST_F(KvNoticeSetViewTest, FiltersHideTheirTypeAndSurviveInTheSettings)
{
    // The filters are added before there are notices, so the counts in their texts have to be
    // refreshed by setNotices.
    view.addFilterAction(errorNoticeType());
    view.addFilterAction(warningNoticeStyle());
    view.setNotices({ shownNotice(errorNoticeType(), QStringLiteral("e")),
                      shownNotice(warningNoticeStyle(), QStringLiteral("w1")),
                      shownNotice(warningNoticeStyle(), QStringLiteral("w2")) });
    const QList<QAction *> actions = view.findChild<QToolBar *>()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("1 Error"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("2 Warnings"));
    EXPECT_EQ(actions[1]->statusTip(), QStringLiteral("Shows/Hides Warning notices."));
    EXPECT_EQ(view.findChildren<QToolButton *>(QStringLiteral("TEST_FILTER")).size(), 2);

    tree()->sortByColumn(0, Qt::AscendingOrder);
    // Filter actions start checked; triggering one unchecks it and hides the rows of its type,
    // here w1 and w2.
    actions[1]->trigger();
    EXPECT_EQ(shownMessages(), QStringList { QStringLiteral("e") });
    // A filter is remembered by level, not by name. The warning level 20 is stored as the string
    // "20" in the list of filters.
    EXPECT_EQ(view.hiddenLevels(), QSet<int> { 20 });
    view.saveSettings();
    QSettings settings(QCoreApplication::organizationName(), QGuiApplication::applicationDisplayName());
    EXPECT_EQ(settings.value(QStringLiteral("KvNoticeSetView/filters")).toStringList(), QStringList { "20" });

    // Shows the warnings again without saving, so the store still lists level 20 and readSettings
    // has a real difference to undo.
    actions[1]->trigger();
    EXPECT_EQ(shownMessages().size(), 3);

    view.readSettings();
    // Reading must update the action as well as the rows, or the button would disagree with what
    // is shown.
    EXPECT_FALSE(actions[1]->isChecked());
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_EQ(shownMessages(), QStringList { QStringLiteral("e") });
}

TEST_F(KvNoticeSetViewTest, ReadSettingsWithoutSortKeysSortsByTypeAscending)
{
    view.setNotices({ shownNotice(infoNoticeStyle(), QStringLiteral("i")), shownNotice(errorNoticeType(), QStringLiteral("e")) });
    // Moves away from the default order first; otherwise a readSettings that did nothing would
    // pass.
    tree()->sortByColumn(2, Qt::DescendingOrder);
    view.readSettings();
    EXPECT_EQ(tree()->sortColumn(), 0);
    EXPECT_EQ(tree()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(shownMessages(), (QStringList { "e", "i" }));
}

// Sort keys that are not numbers, or name no column or order, keep the defaults.
TEST_F(KvNoticeSetViewTest, ReadSettingsWithUnusableSortKeysSortsByTypeAscending)
{
    view.setNotices({ shownNotice(infoNoticeStyle(), QStringLiteral("i")), shownNotice(errorNoticeType(), QStringLiteral("e")) });
    QSettings settings(QCoreApplication::organizationName(), QGuiApplication::applicationDisplayName());
    // The pairs cover text that is not a number, numbers past the end, and negative numbers. Valid
    // columns are 0 to 3, and Qt's sort orders are 0 and 1.
    for (const auto &keys : { std::make_pair("abc", "xyz"), std::make_pair("9", "7"), std::make_pair("-2", "-1") }) {
        SCOPED_TRACE(std::string(keys.first) + " " + keys.second);
        settings.setValue(QStringLiteral("KvNoticeSetView/sortColumn"), QString::fromLatin1(keys.first));
        settings.setValue(QStringLiteral("KvNoticeSetView/sortOrder"), QString::fromLatin1(keys.second));
        settings.sync();
        // Repeated for each pair, so that the sort left by the previous round cannot satisfy the
        // checks.
        tree()->sortByColumn(2, Qt::DescendingOrder);
        view.readSettings();
        EXPECT_EQ(tree()->sortColumn(), 0);
        EXPECT_EQ(shownMessages(), (QStringList { "e", "i" }));
    }
    settings.remove(QStringLiteral("KvNoticeSetView/sortColumn"));
    settings.remove(QStringLiteral("KvNoticeSetView/sortOrder"));
}

TEST_F(KvNoticeSetViewTest, DoubleClickAnnouncesACopyOfTheRowsNotice)
{
    view.setNotices({ shownNotice(errorNoticeType(), QStringLiteral("e"), QStringLiteral("owner e")),
                      shownNotice(warningNoticeStyle(), QStringLiteral("w"), QStringLiteral("owner w")) });
    std::vector<QString> owners;
    QObject::connect(&view, &KvNoticeSetView::gotoNotice,
                     [&](const KvNotice &announced) { owners.push_back(announced.owner->displayText()); });
    QTreeWidgetItem *row = tree()->findItems(QStringLiteral("w"), Qt::MatchExactly, 2).value(0);
    ASSERT_TRUE(row);
    // Emits the tree's signal directly for each of the four columns, which needs no shown window
    // or mouse position. Every column must announce the same notice, hence four equal entries.
    for (int column = 0; column < 4; ++column)
        emit tree()->itemDoubleClicked(row, column);
    EXPECT_EQ(owners, std::vector<QString>(4, QStringLiteral("owner w")));
}

TEST(KvWordWrapDelegate, DrawsBottomLinesAndNoRightLineOnTheLastColumn)
{
    QStandardItemModel model(1, 2);
    KvNoticeSetView::KvWordWrapDelegate delegate;
    // Two cells of 50 by 20 pixels lie side by side, so the first covers x 0 to 49 and the second
    // x 50 to 99, with y 19 as the bottom row of both.
    QImage image(100, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 50, 20);
    delegate.paint(&painter, option, model.index(0, 0));
    option.rect = QRect(50, 0, 50, 20);
    delegate.paint(&painter, option, model.index(0, 1));
    painter.end();

    const QRgb grid = QColor(Qt::lightGray).rgb();
    EXPECT_EQ(image.pixel(10, 19), grid);
    EXPECT_EQ(image.pixel(60, 19), grid);
    // This is the right edge of the first cell; the matching pixel of the last column, at x 99,
    // must stay free of the grid colour.
    EXPECT_EQ(image.pixel(49, 10), grid);
    EXPECT_NE(image.pixel(99, 10), grid);
}

TEST(KvWordWrapDelegate, WrapsAStoredColumnAtItsWidth)
{
    QStandardItemModel model(1, 2);
    const QString longText = QStringLiteral("word ").repeated(40);
    model.setData(model.index(0, 0), longText);
    model.setData(model.index(0, 1), longText);
    KvNoticeSetView::KvWordWrapDelegate delegate;
    int announced = 0;
    QObject::connect(&delegate, &QAbstractItemDelegate::sizeHintChanged, [&](const QModelIndex &index) {
        // An invalid index announces that the hints changed in general, not for one cell. A single
        // signal per width change is enough.
        EXPECT_FALSE(index.isValid());
        ++announced;
    });
    delegate.setColumnWidth(0, 80);
    EXPECT_EQ(announced, 1);

    QStyleOptionViewItem option;
    option.features = QStyleOptionViewItem::WrapText;
    const QSize wrapped = delegate.sizeHint(option, model.index(0, 0));
    // Column 1 has the same text but no stored width, so it serves as the unwrapped height to
    // compare with.
    const QSize unwrapped = delegate.sizeHint(option, model.index(0, 1));
    // The stored width is 80; the bound leaves 20 pixels for margins that depend on the style.
    EXPECT_LE(wrapped.width(), 100);
    EXPECT_GT(wrapped.height(), unwrapped.height());
}
