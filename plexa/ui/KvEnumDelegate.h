#pragma once

#include "plexa/model/KvEnumItem.h"

#include <QStyledItemDelegate>

namespace orvia::plexa::common {

// Edits a cell through a drop-down list of the enumeration items that the model gives in its user role. The
// list opens at once, and picking an entry writes the entry's value and closes the editor.
class KvEnumDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit KvEnumDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // The item a list element holds or converts to; an item with an invalid value and empty texts otherwise.
    static KvEnumItem toEnumItem(const QVariant &element);
    // Commits the editor that sent a change and closes it; what a list editor does once an entry is picked.
    static void commitAndCloseEditor(QAbstractItemDelegate *delegate, QObject *editor);

public slots:
    void commitAndClose();
};

} // namespace orvia::plexa::common
