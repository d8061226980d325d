/*
 * Property sets are put into the grid and read back through its model, its tree view and the value
 * column's delegate. Edits run the other way, from the model, an editor or a restore menu into the
 * property, and the grid announces a changed value afterwards. Properties carry a current, a
 * project and a default value, and the differences between these decide fonts, tooltips and menu
 * entries. Model indexes are fetched anew after each setProperties, since the rows are built
 * again. Cases about geometry or clicks first show the grid and wait until it is exposed.
 */
#include "plexa/ui/KvPropertyGrid.h"

#include "plexa/model/KvBaseProperties.h"
#include "plexa/model/KvElectrode.h"
#include "plexa/model/KvPropertyBool.h"
#include "plexa/model/KvPropertyGroup.h"
#include "plexa/model/KvPropertyInt.h"
#include "plexa/model/KvPropertyStringList.h"
#include "plexa/ui/KvPropertyModel.h"
#include "plexa/ui/KvPropertyTreeView.h"
#include "tests/plexa/ui/KvUiTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::test;
using plexa::common::KvPropertyGroup;
using plexa::common::KvPropertyModel;

namespace {

// A small parameter set of our own: one group with an integer, a read-only boolean and a hidden integer, and a
// group whose only property is hidden.
class SampleProperties : public plexa::KvBaseProperties
{
public:
    SampleProperties()
        : plexa::KvBaseProperties("SAMPLE", QStringLiteral("Sample"), nullptr)
        , number(new plexa::common::KvPropertyInt(QStringLiteral("NUMBER"), QStringLiteral("Number"), 10, this))
        , flag(new plexa::common::KvPropertyBool(QStringLiteral("FLAG"), QStringLiteral("Flag"), false, this))
        , hidden(new plexa::common::KvPropertyInt(QStringLiteral("HIDDEN"), QStringLiteral("Hidden"), 1, this))
        , lonely(new plexa::common::KvPropertyInt(QStringLiteral("LONELY"), QStringLiteral("Lonely"), 1, this))
    {
        // Group order and the order of addProperty give the row order, so NUMBER is row 0 and FLAG
        // is row 1 under the first heading. GridFixture::row and the cases below count on these
        // positions.
        auto *main = new KvPropertyGroup(this, QStringLiteral("Main"));
        main->addProperty(number);
        main->addProperty(flag);
        main->addProperty(hidden);
        auto *empty = new KvPropertyGroup(this, QStringLiteral("Empty"));
        empty->addProperty(lonely);
        flag->setEditable(false);
        // Being hidden leaves HIDDEN in its group but gives it no row. LONELY is the sole member
        // of its group, so hiding it takes the heading away as well.
        hidden->setVisible(false);
        lonely->setVisible(false);
    }
    void updateProperties(plexa::KvConfiguration &, bool) override { }

    plexa::common::KvPropertyInt *number;
    plexa::common::KvPropertyBool *flag;
    plexa::common::KvPropertyInt *hidden;
    plexa::common::KvPropertyInt *lonely;
};

// Puts the sample set into a grid for each case. The set is declared before the grid, so it is
// destroyed after it and the grid never outlives the properties it points to.
struct GridFixture
{
    GridFixture() { grid.setProperties(&set); }

    // Addresses a row below the first heading only; column 0 is the name and column 1 the value.
    // The parent index is looked up on each call, so the helper still works after the model was
    // reset.
    QModelIndex row(int r, int column) const { return model()->index(r, column, model()->index(0, 0)); }
    KvPropertyModel *model() const { return grid.model(); }
    QVariant data(int r, int column, int role) const { return model()->data(row(r, column), role); }

    SampleProperties set;
    plexa::common::KvPropertyGrid grid;
};

} // namespace

TEST(KvPropertyGrid, ShowsVisiblePropertiesUnderTheirGroups)
{
    GridFixture f;
    EXPECT_EQ(f.grid.currentPage(), 1);
    // The set has two groups, but the one with nothing visible gets no heading.
    ASSERT_EQ(f.model()->rowCount(), 1);
    EXPECT_EQ(f.model()->columnCount(), 2);
    EXPECT_EQ(f.model()->index(0, 0).data().toString(), QStringLiteral("Main"));
    EXPECT_TRUE(f.model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(f.model()->index(0, 1).data(Qt::BackgroundRole).isValid());
    // Three properties were added to this group and one of them is hidden, which leaves two rows.
    ASSERT_EQ(f.model()->rowCount(f.model()->index(0, 0)), 2);
    EXPECT_EQ(f.data(0, 0, Qt::DisplayRole).toString(), QStringLiteral("Number"));
    EXPECT_EQ(f.data(0, 1, Qt::DisplayRole).toString(), QStringLiteral("10"));
    EXPECT_EQ(f.model()->rowCount(f.row(0, 1)), 0);
    EXPECT_EQ(f.model()->parent(f.row(1, 0)), f.model()->index(0, 0));
    EXPECT_FALSE(f.model()->parent(f.model()->index(0, 0)).isValid());
    EXPECT_EQ(f.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Name"));
    EXPECT_EQ(f.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Value"));

    // Without a set the grid goes back to page 0 and the model drops its rows.
    f.grid.setProperties(nullptr);
    EXPECT_EQ(f.grid.currentPage(), 0);
    EXPECT_EQ(f.model()->rowCount(), 0);

    // A set whose groups hold nothing visible still shows the (empty) tree.
    f.set.number->setVisible(false);
    f.set.flag->setVisible(false);
    f.grid.setProperties(&f.set);
    // The page depends on whether there is a set, not on whether it has rows: here it is page 1
    // with a row count of 0.
    EXPECT_EQ(f.grid.currentPage(), 1);
    EXPECT_EQ(f.model()->rowCount(), 0);
}

TEST(KvPropertyGrid, ReadOnlyRowsAreLockedGreyAndUnchecked)
{
    GridFixture f;
    EXPECT_TRUE(f.data(1, 1, Qt::DecorationRole).isValid());
    EXPECT_TRUE(f.data(1, 0, Qt::ForegroundRole).isValid());
    EXPECT_TRUE(f.data(1, 1, Qt::ForegroundRole).isValid());
    // A read-only boolean gives no check state, so no box is drawn, although the checkable flag
    // stays on. Code that wants to know whether the value can be changed must not go by that flag
    // alone.
    EXPECT_FALSE(f.data(1, 1, Qt::CheckStateRole).isValid());
    EXPECT_TRUE(f.model()->flags(f.row(1, 1)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(f.model()->flags(f.row(1, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(f.model()->createContextMenu(f.model(), nullptr, f.set.flag), nullptr);
    // A display text takes the place of the text made from the value.
    f.set.flag->setDisplayText(QStringLiteral("fixed"));
    EXPECT_EQ(f.data(1, 1, Qt::DisplayRole).toString(), QStringLiteral("fixed"));

    // Making the property editable shows in the model at once, without another setProperties: the
    // check state appears and can be set through Qt::CheckStateRole.
    f.set.flag->setEditable(true);
    EXPECT_EQ(f.data(1, 1, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(f.model()->setData(f.row(1, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(f.set.flag->value().toBool());
    EXPECT_FALSE(f.data(0, 1, Qt::DecorationRole).isValid());
    EXPECT_TRUE(f.model()->flags(f.row(0, 1)).testFlag(Qt::ItemIsEditable));
}

TEST(KvPropertyGrid, ChangedValuesAreBoldAndExplained)
{
    GridFixture f;
    plexa::common::KvPropertyInt *number = f.set.number;
    // Invalid variants leave the font to the view and show no tooltip, which is the state of a
    // property that differs from neither its project nor its default value.
    EXPECT_FALSE(f.data(0, 1, Qt::FontRole).isValid());
    EXPECT_FALSE(f.data(0, 1, Qt::ToolTipRole).isValid());

    // Each line of the tooltip appears only if it tells something. With project 12 and value 12
    // just the default of 10 differs, so the text is "Default: 10"; with value 10 the default is
    // reached and "Project: 12" remains. At 13 both differ, and the error comes last.
    const struct
    {
        unsigned project;
        unsigned value;
        const char *error;
        const char *tooltip;
    } cases[] = {
        { 10, 12, nullptr, "Project: 10\nDefault: 10" },
        { 12, 12, nullptr, "Default: 10" },
        { 12, 10, nullptr, "Project: 12" },
        { 12, 13, "Too big", "Project: 12\nDefault: 10\nError: Too big" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tooltip);
        number->setValue(c.project);
        // storeProjectValue records the value the property has at this moment, so it must stand
        // between the two setValue calls. Called after the second one, it would make the project
        // value equal to the current one and the "Project" line would vanish.
        number->storeProjectValue();
        number->setValue(c.value);
        number->clearError();
        if (c.error)
            number->addError(QString::fromLatin1(c.error));
        EXPECT_EQ(f.data(0, 1, Qt::ToolTipRole).toString(), QString::fromLatin1(c.tooltip));
        EXPECT_TRUE(f.data(0, 1, Qt::FontRole).value<QFont>().bold());
        // The name column repeats only the error, not the project and default values, and it has
        // an icon just when there is an error.
        EXPECT_EQ(f.data(0, 0, Qt::ToolTipRole).toString(),
                  c.error ? QStringLiteral("Error: ") + QString::fromLatin1(c.error) : QString());
        EXPECT_EQ(f.data(0, 0, Qt::DecorationRole).isValid(), c.error != nullptr);
    }
    number->clearError();
    // With the error cleared, a description takes over both the tooltip and the icon of the name
    // column.
    number->setDescription(QStringLiteral("How many"));
    EXPECT_EQ(f.data(0, 0, Qt::ToolTipRole).toString(), QStringLiteral("How many"));
    EXPECT_TRUE(f.data(0, 0, Qt::DecorationRole).isValid());
}

TEST(KvPropertyGrid, RestoreMenuOffersWhatDiffers)
{
    GridFixture f;
    plexa::common::KvPropertyInt *number = f.set.number;
    // At the default value there is nothing to go back to, so no menu is made and callers have to
    // expect null.
    EXPECT_EQ(f.model()->createContextMenu(f.model(), nullptr, number), nullptr);
    // The three values are now default 10, project 20 and current 30, so both entries are offered,
    // the project value first.
    number->setValue(20);
    number->storeProjectValue();
    number->setValue(30);
    QWidget parent;
    QMenu *menu = f.model()->createContextMenu(f.model(), &parent, number);
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("To project value"));
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("To default value"));
    // The spy starts after the setup, so the single dataChanged it counts belongs to the restore
    // action.
    QSignalSpy changed(f.model(), &QAbstractItemModel::dataChanged);
    menu->actions().at(1)->trigger();
    EXPECT_EQ(number->intValue(), 10u);
    EXPECT_EQ(changed.count(), 1);
    // After going back to 10 the value still differs from the project's 20, and the tooltip names
    // just that.
    EXPECT_EQ(f.data(0, 1, Qt::ToolTipRole).toString(), QStringLiteral("Project: 20"));
    // The actions do not depend on which entries would be offered now: the menu built at value 30
    // still restores the project value from 10.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(number->intValue(), 20u);
    delete menu;
}

TEST(KvPropertyGrid, EditsGoToThePropertyAndAreAnnouncedOnce)
{
    GridFixture f;
    QSignalSpy announced(&f.grid, &plexa::common::KvPropertyGrid::propertyValueChanged);
    // Values are accepted under Qt::EditRole and refused under Qt::DisplayRole; an invalid index
    // is refused too. Neither refusal may lead to an announcement, which the final count of one
    // confirms.
    EXPECT_FALSE(f.model()->setData(f.row(0, 1), 5, Qt::DisplayRole));
    EXPECT_FALSE(f.model()->setData(QModelIndex(), 5, Qt::EditRole));
    EXPECT_TRUE(f.model()->setData(f.row(0, 1), 5000, Qt::EditRole));
    EXPECT_EQ(f.set.number->intValue(), 5000u);
    // The property has its new value as soon as setData returns, but propertyValueChanged comes
    // later, so listeners are not called from within the edit. Only after settle() has the signal
    // arrived, and then once.
    EXPECT_EQ(announced.count(), 0);
    settle();
    EXPECT_EQ(announced.count(), 1);
}

TEST(KvPropertyGrid, ListEditorsWriteTheChosenItems)
{
    auto configuration = makeConfiguration({ WidgetType::ZEDO_BUTTON, WidgetType::ZEDO_BUTTON });
    plexa::KvElectrodeProperties &electrode = configuration->widgetSet()->at(0)->electrodes().at(0)->properties();
    electrode.updateProperties(*configuration, false);
    plexa::common::KvPropertyGrid grid;
    grid.setProperties(&electrode);
    QModelIndex pins;
    // The pin row is found by comparing property pointers, because its group and position depend
    // on which of the electrode's properties are visible. The index kept is that of column 1,
    // where the editor belongs.
    for (int group = 0; group < grid.model()->rowCount(); ++group) {
        const QModelIndex heading = grid.model()->index(group, 0);
        for (int r = 0; r < grid.model()->rowCount(heading); ++r) {
            if (grid.model()->propertyAt(grid.model()->index(r, 0, heading)) == electrode.pinsProperty())
                pins = grid.model()->index(r, 1, heading);
        }
    }
    ASSERT_TRUE(pins.isValid());
    ASSERT_FALSE(electrode.pinsProperty()->items().isEmpty());

    // The delegate is called in the order a view would use: create the editor, fill it from the
    // model, write it back. That tests the editor without a shown window.
    QWidget *editor = grid.view()->itemDelegateForColumn(1)->createEditor(grid.view()->viewport(), {}, pins);
    auto *box = qobject_cast<QComboBox *>(editor);
    ASSERT_TRUE(box);
    grid.view()->itemDelegateForColumn(1)->setEditorData(editor, pins);
    auto *entries = qobject_cast<QStandardItemModel *>(box->model());
    ASSERT_TRUE(entries);
    // Filling the editor may have checked the items that are already selected, so all are cleared
    // first. The property must then hold exactly the one item checked below.
    for (int r = 0; r < entries->rowCount(); ++r)
        entries->item(r)->setCheckState(Qt::Unchecked);
    const int last = entries->rowCount() - 1;
    entries->item(last)->setCheckState(Qt::Checked);
    grid.view()->itemDelegateForColumn(1)->setModelData(editor, grid.model(), pins);
    EXPECT_EQ(electrode.pinsProperty()->selectedItems(), QStringList { entries->item(last)->text() });
    delete editor;
}

// A grid set while hidden has its groups expanded at once and lays them out, with its column modes, when shown.
TEST(KvPropertyGrid, AGridSetWhileHiddenIsExpandedAndLaidOutWhenShown)
{
    GridFixture f;
    plexa::common::KvPropertyTreeView *view = f.grid.view();
    // A function rather than a stored index, because the setProperties call below rebuilds the
    // rows and an index taken before it would be stale.
    const auto group = [&f] { return f.model()->index(0, 0); };
    EXPECT_TRUE(view->isExpanded(group()));
    f.set.number->setValue(42);
    // Setting the same set again while hidden must not leave the group collapsed.
    f.grid.setProperties(&f.set);
    EXPECT_TRUE(view->isExpanded(group()));

    f.grid.resize(400, 300);
    f.grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.grid));
    EXPECT_TRUE(view->isExpanded(group()));
    // An expanded state alone does not prove a layout; visualRect gives a valid rectangle only for
    // a row that the view has placed.
    EXPECT_TRUE(view->visualRect(f.row(1, 0)).isValid()) << "the rows under the group are laid out";
    EXPECT_EQ(view->header()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    EXPECT_EQ(view->header()->sectionResizeMode(1), QHeaderView::Stretch);
    EXPECT_GE(view->columnWidth(0), QFontMetrics(view->font()).horizontalAdvance(QStringLiteral("Number")));
    EXPECT_EQ(f.data(0, 1, Qt::EditRole).toInt(), 42);

    // Once shown, a new set is expanded and laid out at once.
    f.grid.setProperties(nullptr);
    f.grid.setProperties(&f.set);
    EXPECT_TRUE(view->isExpanded(f.model()->index(0, 0)));
    EXPECT_TRUE(view->visualRect(f.row(1, 0)).isValid());
    f.grid.hide();
}

TEST(KvPropertyGrid, RightClickOnARestorableRowOpensItsMenuInsteadOfSelecting)
{
    GridFixture f;
    f.grid.resize(400, 300);
    f.grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.grid));
    plexa::common::KvPropertyTreeView *view = f.grid.view();
    // The rectangles exist only once the view is shown and laid out. They are in viewport
    // coordinates, which is why the clicks are sent to the viewport and not to the view.
    const QPoint number = view->visualRect(f.row(0, 1)).center();
    const QPoint flag = view->visualRect(f.row(1, 1)).center();
    const QPoint heading = view->visualRect(f.model()->index(0, 1)).center();

    // Now 99 differs from both the default and the project value, so the menu has two entries.
    f.set.number->setValue(99);
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, number);
    // The menu is a child of the view and opens without blocking, so the click returns and the
    // menu can be looked up while it is open.
    auto *menu = view->findChild<QMenu *>();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("To default value"));
    EXPECT_FALSE(view->selectionModel()->isSelected(f.row(0, 1)));
    // The menu must be gone before the loop, which takes any QMenu found below the view as one
    // opened by its own click.
    delete menu;

    // A heading and a read-only row have nothing to restore: the click reaches the tree.
    for (const QPoint &point : { heading, flag }) {
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, point);
        EXPECT_EQ(view->findChild<QMenu *>(), nullptr);
    }
    // The read-only row is clicked last, so the selection left at the end is its own. This shows
    // that the click was passed on and not swallowed.
    EXPECT_TRUE(view->selectionModel()->isSelected(f.row(1, 1)));
}

TEST(KvPropertyGrid, SingleChoiceOffersAnUnlistedValueAsItsFirstEntry)
{
    GridFixture f;
    // Giving an integer a list of items makes the delegate create a combo box for it.
    f.set.number->setItems({ plexa::common::KvEnumItem(10u, QStringLiteral("K10"), QStringLiteral("10")),
                             plexa::common::KvEnumItem(20u, QStringLiteral("K20"), QStringLiteral("20")) });
    QAbstractItemDelegate *delegate = f.grid.view()->itemDelegateForColumn(1);
    // A value from the list is selected where it stands: 20 is entry 1 of 2. The value 7 is not
    // listed, so it is put in front, which makes three entries with 7 at index 0 and keeps the
    // editor from showing a value the property does not have.
    const struct
    {
        unsigned value;
        int entries;
        int current;
        QString text;
    } cases[] = {
        { 10, 2, 0, QStringLiteral("10") },
        { 20, 2, 1, QStringLiteral("20") },
        { 7, 3, 0, QStringLiteral("7") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        f.set.number->setValue(c.value);
        // Each case gets a new editor, so the extra entry of one value cannot remain for the next.
        std::unique_ptr<QWidget> editor(delegate->createEditor(f.grid.view()->viewport(), {}, f.row(0, 1)));
        auto *box = qobject_cast<QComboBox *>(editor.get());
        ASSERT_TRUE(box);
        delegate->setEditorData(box, f.row(0, 1));
        box->hidePopup();
        EXPECT_EQ(box->count(), c.entries);
        EXPECT_EQ(box->currentIndex(), c.current);
        EXPECT_EQ(box->currentText(), c.text);
    }
}
