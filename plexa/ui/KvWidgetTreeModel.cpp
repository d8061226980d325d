/*
 * Turns the configuration's widgets into a two-level tree of names and leads from a row back to
 * the live object's parameters. The tree is a snapshot: rebuild has to run again after widgets or
 * electrodes are added, removed or renamed, or the rows keep the old names. A row's depth tells
 * whether its text is a widget name or an electrode name.
 */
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
    : common::KvTreeModel<KvWidgetTreeNode>(parent)
    , m_configuration(configuration)
{
    rebuild();
}

void KvWidgetTreeModel::rebuild()
{
    // The new tree is completed off to the side and swapped in with a single call, so the model
    // never exposes a half-built one.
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
    replaceRoot(std::move(root));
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
    // Depth 1 is a widget and depth 2 an electrode; the hidden root falls to the default.
    switch (node->depth()) {
    case 1: {
        KvWidget *widget = widgets->findByName(node->text);
        return widget ? &widget->properties() : nullptr;
    }
    case 2: {
        // The electrode is searched for only inside the widget named by the parent row, so an
        // equal full name under another widget cannot be picked. A parent name that is no longer
        // found gives null as well.
        KvWidget *widget = widgets->findByName(node->parent->text);
        KvElectrode *electrode = widget ? findElectrode(widget->electrodes(), node->text) : nullptr;
        return electrode ? &electrode->properties() : nullptr;
    }
    default:
        return nullptr;
    }
}

} // namespace orvia::plexa

#include "moc_KvWidgetTreeModel.cpp"
