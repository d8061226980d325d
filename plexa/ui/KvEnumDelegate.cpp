/*
 * Runs a drop-down cell editor from creation to closing. Filling reads the current value from the
 * edit role and the choices from the user role, and stores each choice's value as item data, which
 * is what goes back to the model. A change of the box's current text leads to commit and close.
 */
#include "plexa/ui/KvEnumDelegate.h"

#include <QComboBox>

namespace orvia::plexa::common {

KvEnumDelegate::KvEnumDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QWidget *KvEnumDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *box = new QComboBox(parent);
    // createEditor is const, but a slot's receiver must not be, hence the cast.
    connect(box, &QComboBox::currentTextChanged, const_cast<KvEnumDelegate *>(this), &KvEnumDelegate::commitAndClose);
    return box;
}

KvEnumItem KvEnumDelegate::toEnumItem(const QVariant &element)
{
    const int itemType = KvEnumItem::metaTypeId();
    if (element.userType() == itemType)
        return element.value<KvEnumItem>();
    QVariant converted = element;
    if (converted.convert(itemType))
        return converted.value<KvEnumItem>();
    return KvEnumItem(QVariant(), QString(), QString());
}

void KvEnumDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box)
        return;
    const QVariant current = index.data(Qt::EditRole);
    const QVariantList elements = index.data(Qt::UserRole).toList();
    box->clear();
    for (const QVariant &element : elements) {
        const KvEnumItem item = toEnumItem(element);
        box->addItem(item.text, item.value);
    }
    // findData gives -1 for a value that isn't in the list, which leaves no entry selected.
    box->setCurrentIndex(box->findData(current, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
    box->showPopup();
}

void KvEnumDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor))
        model->setData(index, box->currentData(Qt::UserRole), Qt::EditRole);
}

void KvEnumDelegate::commitAndCloseEditor(QAbstractItemDelegate *delegate, QObject *editor)
{
    auto *widget = qobject_cast<QWidget *>(editor);
    if (!widget)
        return;
    // commitData makes the view call setModelData, so it has to come before closeEditor, after
    // which the view gives up the editor.
    emit delegate->commitData(widget);
    emit delegate->closeEditor(widget);
}

void KvEnumDelegate::commitAndClose()
{
    commitAndCloseEditor(this, sender());
}

} // namespace orvia::plexa::common

#include "moc_KvEnumDelegate.cpp"
