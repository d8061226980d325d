#include "plexa/ui/KvWidgetTreeModel.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvElectrode.h"
#include "plexa/model/KvElectrodeSet.h"
#include "plexa/model/KvWidget.h"
#include "plexa/model/KvWidgetSet.h"

namespace orvia::plexa {

namespace {

// The first electrode of the set whose full name is exactly the text.
KvElectrode *findElectrode(const KvElectrodeSet &electrodes, const QString &fullName)
{
    for (KvElectrode *electrode : electrodes.items()) {
        if (electrode->fullName() == fullName)
            return electrode;
    }
    return nullptr;
}

} // namespace

KvWidgetTreeModel::KvWidgetTreeModel(KvConfiguration *configuration, QObject *parent)
    : QAbstractItemModel(parent)
    , m_configuration(configuration)
{
    rebuild();
}

KvWidgetTreeModel::~KvWidgetTreeModel() = default;

void KvWidgetTreeModel::rebuild()
{
    auto root = std::make_unique<KvWidgetTreeNode>();
    for (const KvWidget *widget : m_configuration->widgetSet()->items()) {
        auto widgetNode = std::make_unique<KvWidgetTreeNode>();
        widgetNode->text = widget->name();
        for (const KvElectrode *electrode : widget->electrodes().items()) {
            auto electrodeNode = std::make_unique<KvWidgetTreeNode>();
            electrodeNode->text = electrode->fullName();
            widgetNode->appendChild(std::move(electrodeNode));
        }
        root->appendChild(std::move(widgetNode));
    }
    beginResetModel();
    std::swap(m_root, root);
    endResetModel();
}

KvWidgetTreeNode *KvWidgetTreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<KvWidgetTreeNode *>(index.internalPointer()) : m_root.get();
}

QModelIndex KvWidgetTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    return createIndex(row, column, nodeOf(parent)->children.at(static_cast<std::size_t>(row)).get());
}

QModelIndex KvWidgetTreeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    KvWidgetTreeNode *parentNode = nodeOf(index)->parent;
    if (!parentNode || parentNode == m_root.get())
        return {};
    return createIndex(parentNode->row, 0, parentNode);
}

int KvWidgetTreeModel::rowCount(const QModelIndex &parent) const
{
    return static_cast<int>(nodeOf(parent)->children.size());
}

int KvWidgetTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant KvWidgetTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return nodeOf(index)->text;
}

KvBaseProperties *KvWidgetTreeModel::propertiesForIndex(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    const KvWidgetTreeNode *node = nodeOf(index);
    const KvWidgetSet *widgets = m_configuration->widgetSet();
    switch (node->depth()) {
    case 1: {
        KvWidget *widget = widgets->findByName(node->text);
        return widget ? &widget->properties() : nullptr;
    }
    case 2: {
        KvWidget *widget = widgets->findByName(node->parent->text);
        KvElectrode *electrode = widget ? findElectrode(widget->electrodes(), node->text) : nullptr;
        return electrode ? &electrode->properties() : nullptr;
    }
    default:
        return nullptr;
    }
}

} // namespace orvia::plexa
