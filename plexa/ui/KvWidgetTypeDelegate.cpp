/*
 * Fills the combo box editor of a cell with the widget types the model offers under UserRole, each
 * with its icon, preselects the cell's EditRole value and opens the list at once. The editor is
 * laid exactly over the cell.
 */
#include "plexa/ui/KvWidgetTypeDelegate.h"

#include "plexa/model/KvEnumTable.h"
#include "plexa/ui/KvWidgetListModel.h"

#include <QComboBox>
#include <QListView>

namespace orvia::plexa::tool {

KvWidgetTypeDelegate::KvWidgetTypeDelegate(QObject *parent)
    : common::KvEnumDelegate(parent)
{
}

void KvWidgetTypeDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box)
        return;
    const QVariant current = index.data(Qt::EditRole);
    const QVariantList elements = index.data(Qt::UserRole).toList();
    const auto *types = common::KvEnumTable<KvEnum::WidgetType>::instance();
    // The view may call this again for an open editor; without the clear, the entries would pile
    // up.
    box->clear();
    for (const QVariant &element : elements) {
        const common::KvEnumItem item = toEnumItem(element);
        const KvEnum::WidgetType type = types->valueOf(item.value.toString());
        box->addItem(KvWidgetListModel::widgetTypeIcon(type), item.text, item.value);
    }
    // When no entry matches, findData gives -1 and the box shows no selection.
    box->setCurrentIndex(box->findData(current, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
    box->setView(new QListView(box));
    box->setStyleSheet(QStringLiteral("QAbstractItemView { min-width: 150px; }"));
    // The popup opens last, once the entries, the selection and the list view are in place.
    box->showPopup();
}

void KvWidgetTypeDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

} // namespace orvia::plexa::tool

#include "moc_KvWidgetTypeDelegate.cpp"
