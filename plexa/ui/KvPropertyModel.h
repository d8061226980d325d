#pragma once

#include "plexa/ui/KvPropertyNode.h"
#include "plexa/ui/KvTreeModel.h"

class QAbstractItemView;
class QMenu;
class QMouseEvent;
class QPalette;

namespace orvia::plexa::common {

class KvProperties;

// The two-column tree (Name, Value) of one property set: its display groups as headings and their visible
// properties below. It writes edits straight into the properties and explains values in tooltips; changed
// and non-default values are bold, read-only ones grey with a lock.
class KvPropertyModel : public KvTreeModel<KvPropertyNode>
{
    Q_OBJECT

public:
    KvPropertyModel(const QPalette *palette, QObject *parent = nullptr);

    // Rebuilds the tree; null shows nothing.
    void setProperties(KvProperties *set);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The property shown on the row; null for an invalid index.
    KvProperty *propertyAt(const QModelIndex &index) const;
    // The restore menu of an editable property that differs from its project or default value; else null.
    QMenu *createContextMenu(QObject *receiver, QWidget *parent, KvProperty *property) const;
    // Shows the restore menu of the row under a right-button press; false when there is none.
    bool popupContextMenu(QAbstractItemView *view, QMouseEvent *event);

public slots:
    // Every view repaints every cell.
    void refreshData();
    void propertyRestoreValue();
    void propertyRestoreDefValue();

private:
    QVariant nameData(const KvPropertyNode &node, int role) const;
    QVariant valueData(const KvPropertyNode &node, int role) const;
    QVariant sharedData(const KvPropertyNode &node, int role) const;
    KvProperty *actionProperty() const;

    const QPalette *m_palette;
};

} // namespace orvia::plexa::common
