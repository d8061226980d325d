/*
 * Shows the widgets in a table and lets the user add, move and delete them, pick the Zedo tuning
 * mode and see how many electrodes and pins are needed. Table row 0 is a title and the last row is
 * for adding, so widget i stands in row i + 1; much of the row arithmetic rests on this. Edits go
 * to the list model, whose widgetLayoutChanged signal leads back to onWidgetLayoutChanged, which
 * renews the cell spans, the buttons, the configuration and the counts. Selection changes pass
 * through onWidgetSelectionChanged, which decides the buttons that can be pressed.
 */
#include "plexa/ui/KvBasicTab.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvPinModel.h"
#include "plexa/model/KvWidget.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"
#include "plexa/ui/KvDeferredLayout.h"
#include "plexa/ui/KvEnumDelegate.h"
#include "plexa/ui/KvRangeDelegate.h"
#include "plexa/ui/KvTableView.h"
#include "plexa/ui/KvWidgetListModel.h"
#include "plexa/ui/KvWidgetTypeDelegate.h"
#include "resources/KvResources.h"
#include "shell/KvComboBox.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvia::plexa::tool {

namespace {

// Looks texts up under the plain context "KvBasicTab"; the tr of a class inside namespaces would
// use its full qualified name and miss translations stored under the short one.
QString basicTabText(const char *text)
{
    return QCoreApplication::translate("KvBasicTab", text);
}

// The button comes back without text, which retranslateUi supplies. The size is only a minimum, so
// a long translation can still widen it.
QPushButton *toolButton(QWidget *parent, const char *name, const char *icon)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(QSize(85, 24));
    button->setIcon(config_toolkit::lazyFileIcon(QString::fromLatin1(icon)));
    button->setStyleSheet(QStringLiteral("text-align:left;"));
    return button;
}

// Makes a new item at each call, because a layout takes ownership of what it is given and one item
// cannot sit in two places.
QSpacerItem *horizontalSpacer()
{
    return new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

KvBasicTab::KvBasicTab(KvConfiguration *configuration, QWidget *parent)
    : KvTabBase(configuration, parent)
{
    // Must come first, as the rest of the constructor uses the widgets created here.
    setupUi();
    m_model = new KvWidgetListModel(configuration, &palette(), this);
    // The table has no headers; hidden before the model comes, they measure none of its header texts.
    tableWidgets->horizontalHeader()->hide();
    tableWidgets->verticalHeader()->hide();
    // Setting a model gives the view a new selection model, so the connections to selectionModel()
    // below have to follow this line. The header has its columns only from here on, which
    // setupTable needs for their resize modes.
    tableWidgets->setModel(m_model);
    setupTable();
    bindComboBox(configuration->zedoProperties()->autotune(), comboBoxZedoTuningMode);

    connect(buttonMoveWidgetUp, &QPushButton::clicked, this, &KvBasicTab::onWidgetMoveUpClicked);
    connect(buttonMoveWidgetDown, &QPushButton::clicked, this, &KvBasicTab::onWidgetMoveDownClicked);
    connect(buttonDeleteWidget, &QPushButton::clicked, this, &KvBasicTab::onWidgetDeleteClicked);
    connect(tableWidgets->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KvBasicTab::onWidgetSelectionChanged);
    // The current row can change without the selection changing, so both signals lead to the same
    // slot.
    connect(tableWidgets->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &KvBasicTab::onWidgetSelectionChanged);
    connect(configuration, &KvConfiguration::configLoaded, m_model, &KvWidgetListModel::resetWidgets);
    connect(m_model, &KvWidgetListModel::widgetAdded, this, &KvBasicTab::onWidgetAdded);
    connect(m_model, &KvWidgetListModel::widgetLayoutChanged, this, &KvBasicTab::onWidgetLayoutChanged);
    // Sets the spans for the widgets already present; later changes arrive through
    // onWidgetLayoutChanged.
    updateSpans();
}

void KvBasicTab::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KvBasicTab"));
    resize(600, 480);
    verticalLayout = named(new QVBoxLayout(this), "verticalLayout");
    // Created without a parent; addLayout below places it inside the vertical layout.
    horizontalLayout = named(new QHBoxLayout(), "horizontalLayout");
    buttonMoveWidgetUp = toolButton(this, "buttonMoveWidgetUp", ":/images/MoveUp.png");
    horizontalLayout->addWidget(buttonMoveWidgetUp);
    buttonMoveWidgetDown = toolButton(this, "buttonMoveWidgetDown", ":/images/MoveDown.png");
    horizontalLayout->addWidget(buttonMoveWidgetDown);
    buttonDeleteWidget = toolButton(this, "buttonDeleteWidget", ":/images/Delete.png");
    horizontalLayout->addWidget(buttonDeleteWidget);
    horizontalLayout->addItem(horizontalSpacer());
    labelZedoTuningMode = named(new QLabel(this), "labelZedoTuningMode");
    horizontalLayout->addWidget(labelZedoTuningMode);
    comboBoxZedoTuningMode = named(new config_toolkit::KvComboBox(this), "comboBoxZedoTuningMode");
    horizontalLayout->addWidget(comboBoxZedoTuningMode);
    verticalLayout->addLayout(horizontalLayout);

    tableWidgets = named(new common::KvTableView(this), "tableWidgets");
    tableWidgets->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    verticalLayout->addWidget(tableWidgets);

    m_grpSensorResources = named(new QGroupBox(this), "m_grpSensorResources");
    horizontalLayout_2 = named(new QHBoxLayout(m_grpSensorResources), "horizontalLayout_2");
    // The right margin is kept from the style, while the other three are fixed.
    const QMargins margins = horizontalLayout_2->contentsMargins();
    horizontalLayout_2->setContentsMargins(9, 2, margins.right(), 9);
    labelZedoElectrodes = named(new QLabel(m_grpSensorResources), "labelZedoElectrodes");
    labelZedoElectrodes->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    horizontalLayout_2->addWidget(labelZedoElectrodes);
    labelZedoElectrodesValue = named(new QLabel(m_grpSensorResources), "labelZedoElectrodesValue");
    horizontalLayout_2->addWidget(labelZedoElectrodesValue);
    horizontalLayout_2->addItem(horizontalSpacer());
    labelMiboElectrodes = named(new QLabel(m_grpSensorResources), "labelMiboElectrodes");
    horizontalLayout_2->addWidget(labelMiboElectrodes);
    labelMiboElectrodesValue = named(new QLabel(m_grpSensorResources), "labelMiboElectrodesValue");
    horizontalLayout_2->addWidget(labelMiboElectrodesValue);
    horizontalLayout_2->addItem(horizontalSpacer());
    labelPinsRequired = named(new QLabel(m_grpSensorResources), "labelPinsRequired");
    horizontalLayout_2->addWidget(labelPinsRequired);
    labelPinsRequiredValue = named(new QLabel(m_grpSensorResources), "labelPinsRequiredValue");
    horizontalLayout_2->addWidget(labelPinsRequiredValue);
    verticalLayout->addWidget(m_grpSensorResources);

    // Runs after all the widgets exist, since it uses their pointers without checking them.
    retranslateUi();
    QMetaObject::connectSlotsByName(this);
}

void KvBasicTab::retranslateUi()
{
    buttonMoveWidgetUp->setText(basicTabText("Move up"));
    buttonMoveWidgetDown->setText(basicTabText("Move down"));
    buttonDeleteWidget->setText(basicTabText("Delete"));
    labelZedoTuningMode->setText(basicTabText("Zedo tuning mode:"));
    m_grpSensorResources->setTitle(basicTabText("Sensor resources"));
    labelZedoElectrodes->setText(basicTabText("Zedo electrodes:"));
    // The three value labels are set to "0" here as well, so calling this method again later wipes
    // the counts until updateSensorResources runs.
    labelZedoElectrodesValue->setText(basicTabText("0"));
    labelMiboElectrodes->setText(basicTabText("Mibo electrodes:"));
    labelMiboElectrodesValue->setText(basicTabText("0"));
    labelPinsRequired->setText(basicTabText("Pins required:"));
    labelPinsRequiredValue->setText(basicTabText("0"));
}

void KvBasicTab::setupTable()
{
    // A view does not take ownership of its delegates, so the tab is made their parent.
    tableWidgets->setItemDelegateForColumn(KvWidgetListModel::TypeColumn, new KvWidgetTypeDelegate(this));
    tableWidgets->setItemDelegateForColumn(KvWidgetListModel::SensingModeColumn, new common::KvEnumDelegate(this));
    for (const int column : { KvWidgetListModel::ElementCountColumn, KvWidgetListModel::RowCountColumn })
        tableWidgets->setItemDelegateForColumn(column,
                                               new common::KvRangeDelegate(KvWidget::maximumElementCount, this));
    // The move and delete loops rely on single selection of whole rows: they see at most one row,
    // so they need not allow for row numbers that shift after the first change.
    tableWidgets->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidgets->setSelectionMode(QAbstractItemView::SingleSelection);

    QHeaderView *header = tableWidgets->horizontalHeader();
    // The width counts only for Fixed columns and is 0 for the rest. Column 1 stretches over
    // whatever space remains.
    const struct
    {
        int column;
        QHeaderView::ResizeMode mode;
        int width;
    } sections[] = {
        { 0, QHeaderView::Fixed, 45 }, { 1, QHeaderView::Stretch, 0 },          { 2, QHeaderView::Fixed, 120 },
        { 3, QHeaderView::Fixed, 60 }, { 4, QHeaderView::Fixed, 80 },           { 5, QHeaderView::Fixed, 60 },
        { 6, QHeaderView::Fixed, 80 }, { 7, QHeaderView::ResizeToContents, 0 },
    };
    for (const auto &section : sections) {
        // Fitting to contents goes through a helper that also takes the view, while the other
        // modes are set at once.
        if (section.mode == QHeaderView::ResizeToContents)
            common::setSectionResizeModeWhenShown(tableWidgets, header, section.column, section.mode);
        else
            header->setSectionResizeMode(section.column, section.mode);
        if (section.mode == QHeaderView::Fixed)
            header->resizeSection(section.column, section.width);
    }
}

QList<int> KvBasicTab::selectedRows() const
{
    QList<int> rows;
    // Asking for column 0 gives one index for each fully selected row. Only the numbers are kept,
    // since plain indexes become invalid when rows move.
    for (const QModelIndex &index : tableWidgets->selectionModel()->selectedRows(0))
        rows.append(index.row());
    return rows;
}

void KvBasicTab::onWidgetAdded()
{
    // The count is also the row of the last widget: with 3 widgets this selects row 3, and row 4
    // is the add row.
    tableWidgets->selectRow(configuration->widgetSet()->count());
}

// The target row is not checked here; the buttons are enabled only when onWidgetSelectionChanged
// found a neighbouring widget on that side.
void KvBasicTab::moveSelectedWidgets(int offset)
{
    for (const int row : selectedRows())
        m_model->moveRow(QModelIndex(), row, QModelIndex(), row + offset);
}

void KvBasicTab::onWidgetMoveUpClicked()
{
    moveSelectedWidgets(-1);
}

void KvBasicTab::onWidgetMoveDownClicked()
{
    moveSelectedWidgets(1);
}

void KvBasicTab::onWidgetDeleteClicked()
{
    // The view moves its current row to a neighbour of a removed one; only what survives of the old selection
    // stays selected, which for the deleted widget is nothing.
    QItemSelectionModel *selection = tableWidgets->selectionModel();
    // Taken before the removal. Its ranges hold persistent indexes, so they follow rows that shift
    // and become invalid for rows that are removed.
    const QItemSelection kept = selection->selection();
    for (const int row : selectedRows())
        m_model->removeRow(row);
    selection->clearSelection();
    selection->clearCurrentIndex();
    selection->select(kept, QItemSelectionModel::Select);
}

void KvBasicTab::onWidgetSelectionChanged()
{
    const int widgetCount = configuration->widgetSet()->count();
    const QList<int> rows = selectedRows();
    bool up = false;
    bool down = false;
    bool remove = !rows.isEmpty();
    for (const int row : rows) {
        // With 3 widgets, row 1 can only move down, row 2 both ways and row 3 only up; rows 0 and
        // 4 are not widgets.
        if (row >= 1 && row <= widgetCount) {
            up = up || row >= 2;
            down = down || row < widgetCount;
        } else {
            // The title row and the add row are not widgets; they cannot stay selected.
            tableWidgets->clearSelection();
            // Clearing calls this slot again with nothing selected. The outer call then finishes
            // on its own copy of the rows and also leaves all three buttons disabled.
            tableWidgets->selectionModel()->clearCurrentIndex();
            tableWidgets->clearFocus();
            remove = false;
        }
    }
    buttonMoveWidgetUp->setEnabled(up);
    buttonMoveWidgetDown->setEnabled(down);
    buttonDeleteWidget->setEnabled(remove);
}

void KvBasicTab::onWidgetLayoutChanged()
{
    updateSpans();
    onWidgetSelectionChanged();
    // The configuration is told before the counts are read, so they include what it changes in
    // response.
    configuration->onWidgetLayoutChanged();
    updateSensorResources();
}

void KvBasicTab::updateSpans()
{
    // Spans belong to row positions, not to widgets, so old ones would stay behind after a move or
    // removal.
    tableWidgets->clearSpans();
    const int rows = m_model->rowCount();
    const KvWidgetSet *widgets = configuration->widgetSet();
    for (int row = 0; row < rows; ++row) {
        // With 2 widgets there are rows 0 to 3: rows 0 and 3 each get one wide cell over four
        // columns, and rows 1 and 2 stand for widgets 0 and 1. A widget without rows joins three
        // columns instead.
        if (row == 0 || row == rows - 1)
            tableWidgets->setSpan(row, KvWidgetListModel::ElementCountColumn, 1, 4);
        else if (!widgets->at(row - 1)->hasRows())
            tableWidgets->setSpan(row, KvWidgetListModel::ElementLabelColumn, 1, 3);
    }
}

void KvBasicTab::updateSensorResources()
{
    int zedo = 0;
    int mibo = 0;
    // A widget that is not Zedo is counted as Mibo. The pin figure below comes from the pin
    // model's rows, not from adding these two sums.
    for (const KvWidget *widget : configuration->widgetSet()->items())
        (widget->isZedo() ? zedo : mibo) += widget->electrodes().count();
    labelZedoElectrodesValue->setText(QString::number(zedo));
    labelMiboElectrodesValue->setText(QString::number(mibo));
    labelPinsRequiredValue->setText(QString::number(configuration->pinModel()->rowCount()));
}

} // namespace orvia::plexa::tool

#include "moc_KvBasicTab.cpp"
