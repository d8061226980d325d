/*
 * Shows a list of notices as rows of a tree, with buttons that apply fixes and toggles that hide
 * whole levels. setNotices copies the list without side effects and rebuilds the rows, each
 * holding only its position in that copy. Sorting, filtering, double clicks and fixes all look the
 * notice up through that position, so rows and list must change together. The delegate computes
 * row heights from the description column's current width, which is passed on after a rebuild, a
 * resize and the first show. Filter actions have to exist before readSettings is called, since it
 * restores only the states of those already added.
 */
#include "shell/KvNoticeSetView.h"
#include "base/KvSettingsStore.h"

#include "shell/KvCustomSortTreeWidgetItem.h"
#include "base/KvNoticeList.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <map>

namespace orvia::config_toolkit {

namespace {

const QString &noticeViewSettingsGroup()
{
    static const QString group = QStringLiteral("KvNoticeSetView");
    return group;
}

const QString &fixButtonStyleSheet()
{
    static const QString styleSheet = QStringLiteral("text-align:left;padding:4;");
    return styleSheet;
}

// The store keyed like the main window's, opened at the view's group.
std::unique_ptr<QSettings> openViewSettings()
{
    // The group stays open on return; readSettings and saveSettings close it with endGroup.
    auto settings = openSettingsStore();
    settings->beginGroup(noticeViewSettingsGroup());
    return settings;
}

} // namespace

KvNoticeSetView::KvWordWrapDelegate::KvWordWrapDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void KvNoticeSetView::KvWordWrapDelegate::setColumnWidth(int column, int width)
{
    columnWidths[column] = width;
    // The empty index stands for no single cell: a new width can change the height of every row.
    emit sizeHintChanged(QModelIndex());
}

void KvNoticeSetView::KvWordWrapDelegate::clearColumnWidths()
{
    // No signal goes out here, so the view is not laid out again until a width is set.
    columnWidths.clear();
}

void KvNoticeSetView::KvWordWrapDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                                const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // The view goes on painting other cells with this painter, so the pen change must not outlast
    // this call.
    painter->save();
    painter->setPen(QPen(QBrush(Qt::lightGray, Qt::SolidPattern), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    if (index.column() < index.model()->columnCount(index.parent()) - 1)
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
}

QSize KvNoticeSetView::KvWordWrapDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto width = columnWidths.find(index.column());
    // Columns without a stored width, here all but the description, keep their usual size.
    if (width == columnWidths.end())
        return QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem wrapped = option;
    // The text wraps at the rectangle's width, while the largest int as height never limits it.
    // Starting at 0 keeps the bottom edge, 0 + 2147483647 - 1, within int.
    wrapped.rect = QRect(0, 0, width->second, 2147483647);
    return QStyledItemDelegate::sizeHint(wrapped, index);
}

KvNoticeSetView::KvNoticeSetView(QWidget *parent)
    : QWidget(parent)
    , notices(std::make_unique<std::vector<KvNotice>>())
    , filterBar(new QToolBar(tr("Filter"), this))
    , tree(new QTreeWidget(this))
{
    filterBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The bar stays hidden until addFilterAction adds the first action.
    filterBar->hide();
    // Creates the delegate, which updateWrapWidth uses without a check on every resize.
    setUpTree();

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(filterBar);
    layout->addWidget(tree);

    connect(tree, &QTreeWidget::itemDoubleClicked, this, &KvNoticeSetView::doubleClicked);
}

KvNoticeSetView::~KvNoticeSetView() = default;

void KvNoticeSetView::setUpTree()
{
    tree->setObjectName(QStringLiteral("TEST_VIEW"));
    tree->setColumnCount(ColumnCount);
    tree->setIndentation(0);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without this the delegate's size hint would ignore the wrap width and measure the text
    // unwrapped.
    tree->setWordWrap(true);

    // The tree does not take ownership of a delegate set on it; the parent given here does.
    delegate = new KvWordWrapDelegate(tree);
    tree->setItemDelegate(delegate);

    std::map<int, QString> headerTexts;
    for (int section = 0; section < ColumnCount; ++section)
        headerTexts[section] = noticeHeaderData(*notices, section, Qt::Horizontal, Qt::DisplayRole).toString();
    QStringList labels;
    for (const auto &[section, text] : headerTexts)
        labels << text;
    tree->setHeaderLabels(labels);

    QHeaderView *header = tree->header();
    header->setMinimumSectionSize(16);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft);
    // A shown header measures its texts (in a bold font of their own) whenever the rows change; the header of a
    // view that has never been shown stays hidden until the view is.
    tree->setHeaderHidden(true);

    tree->setSortingEnabled(true);
}

// Columns sized to their contents measure every row and the header texts, which a view not shown yet need not do;
// they take their modes when the view is first shown.
void KvNoticeSetView::showEvent(QShowEvent *event)
{
    // Runs on the first show only; later shows leave the header as it is.
    if (!columnModesSet) {
        columnModesSet = true;
        tree->setHeaderHidden(false);
        QHeaderView *header = tree->header();
        header->setSectionResizeMode(TypeColumn, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(FixColumn, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(DescriptionColumn, QHeaderView::Stretch);
        header->setSectionResizeMode(LocationColumn, QHeaderView::ResizeToContents);
        // The new modes change the description column's width, so the wrap width is read after
        // them.
        updateWrapWidth();
    }
    QWidget::showEvent(event);
}

void KvNoticeSetView::setNotices(const std::vector<KvNotice> &newNotices)
{
    // The vector is emptied in place and never replaced, because each row keeps a pointer to it
    // for sorting.
    notices->clear();
    for (const KvNotice &notice : newNotices) {
        // Positions count the kept notices only: of a notice, a side effect and another notice,
        // the last gets position 1, not 2.
        if (notice.type != sideEffectNoticeStyle())
            notices->push_back(notice);
    }
    // The texts contain counts, so they are renewed only after the list is filled.
    for (QAction *action : filterActions)
        action->setText(filterActionText(KvNoticeType::fromVariant(action->data())));
    delegate->clearColumnWidths();
    clearTable();

    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Groups the positions by ascending level, keeping list order within a level: levels 2, 1, 2
    // give the positions 1, 0, 2. The tree's own sorting may then reorder the rows.
    std::map<int, std::vector<int>> positionsByLevel;
    for (int position = 0; position < static_cast<int>(notices->size()); ++position)
        positionsByLevel[notices->at(position).type.level].push_back(position);

    QList<QTreeWidgetItem *> rows;
    std::vector<std::pair<QTreeWidgetItem *, QWidget *>> fixButtons;
    for (const auto &[level, positions] : positionsByLevel) {
        for (int position : positions) {
            QTreeWidgetItem *row = createRow(position);
            rows << row;
            if (!notices->at(position).fixups.empty())
                fixButtons.emplace_back(row, createFixButton(position));
        }
    }
    tree->addTopLevelItems(rows);
    // An item can take a widget only once it belongs to the tree, so the buttons wait until the
    // rows are added.
    for (const auto &[row, button] : fixButtons)
        tree->setItemWidget(row, FixColumn, button);

    // New rows start out visible; this applies the unchecked filters to them.
    updateFilter();
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Comes last, as the steps above can change the column's width, and puts back the width
    // cleared earlier.
    updateWrapWidth();
}

void KvNoticeSetView::clearTable()
{
    QWidget *focus = QApplication::focusWidget();
    // The focus may be on a fix button that is removed below, so it is given up first.
    if (focus && (focus == tree || tree->isAncestorOf(focus)))
        focus->clearFocus();
    tree->clearSelection();
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = tree->topLevelItem(row);
        for (int column = 0; column < tree->columnCount(); ++column)
            tree->removeItemWidget(item, column);
    }
    tree->clear();
}

QTreeWidgetItem *KvNoticeSetView::createRow(int position)
{
    // The row is not in the tree yet; it belongs to the caller until setNotices adds it.
    const KvNotice &notice = notices->at(position);
    auto *row = new KvCustomSortTreeWidgetItem(notices.get());
    row->setFlags(row->flags() & ~Qt::ItemIsEditable);
    // Every column carries the position because doubleClicked reads it from whichever column was
    // hit.
    for (int column = 0; column < ColumnCount; ++column)
        row->setData(column, Qt::UserRole, position);
    row->setIcon(TypeColumn, notice.type.icon);
    row->setText(DescriptionColumn, notice.message);
    row->setText(LocationColumn, noticeData(*notices, position, LocationColumn, Qt::DisplayRole).toString());
    return row;
}

QWidget *KvNoticeSetView::createFixButton(int position)
{
    auto *button = new QPushButton(tree);
    // Without a filled background the cell beneath would show through the button.
    button->setAutoFillBackground(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setIconSize(QSize(16, 16));
    button->setIcon(fixIcon());
    button->setStyleSheet(fixButtonStyleSheet());

    auto *menu = new QMenu(button);
    const auto &fixups = notices->at(position).fixups;
    for (int index = 0; index < static_cast<int>(fixups.size()); ++index) {
        QAction *action = menu->addAction(fixups[index]->description());
        // performFixup finds its fix by these two numbers: the second fix of the notice at
        // position 3 carries 3 and 1.
        action->setData(position);
        action->setProperty("fixup_index", index);
        connect(action, &QAction::triggered, this, &KvNoticeSetView::performFixup);
    }
    button->setMenu(menu);
    return button;
}

void KvNoticeSetView::addFilterAction(const KvNoticeType &type)
{
    auto *action = new QAction(this);
    action->setText(filterActionText(type));
    action->setStatusTip(tr("Shows/Hides %1 notices.").arg(type.name));
    action->setIcon(type.icon);
    action->setData(type.toVariant());
    action->setCheckable(true);
    action->setChecked(true);
    // Only a user's click emits triggered, setChecked does not; readSettings can therefore set all
    // actions and then filter once.
    connect(action, &QAction::triggered, this, &KvNoticeSetView::updateFilter);

    filterBar->addAction(action);
    if (QWidget *button = filterBar->widgetForAction(action))
        button->setObjectName(QStringLiteral("TEST_FILTER"));
    filterActions.push_back(action);
    // isHidden reports the bar's own hidden state, so this works even while the parent window is
    // not shown.
    if (filterBar->isHidden())
        filterBar->show();
}

QString KvNoticeSetView::filterActionText(const KvNoticeType &type) const
{
    // Counts the whole list, including rows a filter hides; a count of zero takes the plural name.
    const int count = countNoticesOfType(*notices, type);
    return tr("%1 %2").arg(QString::number(count), count == 1 ? type.name : type.pluralName);
}

QSet<int> KvNoticeSetView::hiddenLevels() const
{
    // Filtering goes by level, so types sharing a level are hidden together, and a level without
    // an action is never hidden.
    QSet<int> levels;
    for (const QAction *action : filterActions) {
        if (!action->isChecked())
            levels.insert(KvNoticeType::fromVariant(action->data()).level);
    }
    return levels;
}

void KvNoticeSetView::updateFilter()
{
    const QSet<int> hidden = hiddenLevels();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const KvNotice notice = notices->at((*it)->data(TypeColumn, Qt::UserRole).toInt());
        (*it)->setHidden(hidden.contains(notice.type.level));
    }
    // Hiding rows can change the widest content of these columns. The description column is left
    // out, as it stretches over the remaining width once the view has been shown.
    tree->resizeColumnToContents(TypeColumn);
    tree->resizeColumnToContents(FixColumn);
    tree->resizeColumnToContents(LocationColumn);
}

void KvNoticeSetView::doubleClicked(QTreeWidgetItem *item, int column)
{
    // A copy, so that the notice stays valid if a receiver of the signal calls setNotices.
    const KvNotice notice = notices->at(item->data(column, Qt::UserRole).toInt());
    emit gotoNotice(notice);
}

void KvNoticeSetView::performFixup()
{
    const auto *action = qobject_cast<QAction *>(sender());
    // Called directly rather than through a menu action there is no sender, and nothing happens.
    if (!action)
        return;
    const KvNotice notice = notices->at(action->data().toInt());
    // Sharing ownership keeps the fix alive while it runs, even if the list holding it is
    // replaced.
    const std::shared_ptr<KvNoticeFixup> fixup = notice.fixups.at(action->property("fixup_index").toInt());
    // The function keeps its own copy of the notice: applying the fix may rebuild every row of this view. The copy
    // leaves the fixes out, since a fix that keeps the function until it is applied would otherwise own itself.
    KvNotice announced = notice;
    announced.fixups.clear();
    // The guarded pointer becomes null when the view is destroyed, so a late call then announces
    // nothing.
    fixup->apply([view = QPointer<KvNoticeSetView>(this), announced] {
        if (view)
            emit view->gotoNotice(announced);
    });
}

void KvNoticeSetView::readSettings()
{
    const auto settings = openViewSettings();
    const QStringList filters = settings->value(QStringLiteral("filters")).toStringList();
    for (QAction *action : filterActions) {
        const int level = KvNoticeType::fromVariant(action->data()).level;
        // The stored list names the hidden levels, so with nothing stored every action ends up
        // checked.
        action->setChecked(!filters.contains(QString::number(level)));
    }
    updateFilter();
    // -1 is the tree's own "not sorted".
    const int column = int(numericSetting(*settings, QStringLiteral("sortColumn"), 0, -1, tree->header()->count() - 1));
    const int order
        = int(numericSetting(*settings, QStringLiteral("sortOrder"), 0, Qt::AscendingOrder, Qt::DescendingOrder));
    tree->sortByColumn(column, static_cast<Qt::SortOrder>(order));
    settings->endGroup();
}

void KvNoticeSetView::saveSettings()
{
    const auto settings = openViewSettings();
    QStringList filters;
    // The set has no fixed order, which does no harm: readSettings only asks whether a level is in
    // the list.
    for (int level : hiddenLevels())
        filters << QString::number(level);
    settings->setValue(QStringLiteral("filters"), filters);
    settings->setValue(QStringLiteral("sortColumn"), tree->sortColumn());
    settings->setValue(QStringLiteral("sortOrder"), static_cast<int>(tree->header()->sortIndicatorOrder()));
    settings->endGroup();
}

void KvNoticeSetView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateWrapWidth();
}

void KvNoticeSetView::updateWrapWidth()
{
    // Must follow whatever changes the column's width, or rows keep heights for the old one. At a
    // width of 300, a text 700 wide needs at least three lines.
    delegate->setColumnWidth(DescriptionColumn, tree->columnWidth(DescriptionColumn));
}

} // namespace orvia::config_toolkit

#include "moc_KvNoticeSetView.cpp"
