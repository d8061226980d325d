/*
 * A configuration announces designLoaded, the page under test turns from page 0 to page 1, and the
 * table there shows the configuration's own pin model. An edit through that model marks the
 * configuration as modified, while a reset to the default locations does not. The layout case
 * needs a window that is really exposed, because the column modes are read after the table has
 * been shown.
 */
#include "plexa/ui/KvPinTab.h"

#include "plexa/model/KvPinModel.h"
#include "tests/plexa/ui/KvUiTestSupport.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::test;

TEST(KvPinTab, ShowsTheTableOnceADesignIsLoadedAndMarksPinChanges)
{
    auto configuration = makeConfiguration({ WidgetType::ZEDO_BUTTON });
    plexa::tool::KvPinTab tab(configuration.get());
    EXPECT_EQ(tab.currentPage(), 0);
    plexa::KvPinModel *pins = configuration->pinModel();
    EXPECT_EQ(tab.tableView()->model(), pins);

    // A reset of the pin model is no edit.
    configuration->setModified(false);
    pins->setDefaultLocations();
    EXPECT_FALSE(configuration->isModified());

    emit configuration->designLoaded();
    EXPECT_EQ(tab.currentPage(), 1);
    // Column 1 of the last row offers its choices under Qt::UserRole; setData takes the value
    // inside a choice, not the item.
    const QModelIndex pin = pins->index(pins->rowCount() - 1, 1);
    const QVariantList choices = pin.data(Qt::UserRole).toList();
    ASSERT_GT(choices.size(), 1);
    ASSERT_TRUE(pins->setData(pin, choices.at(1).value<plexa::common::KvEnumItem>().value, Qt::EditRole));
    EXPECT_TRUE(configuration->isModified());
}

// The location column sized to its contents takes its mode when the table is first shown after a design was loaded
// while hidden.
TEST(KvPinTab, TheLocationColumnFollowsItsContentsOnceShown)
{
    auto configuration = makeConfiguration({ WidgetType::ZEDO_BUTTON });
    plexa::tool::KvPinTab tab(configuration.get());
    tab.resize(600, 400);
    emit configuration->designLoaded();
    QTableView *table = tab.tableView();
    // QTableView makes sizeHintForColumn protected, but it is public in QAbstractItemView, hence
    // the base pointer.
    const QAbstractItemView *asView = table;
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    QTest::qWait(0);
    EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(1), QHeaderView::ResizeToContents);
    EXPECT_GE(table->columnWidth(1), asView->sizeHintForColumn(1));
}
