#include "plexa/ui/KvPinTab.h"

#include "plexa/model/KvPinModel.h"
#include "tests/plexa/ui/KvUiTestSupport.h"

#include <QTableView>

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
    const QModelIndex pin = pins->index(pins->rowCount() - 1, 1);
    const QVariantList choices = pin.data(Qt::UserRole).toList();
    ASSERT_GT(choices.size(), 1);
    ASSERT_TRUE(pins->setData(pin, choices.at(1).value<plexa::common::KvEnumItem>().value, Qt::EditRole));
    EXPECT_TRUE(configuration->isModified());
}
