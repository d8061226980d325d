/*
 * Stacks a notice and a pin table on one page and swaps to the table when the configuration
 * reports a loaded design; nothing here swaps back. The table works directly on the
 * configuration's pin model, and a data change in that model marks the configuration as modified.
 */
#include "plexa/ui/KvPinTab.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvPinModel.h"
#include "plexa/ui/KvDeferredLayout.h"
#include "plexa/ui/KvEnumDelegate.h"

#include <QHeaderView>
#include <QLabel>
#include <QStackedLayout>
#include <QTableView>

namespace orvia::plexa::tool {

KvPinTab::KvPinTab(KvConfiguration *configuration, QWidget *parent)
    : KvTabBase(configuration, parent)
    , m_layout(nullptr)
    , m_table(new QTableView(this))
{
    auto *notice
        = new QLabel(tr("Please run the Plexa configurator from the Boardwright\nin order to be able to assign "
                        "the sensors and capacitors to physical pins."));
    notice->setAlignment(Qt::AlignCenter);
    notice->setFrameShape(QFrame::StyledPanel);

    // The table has no headers; hidden before the model comes, they measure none of its header texts.
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setModel(configuration->pinModel());
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setItemDelegateForColumn(1, new common::KvEnumDelegate(this));
    // With CurrentChanged the editor opens as soon as a cell becomes current, so one click is
    // enough; SelectedClicked opens it again on a cell that is already selected.
    m_table->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    common::setSectionResizeModeWhenShown(m_table, m_table->horizontalHeader(), 1, QHeaderView::ResizeToContents);
    // The minimum belongs to the whole header, so it holds for the stretched column as well as for
    // column 1.
    m_table->horizontalHeader()->setMinimumSectionSize(300);

    m_layout = new QStackedLayout(this);
    // The order of insertion fixes the page numbers that currentPage() returns and
    // onDesignLoaded() selects.
    m_layout->addWidget(notice);
    m_layout->addWidget(m_table);
    m_layout->setCurrentIndex(0);

    connect(configuration, &KvConfiguration::designLoaded, this, &KvPinTab::onDesignLoaded);
    connect(configuration->pinModel(), &QAbstractItemModel::dataChanged, this, &KvPinTab::onPinDataChanged);
}

int KvPinTab::currentPage() const
{
    return m_layout->currentIndex();
}

void KvPinTab::onDesignLoaded()
{
    m_layout->setCurrentIndex(1);
}

// Whatever makes the model emit dataChanged counts as a modification, not only an edit in this
// table.
void KvPinTab::onPinDataChanged()
{
    configuration->setModified(true);
}

} // namespace orvia::plexa::tool

#include "moc_KvPinTab.cpp"
