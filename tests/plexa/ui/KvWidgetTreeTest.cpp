/*
 * These tests cover the tree of widgets with their electrodes, and the tab that joins this tree to
 * a property grid. The model is checked alone first: its rows, parents and the property set behind
 * each index. The tab is then led through a load, layout changes, a selection and a cleared set.
 * Widgets are added straight to the set, so the tab learns of them only when the layout change is
 * announced.
 */
#include "plexa/model/KvElectrode.h"
#include "plexa/model/KvPinModel.h"
#include "plexa/ui/KvPropertyGrid.h"
#include "plexa/ui/KvPropertyModel.h"
#include "plexa/ui/KvWidgetTab.h"
#include "plexa/ui/KvWidgetTreeModel.h"
#include "tests/plexa/ui/KvUiTestSupport.h"

#include <QTreeView>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::test;

TEST(KvWidgetTreeModel, ListsWidgetsAndTheirElectrodes)
{
    auto empty = makeConfiguration();
    plexa::KvWidgetTreeModel emptyModel(empty.get());
    EXPECT_EQ(emptyModel.rowCount(), 0);

    auto configuration = makeConfiguration({ WidgetType::ZEDO_BUTTON, WidgetType::MIBO_BUTTON });
    plexa::KvWidgetTreeModel model(configuration.get());
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 1);
    const QModelIndex mibo = model.index(1, 0);
    EXPECT_EQ(mibo.data().toString(), QStringLiteral("Button1"));
    // A Mibo button with one sensing element has two electrodes, a receiving and a transmitting
    // one, listed in that order.
    ASSERT_EQ(model.rowCount(mibo), 2);
    EXPECT_EQ(model.index(0, 0, mibo).data().toString(), QStringLiteral("Button1_Rx0"));
    EXPECT_EQ(model.index(1, 0, mibo).data().toString(), QStringLiteral("Button1_Tx"));
    EXPECT_EQ(model.parent(model.index(1, 0, mibo)), mibo);
    EXPECT_FALSE(model.parent(mibo).isValid());
    EXPECT_FALSE(mibo.data(Qt::EditRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());

    plexa::KvWidget *widget = configuration->widgetSet()->at(1);
    // Addresses are compared, because the index has to lead to the widget's own property set and
    // not to an equal one.
    EXPECT_EQ(model.propertiesForIndex(mibo), &widget->properties());
    EXPECT_EQ(model.propertiesForIndex(model.index(1, 0, mibo)), &widget->electrodes().at(1)->properties());
    EXPECT_EQ(model.propertiesForIndex(QModelIndex()), nullptr);

    // Until the next rebuild a renamed widget's rows name nothing.
    widget->setName(QStringLiteral("Other"));
    // The electrode rows go stale along with their widget. The caller gets null for them and must
    // be ready for it until rebuild() has run.
    EXPECT_EQ(model.propertiesForIndex(mibo), nullptr);
    EXPECT_EQ(model.propertiesForIndex(model.index(0, 0, mibo)), nullptr);
    model.rebuild();
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("Other"));
}

TEST(KvWidgetTab, FollowsTheLayoutAndMarksEdits)
{
    auto configuration = makeConfiguration();
    plexa::tool::KvWidgetTab tab(configuration.get());
    announceLoad(*configuration);
    // Page 0 is what the grid shows without properties, page 1 the properties themselves.
    EXPECT_EQ(tab.propertyGrid()->currentPage(), 0);
    EXPECT_EQ(tab.currentProperties(), nullptr);

    configuration->widgetSet()->addWidget(WidgetType::LINEAR_SLIDER, QString());
    configuration->widgetSet()->addWidget(WidgetType::ZEDO_BUTTON, QString());
    configuration->onWidgetLayoutChanged();
    // With nothing selected before, the first widget is chosen once the layout is announced, and
    // the grid follows it.
    EXPECT_EQ(tab.treeView()->currentIndex(), tab.treeModel()->index(0, 0));
    EXPECT_EQ(tab.currentProperties(), &configuration->widgetSet()->at(0)->properties());
    EXPECT_EQ(tab.propertyGrid()->currentPage(), 1);
    EXPECT_TRUE(tab.treeView()->isExpanded(tab.treeModel()->index(1, 0)));

    const QModelIndex electrode = tab.treeModel()->index(0, 0, tab.treeModel()->index(1, 0));
    // Selecting an electrode of the second widget moves away from the default selection, so the
    // return to the first widget below proves that the tree was rebuilt.
    tab.treeView()->setCurrentIndex(electrode);
    EXPECT_EQ(tab.currentProperties(), &configuration->widgetSet()->at(1)->electrodes().at(0)->properties());

    // The multi-frequency switch rebuilds the tree and selects the first widget again.
    generalProperty(*configuration, "MULTI_FREQ_SCAN_EN")
        ->setVariantValue(!generalProperty(*configuration, "MULTI_FREQ_SCAN_EN")->value().toBool());
    EXPECT_EQ(tab.currentProperties(), &configuration->widgetSet()->at(0)->properties());

    // The flag is cleared so that the refresh of the grid's data is the only thing that can set it
    // again.
    configuration->setModified(false);
    plexa::common::KvPropertyModel *grid = tab.propertyGrid()->model();
    grid->refreshData();
    EXPECT_TRUE(configuration->isModified());

    // While loading, property changes leave the grid alone; the load starts by clearing it.
    emit configuration->configLoading();
    EXPECT_EQ(tab.propertyGrid()->currentPage(), 0);
    configuration->setLoading(true);
    // A direct refresh during loading must not bring the properties back, although the
    // configuration still has its widgets.
    tab.refreshProperties();
    EXPECT_EQ(tab.propertyGrid()->currentPage(), 0);
    configuration->setLoading(false);

    // Emptying the set leaves nothing to select, so the tab ends up with null properties and the
    // empty page.
    configuration->widgetSet()->clear();
    configuration->onWidgetLayoutChanged();
    EXPECT_EQ(tab.currentProperties(), nullptr);
    EXPECT_EQ(tab.propertyGrid()->currentPage(), 0);
}
