/*
 * Drives the tab that lists a configuration's widgets and checks the tab and the configuration
 * against each other. The tests build a BasicFixture, which makes a configuration from widget
 * types, puts a tab on it and announces a load; they then act through the table, its model or
 * child controls found by object name. Table rows are not widget indexes: row 0 holds no widget,
 * widget i is on row i + 1, and the row after the last widget is the cell that adds one. Some
 * tests carry selection and state from step to step, so the order of their steps matters.
 */
#include "plexa/ui/KvBasicTab.h"

#include "plexa/model/KvPinModel.h"
#include "plexa/ui/KvTableView.h"
#include "plexa/ui/KvWidgetListModel.h"
#include "tests/plexa/ui/KvUiTestSupport.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::test;
using plexa::tool::KvWidgetListModel;

namespace {

struct BasicFixture
{
    explicit BasicFixture(std::initializer_list<WidgetType> types)
        : configuration(makeConfiguration(types))
        , tab(configuration.get())
    {
        tab.resize(900, 600);
        announceLoad(*configuration);
    }

    QPushButton *button(const char *name) const { return tab.findChild<QPushButton *>(QString::fromLatin1(name)); }
    // The name has to be that of an existing label, because the result of the search is used
    // without a test.
    QString label(const char *name) const { return tab.findChild<QLabel *>(QString::fromLatin1(name))->text(); }
    // Up, down and delete enabled.
    std::array<bool, 3> buttons() const
    {
        return { button("buttonMoveWidgetUp")->isEnabled(), button("buttonMoveWidgetDown")->isEnabled(),
                 button("buttonDeleteWidget")->isEnabled() };
    }
    // Gives table rows, so the widget behind a returned row r is widgetSet()->at(r - 1). An empty
    // list means that no whole row is selected.
    QList<int> selected() const
    {
        QList<int> rows;
        for (const QModelIndex &index : tab.widgetTable()->selectionModel()->selectedRows())
            rows << index.row();
        return rows;
    }

    // Declared before the tab because the tab's initialiser takes the pointer; it is also
    // destroyed after the tab, which may still use it until then.
    std::unique_ptr<plexa::KvConfiguration> configuration;
    plexa::tool::KvBasicTab tab;
};

} // namespace

TEST(KvBasicTab, ButtonsFollowTheSelectedRow)
{
    BasicFixture f({ WidgetType::ZEDO_BUTTON, WidgetType::LINEAR_SLIDER, WidgetType::PROXIMITY });
    // Three widgets fill rows 1 to 3, so row 1 cannot move up and row 3 cannot move down. Rows 0
    // and 4 hold no widget. They come last on purpose of the check: row 3 is selected before row 0
    // is tried, so an empty selection there shows that the old one was dropped as well.
    const struct
    {
        int row;
        std::array<bool, 3> enabled;
        bool staysSelected;
    } cases[] = {
        { 1, { false, true, true }, true },    { 2, { true, true, true }, true },
        { 3, { true, false, true }, true },    { 0, { false, false, false }, false },
        { 4, { false, false, false }, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        f.tab.widgetTable()->selectRow(c.row);
        EXPECT_EQ(f.buttons(), c.enabled);
        EXPECT_EQ(f.selected().isEmpty(), !c.staysSelected);
    }
}

TEST(KvBasicTab, MoveAndDeleteActOnTheSelectedWidget)
{
    BasicFixture f({ WidgetType::ZEDO_BUTTON, WidgetType::LINEAR_SLIDER });
    f.tab.widgetTable()->selectRow(1);
    f.button("buttonMoveWidgetDown")->click();
    EXPECT_EQ(f.configuration->widgetSet()->at(1)->name(), QStringLiteral("Button0"));
    // The selection has to follow the widget from row 1 to row 2, since the next click on the up
    // button acts on whatever is selected.
    EXPECT_EQ(f.selected(), QList<int> { 2 });
    f.button("buttonMoveWidgetUp")->click();
    EXPECT_EQ(f.configuration->widgetSet()->at(0)->name(), QStringLiteral("Button0"));

    // The flag is cleared after the moves so that the last check of this test sees the effect of
    // the deletion alone.
    f.configuration->setModified(false);
    f.button("buttonDeleteWidget")->click();
    EXPECT_EQ(f.configuration->widgetSet()->count(), 1);
    EXPECT_TRUE(f.selected().isEmpty());
    EXPECT_EQ(f.buttons(), (std::array<bool, 3> { false, false, false }));
    EXPECT_TRUE(f.configuration->isModified());
}

TEST(KvBasicTab, CountersAndSpansFollowTheWidgets)
{
    BasicFixture f({ WidgetType::ZEDO_BUTTON, WidgetType::MIBO_MATRIX_BUTTONS, WidgetType::LINEAR_SLIDER });
    KvWidgetListModel *model = f.tab.widgetListModel();
    // Row 1 is the button; its column 3 is set to 3 through the model, as an editor would do it.
    // The labels are read straight afterwards, so they have to be updated by the edit itself.
    ASSERT_TRUE(model->setData(model->index(1, 3), 3, Qt::EditRole));
    EXPECT_EQ(f.label("labelZedoElectrodesValue"), QStringLiteral("8"));
    EXPECT_EQ(f.label("labelMiboElectrodesValue"), QStringLiteral("4"));
    // Compared with the pin model instead of a fixed number, so the check holds however many pins
    // these widgets need.
    EXPECT_EQ(f.label("labelPinsRequiredValue"), QString::number(f.configuration->pinModel()->rowCount()));

    plexa::common::KvTableView *table = f.tab.widgetTable();
    // The merged cells end at the same column: 3 + 4 and 4 + 3 both stop before column 7. Rows 0
    // and 4, without a widget, merge from column 3; the button and the slider keep column 3 and
    // merge from 4; the matrix on row 2 keeps its cells apart.
    const struct
    {
        int row;
        int column;
        int span;
    } spans[] = {
        { 0, 3, 4 }, { 1, 4, 3 }, { 2, 3, 1 }, { 2, 4, 1 }, { 2, 5, 1 }, { 3, 4, 3 }, { 4, 3, 4 },
    };
    for (const auto &s : spans) {
        SCOPED_TRACE(testing::Message() << s.row << "," << s.column);
        EXPECT_EQ(table->columnSpan(s.row, s.column), s.span);
    }
}

TEST(KvBasicTab, AddCellAppendsAndSelectsTheNewWidget)
{
    BasicFixture f({ WidgetType::ZEDO_BUTTON });
    KvWidgetListModel *model = f.tab.widgetListModel();
    f.configuration->setModified(false);
    // With one widget, row 2 is the adding cell. Writing a type name there appends the widget,
    // which then takes over row 2 itself, and that is why row 2 is the expected selection.
    ASSERT_TRUE(model->setData(model->index(2, 0), QStringLiteral("ZEDO_TOUCHPAD"), Qt::EditRole));
    EXPECT_EQ(f.configuration->widgetSet()->at(1)->name(), QStringLiteral("Touchpad0"));
    EXPECT_EQ(f.selected(), QList<int> { 2 });
    EXPECT_TRUE(f.buttons()[2]);
    EXPECT_TRUE(f.configuration->isModified());
    EXPECT_EQ(f.label("labelZedoElectrodesValue"), QStringLiteral("13"));
}

TEST(KvBasicTab, TuningComboEditsTheTuningMode)
{
    BasicFixture f({ WidgetType::ZEDO_BUTTON });
    auto *combo = f.tab.findChild<QComboBox *>(QStringLiteral("comboBoxZedoTuningMode"));
    ASSERT_TRUE(combo);
    ASSERT_EQ(combo->count(), 3);
    plexa::common::KvProperty *tuning = zedoProperty(*f.configuration, "ZEDO_AUTOTUNE");
    EXPECT_EQ(combo->currentData(), tuning->value());
    combo->setCurrentIndex(0);
    EXPECT_EQ(tuning->value().toString(), QStringLiteral("DISABLE"));
    // The table is not told to refresh: column 7 of the widget's row has to follow the mode,
    // showing "N/A" under DISABLE and becoming editable under HWTH.
    KvWidgetListModel *model = f.tab.widgetListModel();
    EXPECT_EQ(model->index(1, 7).data().toString(), QStringLiteral("N/A"));
    combo->setCurrentIndex(2);
    EXPECT_EQ(tuning->value().toString(), QStringLiteral("HWTH"));
    EXPECT_TRUE(model->flags(model->index(1, 7)).testFlag(Qt::ItemIsEditable));
}

TEST(KvBasicTab, ClickOnTheAddCellOpensTheTypeListAndAddsTheChoice)
{
    BasicFixture f({ WidgetType::ZEDO_BUTTON });
    // Shown first because the click below needs a cell position taken from the table's layout.
    f.tab.show();
    plexa::common::KvTableView *table = f.tab.widgetTable();
    KvWidgetListModel *model = f.tab.widgetListModel();
    const QRect cell = table->visualRect(model->index(2, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    // Searched from the table and not from the tab, which has a combo box of its own for the
    // tuning mode.
    auto *box = table->findChild<QComboBox *>();
    ASSERT_TRUE(box);
    ASSERT_EQ(box->count(), 6);
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(box->itemText(4), QStringLiteral("Touchpad"));
    EXPECT_FALSE(box->itemIcon(4).isNull());
    EXPECT_TRUE(f.selected().isEmpty());

    // Choosing an entry is enough to add the widget; no key press or loss of focus is needed to
    // commit it.
    box->setCurrentIndex(4);
    ASSERT_EQ(f.configuration->widgetSet()->count(), 2);
    EXPECT_EQ(f.configuration->widgetSet()->at(1)->type(), WidgetType::ZEDO_TOUCHPAD);
    EXPECT_EQ(f.configuration->widgetSet()->at(1)->name(), QStringLiteral("Touchpad0"));
    EXPECT_EQ(f.selected(), QList<int> { 2 });
    EXPECT_TRUE(f.buttons()[2]);
}

// The column sized to its contents takes its mode when the table is first shown, after a load made while hidden,
// and keeps following the rows from then on.
TEST(KvBasicTab, TheContentsSizedColumnFollowsTheRowsOnceShown)
{
    BasicFixture f({ WidgetType::ZEDO_BUTTON, WidgetType::LINEAR_SLIDER });
    plexa::common::KvTableView *table = f.tab.widgetTable();
    QHeaderView *header = table->horizontalHeader();
    // QTableView redeclares sizeHintForColumn as protected, while it is public in
    // QAbstractItemView. The call through the base pointer is virtual and still gives the table's
    // own hint.
    const QAbstractItemView *asView = table;
    const int column = KvWidgetListModel::ColumnCount - 1;
    f.tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.tab));
    // Lets events still queued after the window is exposed run before the header is read.
    QTest::qWait(0);
    EXPECT_EQ(header->sectionResizeMode(column), QHeaderView::ResizeToContents);
    EXPECT_GE(table->columnWidth(column), asView->sizeHintForColumn(column));
    // Keeps the width comparison above from passing merely because the hint is zero or negative.
    EXPECT_GT(asView->sizeHintForColumn(column), 0);
}
