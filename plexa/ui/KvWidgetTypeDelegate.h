#pragma once

#include "plexa/ui/KvEnumDelegate.h"

namespace orvia::plexa::tool {

// The widget-type list of the add cell: one entry with its icon per type, opened at once over the cell.
class KvWidgetTypeDelegate : public common::KvEnumDelegate
{
    Q_OBJECT

public:
    explicit KvWidgetTypeDelegate(QObject *parent = nullptr);

    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
};

} // namespace orvia::plexa::tool
