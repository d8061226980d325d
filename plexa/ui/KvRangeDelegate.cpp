#include "plexa/ui/KvRangeDelegate.h"

namespace orvia::plexa::common {

KvRangeDelegate::KvRangeDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void KvRangeDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    QStyledItemDelegate::setEditorData(editor, index);
}

void KvRangeDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                           const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

} // namespace orvia::plexa::common
