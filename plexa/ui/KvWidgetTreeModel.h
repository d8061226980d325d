#pragma once

#include "plexa/ui/KvTreeModel.h"
#include "plexa/ui/KvWidgetTreeNode.h"

namespace orvia::plexa {

class KvBaseProperties;
class KvConfiguration;

// The one-column tree of the configuration's widgets by name, each with its electrodes by full name. It keeps
// names only and looks the objects up when a row's parameters are asked for, so a stale row yields nothing.
class KvWidgetTreeModel : public common::KvTreeModel<KvWidgetTreeNode>
{
    Q_OBJECT

public:
    KvWidgetTreeModel(KvConfiguration *configuration, QObject *parent = nullptr);

    void rebuild();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The parameters of the row's widget or electrode; null when the row names nothing that exists.
    KvBaseProperties *propertiesForIndex(const QModelIndex &index) const;

private:
    KvConfiguration *m_configuration;
};

} // namespace orvia::plexa
