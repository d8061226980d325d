/*
 * Caps number editors at a maximum and stretches editors over the whole cell; value transfer stays
 * with the base delegate.
 */
#include "plexa/ui/KvRangeDelegate.h"

#include <QSpinBox>

#include <limits>

namespace orvia::plexa::common {

// No maximum given means the largest int, the most a QSpinBox can hold.
KvRangeDelegate::KvRangeDelegate(QObject *parent)
    : KvRangeDelegate(std::numeric_limits<int>::max(), parent)
{
}

KvRangeDelegate::KvRangeDelegate(int maximum, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_maximum(maximum)
{
}

QWidget *KvRangeDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Only spin boxes are capped; another editor type, or a null one, fails the cast and is
    // returned unchanged.
    if (auto *box = qobject_cast<QSpinBox *>(editor))
        box->setMaximum(m_maximum);
    return editor;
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

#include "moc_KvRangeDelegate.cpp"
