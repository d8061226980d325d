/*
 * Shows the parameters of whichever tree row is current and keeps them in step with the
 * configuration. A layout change rebuilds the tree and selects its first row; the selection signal
 * then stores that row's parameter object in m_currentProperties, and refreshProperties recomputes
 * and displays it. An edit in the grid runs the other way, through onPropertyValueChanged, and
 * ends in the same refresh. The tab only borrows m_currentProperties from the configuration's
 * widgets, so the pointer is dropped as soon as a load begins.
 */
#include "plexa/ui/KvWidgetTab.h"

#include "plexa/model/KvBaseProperties.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvProperty.h"
#include "plexa/model/KvZedoProperties.h"
#include "plexa/ui/KvPropertyGrid.h"
#include "plexa/ui/KvTreeExpansion.h"
#include "plexa/ui/KvWidgetTreeModel.h"

#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace orvia::plexa::tool {

KvWidgetTab::KvWidgetTab(KvConfiguration *configuration, QWidget *parent)
    : KvTabBase(configuration, parent)
{
    setObjectName(QStringLiteral("KvWidgetTab"));
    m_treeModel = new KvWidgetTreeModel(configuration, this);
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(this);
    layout->addWidget(splitter);
    m_treeView = new QTreeView(splitter);
    m_treeView->setModel(m_treeModel);
    m_treeView->setHeaderHidden(true);
    m_propertyGrid = new common::KvPropertyGrid(splitter);
    splitter->addWidget(m_treeView);
    splitter->addWidget(m_propertyGrid);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);

    connect(configuration, &KvConfiguration::widgetLayoutChanged, this, &KvWidgetTab::onWidgetLayoutChanged);
    connect(property(configuration->generalProperties(), "MULTI_FREQ_SCAN_EN"), &common::KvProperty::valueChanged, this,
            &KvWidgetTab::onWidgetLayoutChanged);
    for (const char *id : { "ZEDO_AUTOTUNE", "ZEDO_MOD_CLK_DIVIDER", "ZEDO_IDAC_AUTOCAL_EN" })
        connect(property(configuration->zedoProperties(), id), &common::KvProperty::valueChanged, this,
                &KvWidgetTab::refreshProperties);
    for (const char *id : { "MIBO_MOD_CLK_DIVIDER", "MIBO_IDAC_AUTOCAL_EN" })
        connect(property(configuration->miboProperties(), id), &common::KvProperty::valueChanged, this,
                &KvWidgetTab::refreshProperties);
    // setModel creates the view's selection model, so this line has to come after it. Giving the
    // view another model later would replace the selection model and leave this connection on the
    // old one.
    connect(m_treeView->selectionModel(), &QItemSelectionModel::currentChanged, this, &KvWidgetTab::updatePropertyGrid);
    connect(configuration, &KvConfiguration::designLoaded, this, &KvWidgetTab::refreshProperties);
    connect(configuration, &KvConfiguration::configLoading, this, &KvWidgetTab::clearProperties);
    connect(m_propertyGrid, &common::KvPropertyGrid::propertyValueChanged, this, &KvWidgetTab::onPropertyValueChanged);
}

void KvWidgetTab::clearProperties()
{
    // With the pointer null, refreshProperties returns early until a row is selected again.
    m_currentProperties = nullptr;
    m_propertyGrid->setProperties(nullptr);
}

void KvWidgetTab::onWidgetLayoutChanged()
{
    m_treeModel->rebuild();
    common::expandAllItems(m_treeView);
    // Making the first row current fills the grid by way of currentChanged. An empty tree has no
    // row to select, so the grid is emptied directly.
    const QModelIndex first = m_treeModel->index(0, 0);
    if (first.isValid())
        m_treeView->setCurrentIndex(first);
    else
        clearProperties();
}

void KvWidgetTab::updatePropertyGrid(const QModelIndex &current, const QModelIndex &)
{
    m_currentProperties = m_treeModel->propertiesForIndex(current);
    refreshProperties();
}

void KvWidgetTab::refreshProperties()
{
    // Property changes that arrive during a load are ignored here, before any parameters are
    // recomputed.
    if (!m_currentProperties || configuration->isLoading())
        return;
    m_currentProperties->updateProperties(*configuration, false);
    m_propertyGrid->setProperties(m_currentProperties);
}

void KvWidgetTab::onPropertyValueChanged()
{
    // The refresh comes last, so the parameters are recomputed after the pin assignments have been
    // updated.
    configuration->setModified(true);
    configuration->updatePinAssignments();
    refreshProperties();
}

} // namespace orvia::plexa::tool

#include "moc_KvWidgetTab.cpp"
