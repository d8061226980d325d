/*
 * Stacks a hint and an editable property tree and picks the page by whether a property set is
 * given. The set goes to the model, which supplies the rows; edits in the value column pass
 * through its delegate, and the model's dataChanged is passed on as propertyValueChanged().
 */
#include "plexa/ui/KvPropertyGrid.h"

#include "plexa/ui/KvBaseDelegate.h"
#include "plexa/ui/KvPropertyDelegate.h"
#include "plexa/ui/KvPropertyModel.h"
#include "plexa/ui/KvPropertyTreeView.h"
#include "plexa/ui/KvTreeExpansion.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace orvia::plexa::common {

KvPropertyGrid::KvPropertyGrid(QWidget *parent)
    : QWidget(parent)
    , m_view(new KvPropertyTreeView(this))
    , m_model(nullptr)
    , m_pages(nullptr)
{
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSortingEnabled(false);
    m_view->setItemDelegateForColumn(0, new KvBaseDelegate(this));
    m_view->setItemDelegateForColumn(1, new KvPropertyDelegate(this));
    // The value editor opens as soon as its cell becomes current, without a double click.
    m_view->setEditTriggers(QAbstractItemView::CurrentChanged);

    // The model keeps this address. It points at the widget's own palette, so colours are read
    // from the current palette and the grid has to outlive the model's use of it.
    m_model = new KvPropertyModel(&palette(), this);
    m_view->setModel(m_model);

    // Has no parent yet; adding it to the stacked layout below gives it one.
    auto *treePage = new QWidget;
    auto *treeLayout = new QVBoxLayout(treePage);
    treeLayout->setSpacing(0);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(m_view);

    auto *hint = new QLabel(QCoreApplication::translate("orvia::plexa::common::KvPropertyGrid",
                                                        "Select a widget or electrode from the tree."));
    hint->setAlignment(Qt::AlignCenter);
    hint->setFrameShape(QFrame::StyledPanel);

    m_pages = new QStackedLayout(this);
    m_pages->addWidget(hint);
    m_pages->addWidget(treePage);
    m_pages->setCurrentIndex(0);

    connect(m_model, &QAbstractItemModel::dataChanged, this, &KvPropertyGrid::propertyValueChanged);
}

void KvPropertyGrid::setProperties(KvProperties *set)
{
    // The rows must be in place before expandAllItems() can open them. A null set also goes to the
    // model, so no row of the previous set remains behind the hint.
    m_model->setProperties(set);
    if (!set) {
        m_pages->setCurrentIndex(0);
        return;
    }
    m_pages->setCurrentIndex(1);
    expandAllItems(m_view);
}

// The name column sized to its contents measures every row; a grid that is never shown need not, so the columns
// take their modes when the grid is first shown.
void KvPropertyGrid::showEvent(QShowEvent *event)
{
    // Done on the first show only, so resize modes set later survive hiding and showing. Both
    // sections exist by then, as the model reports two columns even when empty.
    if (!m_columnModesSet) {
        m_columnModesSet = true;
        m_view->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        m_view->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    }
    QWidget::showEvent(event);
}

int KvPropertyGrid::currentPage() const
{
    return m_pages->currentIndex();
}

void KvPropertyGrid::collapseAll()
{
    m_view->collapseAll();
}

void KvPropertyGrid::expandAll()
{
    expandAllItems(m_view);
}

// Emits propertyValueChanged() as well, since the refresh goes through dataChanged. A slot on that
// signal must not call this unconditionally, or the two would call each other endlessly.
void KvPropertyGrid::refreshProperties()
{
    m_model->refreshData();
}

} // namespace orvia::plexa::common

#include "moc_KvPropertyGrid.cpp"
