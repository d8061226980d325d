#pragma once

#include <QStyledItemDelegate>

namespace orvia::plexa::common {

// The default editor of a cell's value, laid over the whole cell including the space of its decoration. A
// number editor takes at most the given maximum, so that a typed count cannot ask for more than the model holds.
class KvRangeDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit KvRangeDelegate(QObject *parent = nullptr);
    KvRangeDelegate(int maximum, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    int m_maximum;
};

} // namespace orvia::plexa::common
