#pragma once

#include "plexa/ui/KvTabBase.h"

#include <QModelIndex>

class QTreeView;

namespace orvia::plexa {

class KvBaseProperties;
class KvWidgetTreeModel;

namespace common {
class KvPropertyGrid;
}

namespace tool {

// The Widget Details page: the tree of widgets and electrodes on the left, the parameters of the current one
// in a property grid on the right, kept in step with the configuration.
class KvWidgetTab : public KvTabBase
{
    Q_OBJECT

public:
    KvWidgetTab(KvConfiguration *configuration, QWidget *parent = nullptr);

    KvWidgetTreeModel *treeModel() const { return m_treeModel; }
    QTreeView *treeView() const { return m_treeView; }
    common::KvPropertyGrid *propertyGrid() const { return m_propertyGrid; }
    KvBaseProperties *currentProperties() const { return m_currentProperties; }

public slots:
    void clearProperties();
    void onWidgetLayoutChanged();
    void onPropertyValueChanged();
    void updatePropertyGrid(const QModelIndex &current, const QModelIndex &previous);
    void refreshProperties();

private:
    KvWidgetTreeModel *m_treeModel = nullptr;
    QTreeView *m_treeView = nullptr;
    common::KvPropertyGrid *m_propertyGrid = nullptr;
    KvBaseProperties *m_currentProperties = nullptr;
};

} // namespace tool
} // namespace orvia::plexa
