#pragma once

#include "plexa/ui/KvBaseDelegate.h"

namespace orvia::plexa::common {

class KvProperty;

// The value editors of the property grid: Qt's default editor for a property without items, a drop-down
// list that commits as soon as an entry is picked for a single choice, and a list of check marks for a
// property that holds several of its items.
class KvPropertyDelegate : public KvBaseDelegate
{
    Q_OBJECT

public:
    explicit KvPropertyDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

public slots:
    void commitAndClose();

private:
    static KvProperty *propertyOf(const QModelIndex &index);
};

} // namespace orvia::plexa::common
