/*
 * Fills one tab widget with four pages that all work on the same configuration; three of them are
 * also given the property set for their parameter view.
 */
#include "plexa/ui/KvAdvancedTab.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvZedoProperties.h"
#include "plexa/ui/KvGeneralTab.h"
#include "plexa/ui/KvMiboTab.h"
#include "plexa/ui/KvTabWidget.h"
#include "plexa/ui/KvWidgetTab.h"
#include "plexa/ui/KvZedoTab.h"

#include <QGridLayout>

namespace orvia::plexa::tool {

KvAdvancedTab::KvAdvancedTab(KvConfiguration *configuration, QWidget *parent)
    : KvTabBase(configuration, parent)
{
    auto *tabs = new common::KvTabWidget(this);
    // This name is the key by which tabWidget() finds the widget again, so both strings must stay
    // equal.
    tabs->setObjectName(QStringLiteral("tabWidget"));
    tabs->addTabWithParameterView(new KvGeneralTab(configuration), tr("General"), configuration->generalProperties());
    tabs->addTabWithParameterView(new KvZedoTab(configuration), tr("Zedo Settings"), configuration->zedoProperties());
    tabs->addTabWithParameterView(new KvMiboTab(configuration), tr("Mibo Settings"), configuration->miboProperties());
    tabs->addTab(new KvWidgetTab(configuration), tr("Widget Details"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(tabs);
}

common::KvTabWidget *KvAdvancedTab::tabWidget() const
{
    // Searching direct children only keeps a widget of the same name inside a page from being
    // returned.
    return findChild<common::KvTabWidget *>(QStringLiteral("tabWidget"), Qt::FindDirectChildrenOnly);
}

} // namespace orvia::plexa::tool

#include "moc_KvAdvancedTab.cpp"
