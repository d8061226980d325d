/*
 * These tests drive the page that pairs a form with a parameter grid, and the tab widget whose
 * context menu switches between the two. The first two work on a single page: object names and
 * view switching, then the grid built on demand over a property set. The last goes through the
 * menu: a tab position is prepared, which picks the page and shows the fitting action, and
 * triggering that action switches the page. Message boxes are answered from a scripted list, so
 * the confirmation runs without a user.
 */
#include "plexa/ui/KvTabWidget.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvProperty.h"
#include "plexa/ui/KvAdvancedTab.h"
#include "plexa/ui/KvExprViewWidget.h"
#include "plexa/ui/KvGeneralTab.h"
#include "plexa/ui/KvPropertyGrid.h"
#include "plexa/ui/KvPropertyModel.h"
#include "plexa/ui/KvPropertyTreeView.h"
#include "plexa/ui/KvZedoTab.h"
#include "tests/plexa/ui/KvUiTestSupport.h"
#include "tests/shell/KvMainWindowTestSupport.h"

#include <QAction>
#include <QSignalSpy>
#include <QTabBar>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::test;
using plexa::common::KvExprViewWidget;
using plexa::common::KvTabWidget;

TEST(KvExprViewWidget, NamesItsPagesAfterTheForm)
{
    auto configuration = makeConfiguration();
    // The form is created without a parent; the view takes it over, as the parent check below
    // shows, so Qt deletes it with the view. The configuration is declared first and therefore
    // outlives both.
    auto *form = new plexa::tool::KvZedoTab(configuration.get());
    KvExprViewWidget view(nullptr, form, configuration->zedoProperties());
    EXPECT_EQ(view.objectName(), QStringLiteral("KvZedoTab-ExprViewWidget"));
    EXPECT_EQ(view.grid()->objectName(), QStringLiteral("KvZedoTab-ExprView"));
    EXPECT_EQ(view.currentView(), 0);
    EXPECT_EQ(form->parentWidget(), &view);
    view.setCurrentView(1);
    EXPECT_EQ(view.currentView(), 1);
    // isHidden() reports an explicit hide, not whether the widget is on screen, so these checks
    // work although the view is never shown.
    EXPECT_TRUE(form->isHidden());
    EXPECT_FALSE(view.grid()->isHidden());
    view.setCurrentView(0);
    EXPECT_FALSE(form->isHidden());
}

// The parameter grid is built on first use, over the set as it is then, and follows later stored values.
TEST(KvExprViewWidget, BuildsItsGridOnFirstUseOverTheSetAsItIsThen)
{
    auto configuration = makeConfiguration();
    auto *form = new plexa::tool::KvGeneralTab(configuration.get());
    KvExprViewWidget view(nullptr, form, configuration->generalProperties());
    // Asking through findChild() leaves the grid unbuilt, whereas grid() would create it and spoil
    // the check.
    EXPECT_EQ(view.findChild<plexa::common::KvPropertyGrid *>(), nullptr);

    plexa::common::KvProperty *multiFrequency
        = configuration->generalProperties()->findProperty(QStringLiteral("MULTI_FREQ_SCAN_EN"));
    ASSERT_TRUE(multiFrequency);
    // The value is flipped while no grid exists, so the grid can only show it by reading the set
    // when it is built.
    multiFrequency->setVariantValue(!multiFrequency->value().toBool());

    plexa::common::KvPropertyGrid *grid = view.grid();
    EXPECT_EQ(view.grid(), grid);
    EXPECT_EQ(view.findChildren<plexa::common::KvPropertyGrid *>().size(), 1);
    // The model has two levels, groups with property rows beneath them. The search keeps the index
    // in column 1, where the value is read below, and both loops stop once it is valid.
    QModelIndex shown;
    const QAbstractItemModel *model = grid->model();
    for (int group = 0; group < model->rowCount() && !shown.isValid(); ++group) {
        const QModelIndex parent = model->index(group, 0);
        for (int row = 0; row < model->rowCount(parent) && !shown.isValid(); ++row) {
            if (grid->model()->propertyAt(model->index(row, 1, parent)) == multiFrequency)
                shown = model->index(row, 1, parent);
        }
    }
    ASSERT_TRUE(shown.isValid());
    EXPECT_EQ(shown.data(Qt::EditRole), multiFrequency->value());
    EXPECT_TRUE(grid->view()->isExpanded(shown.parent()));

    // The spy starts after the grid is built, so it counts only the refresh caused by storing the
    // values. The number of signals is left open.
    QSignalSpy refreshed(model, &QAbstractItemModel::dataChanged);
    configuration->generalProperties()->storeProjectValues();
    EXPECT_GE(refreshed.count(), 1);
}

// One test, because the confirmation is remembered for the rest of the run.
TEST(KvTabWidget, ParameterViewIsConfirmedOnceAndOfferedOnlyWhereItExists)
{
    auto configuration = makeConfiguration();
    plexa::tool::KvAdvancedTab advanced(configuration.get());
    advanced.resize(800, 600);
    KvTabWidget *tabs = advanced.tabWidget();
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 4);
    const QStringList titles { "General", "Zedo Settings", "Mibo Settings", "Widget Details" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tabs->tabText(i), titles[i]);

    const auto tabCentre = [tabs](int i) { return tabs->tabBar()->tabRect(i).center(); };
    // The details tab has no parameter page and the second point is not on a tab, so neither
    // offers a menu nor leaves a context view.
    EXPECT_FALSE(tabs->prepareContextMenu(tabCentre(3)));
    EXPECT_FALSE(tabs->prepareContextMenu(QPoint(400, 400)));
    EXPECT_EQ(tabs->contextView(), nullptr);

    ASSERT_TRUE(tabs->prepareContextMenu(tabCentre(1)));
    EXPECT_TRUE(tabs->parameterViewAction()->isVisible());
    EXPECT_FALSE(tabs->customViewAction()->isVisible());
    auto *zedo = qobject_cast<KvExprViewWidget *>(tabs->widget(1));
    ASSERT_EQ(tabs->contextView(), zedo);

    KvRecordingMessages messages;
    // Cancel must leave the form showing and must not count as the confirmation, so the next
    // trigger has to ask again.
    messages.answers = { QMessageBox::Cancel };
    tabs->parameterViewAction()->trigger();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(messages.messages[0].text.startsWith(QStringLiteral("Modification of Plexa parameters")));
    EXPECT_EQ(messages.messages[0].buttons, QMessageBox::Yes | QMessageBox::Cancel);
    EXPECT_EQ(zedo->currentView(), 0);

    messages.answers = { QMessageBox::Yes };
    tabs->parameterViewAction()->trigger();
    EXPECT_EQ(zedo->currentView(), 1);
    EXPECT_EQ(tabs->currentWidget(), zedo);
    EXPECT_TRUE(KvTabWidget::isParameterViewConfirmed());

    ASSERT_TRUE(tabs->prepareContextMenu(tabCentre(1)));
    EXPECT_FALSE(tabs->parameterViewAction()->isVisible());
    EXPECT_TRUE(tabs->customViewAction()->isVisible());
    tabs->customViewAction()->trigger();
    EXPECT_EQ(zedo->currentView(), 0);

    // Another tab widget switches without asking again.
    plexa::tool::KvAdvancedTab other(configuration.get());
    other.resize(800, 600);
    ASSERT_TRUE(other.tabWidget()->prepareContextMenu(other.tabWidget()->tabBar()->tabRect(0).center()));
    other.tabWidget()->parameterViewAction()->trigger();
    EXPECT_EQ(qobject_cast<KvExprViewWidget *>(other.tabWidget()->widget(0))->currentView(), 1);
    // The two messages are the cancelled and the accepted one; a third would mean that the second
    // tab widget had asked.
    EXPECT_EQ(messages.messages.size(), 2u);
}
