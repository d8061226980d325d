#pragma once

#include "plexa/ui/KvWidgetTreeNode.h"

#include <QAbstractItemModel>

#include <memory>

namespace orvia::plexa {

class KvBaseProperties;
class KvConfiguration;

// The one-column tree of the configuration's widgets by name, each with its electrodes by full name. It keeps
// names only and looks the objects up when a row's parameters are asked for, so a stale row yields nothing.
class KvWidgetTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    KvWidgetTreeModel(KvConfiguration *configuration, QObject *parent = nullptr);
    ~KvWidgetTreeModel() override;

    void rebuild();

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The parameters of the row's widget or electrode; null when the row names nothing that exists.
    KvBaseProperties *propertiesForIndex(const QModelIndex &index) const;

private:
    KvWidgetTreeNode *nodeOf(const QModelIndex &index) const;

    KvConfiguration *m_configuration;
    std::unique_ptr<KvWidgetTreeNode> m_root;
};

} // namespace orvia::plexa
