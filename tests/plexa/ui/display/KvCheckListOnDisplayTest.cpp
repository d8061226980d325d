// The check list of an electrode's "Selected pins", clicked with real pointer input on an X display.
#include "plexa/model/KvElectrode.h"
#include "plexa/model/KvElectrodeProperties.h"
#include "plexa/model/KvPropertyStringList.h"
#include "plexa/ui/KvPropertyGrid.h"
#include "plexa/ui/KvPropertyModel.h"
#include "plexa/ui/KvPropertyTreeView.h"
#include "tests/plexa/ui/KvUiTestSupport.h"
#include "tests/plexa/ui/display/KvXTestPointer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::test;

namespace {

// Shows the property grid of the first button's electrode in a real window and finds the screen
// positions for the pointer. The second button gives the pin list another electrode to offer.
struct PinListFixture
{
    PinListFixture()
        : configuration(makeConfiguration({ WidgetType::ZEDO_BUTTON, WidgetType::ZEDO_BUTTON }))
        , electrode(configuration->widgetSet()->at(0)->electrodes().at(0)->properties())
    {
        electrode.updateProperties(*configuration, false);
        grid.setProperties(&electrode);
        grid.resize(500, 400);
        grid.move(40, 40);
        grid.show();
        grid.activateWindow();
        // A constructor cannot use the ASSERT macros, which return from the function, so the
        // outcome is stored for the test to check.
        exposed = QTest::qWaitForWindowExposed(&grid);
        processEventsFor(200);
    }

    // Looks the property up by its address in column 0 of each group and returns the cell in
    // column 1 of that row, where the editor opens. The index is invalid if the property is not
    // listed.
    QModelIndex pinsCell() const
    {
        plexa::common::KvPropertyModel *model = grid.model();
        for (int group = 0; group < model->rowCount(); ++group) {
            const QModelIndex heading = model->index(group, 0);
            for (int row = 0; row < model->rowCount(heading); ++row) {
                if (model->propertyAt(model->index(row, 0, heading)) == electrode.pinsProperty())
                    return model->index(row, 1, heading);
            }
        }
        return {};
    }

    // visualRect() is in viewport coordinates, so the mapping has to start from the viewport and
    // not from the view.
    QPoint globalCentre(const QModelIndex &index) const
    {
        return grid.view()->viewport()->mapToGlobal(grid.view()->visualRect(index).center());
    }

    // The editor is looked up afresh each time, because the view creates it on a click and removes
    // it on closing; null means that no cell is being edited.
    QComboBox *editor() const { return grid.view()->viewport()->findChild<QComboBox *>(); }
    bool listOpen() const { return editor() && editor()->view()->isVisible(); }

    // The reference below is taken from an object inside this configuration, so the configuration
    // has to be built first. The grid comes after both and is destroyed before them.
    std::unique_ptr<plexa::KvConfiguration> configuration;
    plexa::KvElectrodeProperties &electrode;
    plexa::common::KvPropertyGrid grid;
    bool exposed = false;
};

} // namespace

TEST(KvCheckListOnDisplay, OneClickOpensTheListEntriesToggleAndClosingCommits)
{
    KvXTestPointer pointer;
    ASSERT_TRUE(pointer.isAvailable()) << "the display offers no XTEST extension";
    PinListFixture f;
    ASSERT_TRUE(f.exposed);
    const QModelIndex pins = f.pinsCell();
    ASSERT_TRUE(pins.isValid());
    const QStringList before = f.electrode.pinsProperty()->selectedItems();

    pointer.clickAt(f.globalCentre(pins));
    ASSERT_TRUE(processEventsUntil([&] { return f.editor() != nullptr; })) << "the click opens the editor";
    // The pause gives the release of the button time to arrive, since a list that opens on the
    // press could be closed again by it.
    processEventsFor(300);
    EXPECT_TRUE(f.listOpen()) << "and its list stays open after the release";

    // Clicking an entry toggles its mark and leaves the list open; a second entry as well.
    QAbstractItemView *list = f.editor()->view();
    auto *entries = qobject_cast<QStandardItemModel *>(f.editor()->model());
    ASSERT_TRUE(entries);
    ASSERT_GE(entries->rowCount(), 2);
    // The last and the first entry are toggled, whatever their marks were; each must flip and
    // leave the list open for the next click.
    for (int row : { entries->rowCount() - 1, 0 }) {
        SCOPED_TRACE(row);
        const QString text = entries->item(row)->text();
        const Qt::CheckState was = entries->item(row)->checkState();
        pointer.clickAt(list->viewport()->mapToGlobal(list->visualRect(entries->index(row, 0)).center()));
        EXPECT_TRUE(processEventsUntil([&] { return entries->item(row)->checkState() != was; })) << text.toStdString();
        EXPECT_TRUE(f.listOpen());
    }
    // The marks are read while the editor still exists, as its model may go away with it. They are
    // what the property must hold after the commit.
    QStringList checked;
    for (int row = 0; row < entries->rowCount(); ++row) {
        if (entries->item(row)->checkState() == Qt::Checked)
            checked << entries->item(row)->text();
    }

    // A click outside closes the list; a click on another row closes the editor, which commits the marks.
    pointer.clickAt(f.grid.mapToGlobal(QPoint(f.grid.width() - 5, f.grid.height() - 5)));
    EXPECT_TRUE(processEventsUntil([&] { return !f.listOpen(); }));
    // Column 0 of the pins row lies outside the editor's cell, so clicking there takes the focus
    // from the editor.
    pointer.clickAt(f.globalCentre(pins.siblingAtColumn(0)));
    EXPECT_TRUE(processEventsUntil([&] { return f.editor() == nullptr; })) << "the editor closes";
    EXPECT_EQ(f.electrode.pinsProperty()->selectedItems(), checked);
    // Without a real difference from the starting selection, the comparison above could pass even
    // if nothing had been committed.
    EXPECT_NE(f.electrode.pinsProperty()->selectedItems(), before);
}
