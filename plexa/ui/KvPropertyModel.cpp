/*
 * Presents a property set as a two-column tree with a hidden root, a heading for each group that
 * has something to show, and the visible properties below it. Nodes only point at the properties,
 * so cell contents are read live and a refresh needs no rebuild, but the properties must outlive
 * their rows. setProperties() alone changes the rows. Edits and the restore actions of the context
 * menu write to the property first and then have refreshData() tell the views.
 */
#include "plexa/ui/KvPropertyModel.h"

#include "plexa/model/KvProperties.h"
#include "plexa/model/KvProperty.h"
#include "plexa/model/KvPropertyGroup.h"
#include "plexa/model/KvPropertyString.h"
#include "resources/KvResources.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>

namespace orvia::plexa::common {

namespace {

// Headings are direct children of the root, hence depth 1; properties lie one level deeper.
constexpr int headingDepth = 1;

// Prefers the desktop theme's icon and falls back to the bundled image. The icon is built on first
// use and then kept, so repainting does not load it again.
const QIcon &errorIcon()
{
    static const QIcon icon =
        QIcon::fromTheme(QStringLiteral("dialog-error"), config_toolkit::lazyFileIcon(QStringLiteral(":/images/error")));
    return icon;
}

const QIcon &helpIcon()
{
    static const QIcon icon = config_toolkit::lazyFileIcon(QStringLiteral(":/images/help"));
    return icon;
}

const QIcon &lockIcon()
{
    static const QIcon icon = config_toolkit::lazyFileIcon(QStringLiteral(":/images/lock"));
    return icon;
}

// Sets the weight only, so Qt's styled delegate still takes family and size from the view's font.
QFont boldFont()
{
    QFont font;
    font.setWeight(QFont::Bold);
    return font;
}

// Goes by the stored type and not by the content: the text "true" or the number 1 does not count
// as a boolean.
bool holdsBool(const KvProperty &property)
{
    return property.value().type() == QVariant::Bool;
}

QString translated(const char *text)
{
    return QCoreApplication::translate("orvia::plexa::common::KvPropertyModel", text);
}

} // namespace

// Keeps the palette's address, so the palette must live as long as the model. The call with null
// installs an empty root before a view can ask for rows.
KvPropertyModel::KvPropertyModel(const QPalette *palette, QObject *parent)
    : KvTreeModel<KvPropertyNode>(parent)
    , m_palette(palette)
{
    setProperties(nullptr);
}

// Builds the new tree aside and hands it over complete, so views never see it half filled.
// Visibility is read only here: a property shown or hidden later changes the rows at the next
// call. Null gives an empty tree.
void KvPropertyModel::setProperties(KvProperties *set)
{
    auto root = std::make_unique<KvPropertyNode>();
    if (set) {
        for (KvPropertyGroup *group : set->groups()) {
            auto heading = std::make_unique<KvPropertyNode>();
            heading->item = group->titleProperty();
            for (KvProperty *property : group->properties()) {
                if (!property->isVisible())
                    continue;
                auto node = std::make_unique<KvPropertyNode>();
                node->item = property;
                heading->appendChild(std::move(node));
            }
            // A group with, say, three properties that are all hidden has no children at this
            // point, and its heading is dropped.
            if (!heading->children.empty())
                root->appendChild(std::move(heading));
        }
    }
    replaceRoot(std::move(root));
}

KvProperty *KvPropertyModel::propertyAt(const QModelIndex &index) const
{
    return index.isValid() ? nodeOf(index)->item : nullptr;
}

// Children hang below column 0 only, as Qt's views expect; an index in column 1 reports none.
int KvPropertyModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return KvTreeModel<KvPropertyNode>::rowCount(parent);
}

int KvPropertyModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant KvPropertyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const KvPropertyNode &node = *nodeOf(index);
    if (!node.item)
        return {};
    // An invalid answer means that the shared roles had nothing to say, and the column is asked
    // next.
    const QVariant shared = sharedData(node, role);
    if (shared.isValid())
        return shared;
    return index.column() == 0 ? nameData(node, role) : valueData(node, role);
}

// The roles that both columns answer alike.
QVariant KvPropertyModel::sharedData(const KvPropertyNode &node, int role) const
{
    const bool heading = node.depth() == headingDepth;
    switch (role) {
    case Qt::BackgroundRole:
        return heading ? QVariant(m_palette->color(QPalette::Active, QPalette::Midlight)) : QVariant();
    case Qt::ForegroundRole:
        // Greys read-only properties but not headings; an invalid answer leaves the colour to the
        // view.
        return !heading && !node.item->isEditable()
            ? QVariant(m_palette->color(QPalette::Disabled, QPalette::WindowText))
            : QVariant();
    default:
        return {};
    }
}

QVariant KvPropertyModel::nameData(const KvPropertyNode &node, int role) const
{
    const KvProperty &item = *node.item;
    switch (role) {
    case Qt::DisplayRole:
        return item.name();
    case Qt::DecorationRole:
        // An error takes precedence over the description here and in the tooltip below, so icon
        // and tooltip agree: with both texts set, the error icon comes with "Error: ...".
        if (!item.errorText().isEmpty())
            return errorIcon();
        if (!item.description().isEmpty())
            return helpIcon();
        return {};
    case Qt::ToolTipRole:
        if (!item.errorText().isEmpty())
            return translated("Error: %1").arg(item.errorText());
        if (!item.description().isEmpty())
            return item.description();
        return {};
    case Qt::FontRole:
        return node.depth() == headingDepth ? QVariant(boldFont()) : QVariant();
    default:
        return {};
    }
}

QVariant KvPropertyModel::valueData(const KvPropertyNode &node, int role) const
{
    const KvProperty &item = *node.item;
    const bool heading = node.depth() == headingDepth;
    switch (role) {
    case Qt::DisplayRole:
        // The separate display text is used for read-only properties only; an editable one shows
        // its value text, and so does a read-only one without a display text.
        if (!item.isEditable() && !item.displayText().isEmpty())
            return item.displayText();
        return item.valueText();
    case Qt::DecorationRole:
        return !heading && !item.isEditable() ? QVariant(lockIcon()) : QVariant();
    case Qt::EditRole:
        // Hands out the value in its own type, from which Qt's default editor factory picks a
        // suitable editor.
        return item.value();
    case Qt::ToolTipRole: {
        if (heading)
            return {};
        // The lines add up: a property that is changed and not default, with project value 7 and
        // default 5, gets "Project: 7" above "Default: 5".
        QStringList lines;
        if (item.isChanged())
            lines << translated("Project: %1").arg(item.projectValueText());
        if (item.isNotDefault())
            lines << translated("Default: %1").arg(item.defaultValueText());
        if (!item.errorText().isEmpty())
            lines << translated("Error: %1").arg(item.errorText());
        return lines.isEmpty() ? QVariant() : QVariant(lines.join(QLatin1Char('\n')));
    }
    case Qt::FontRole:
        return heading || item.isChanged() || item.isNotDefault() ? QVariant(boldFont()) : QVariant();
    case Qt::CheckStateRole:
        // A read-only boolean returns no check state, so it is drawn without a check box and shows
        // its value as text.
        if (holdsBool(item) && item.isEditable())
            return item.value().toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool KvPropertyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || (role != Qt::EditRole && role != Qt::CheckStateRole))
        return false;
    KvProperty *property = propertyAt(index);
    if (!property)
        return false;
    // A check state arrives as Qt::Checked or Qt::Unchecked, which a boolean reads as true or false.
    property->setVariantValue(value);
    // Waits for the event loop, so the refresh runs after the view has finished the edit that
    // called this. With the model as context object, the call is dropped if the model is destroyed
    // first.
    QTimer::singleShot(0, this, &KvPropertyModel::refreshData);
    return true;
}

QVariant KvPropertyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return translated("Name");
    if (section == 1)
        return translated("Value");
    return {};
}

Qt::ItemFlags KvPropertyModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    const KvProperty *property = propertyAt(index);
    if (index.column() != 1 || !property)
        return result;
    // A boolean gets the check box instead of an editor. Editability is not asked here; for a
    // read-only boolean the missing check state in valueData() is what stops Qt's standard
    // delegate from toggling it.
    if (holdsBool(*property))
        result |= Qt::ItemIsUserCheckable;
    else if (property->isEditable())
        result |= Qt::ItemIsEditable;
    return result;
}

// The invalid indexes name no particular cell, because one edit can alter the errors or texts of
// other rows. Receivers must therefore not rely on the range. Rows are neither added nor removed.
void KvPropertyModel::refreshData()
{
    emit dataChanged(QModelIndex(), QModelIndex());
}

// sender() is set only while a signal is running the slot, so a restore slot called directly finds
// no property and does nothing.
KvProperty *KvPropertyModel::actionProperty() const
{
    const auto *action = qobject_cast<QAction *>(sender());
    return action ? static_cast<KvProperty *>(action->data().value<void *>()) : nullptr;
}

void KvPropertyModel::propertyRestoreValue()
{
    if (KvProperty *property = actionProperty()) {
        property->restoreProjectValue();
        refreshData();
    }
}

void KvPropertyModel::propertyRestoreDefValue()
{
    if (KvProperty *property = actionProperty()) {
        property->restoreDefaultValue();
        refreshData();
    }
}

// Returns null when there is nothing to restore, which includes read-only properties. Otherwise
// the menu deletes itself on closing, so callers must not keep the pointer.
QMenu *KvPropertyModel::createContextMenu(QObject *receiver, QWidget *parent, KvProperty *property) const
{
    if (!property || !property->isEditable() || (!property->isChanged() && !property->isNotDefault()))
        return nullptr;
    auto *menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The property travels as a plain void pointer that actionProperty() casts back, so both
    // places must use exactly the KvProperty type.
    const QVariant data = QVariant::fromValue(static_cast<void *>(property));
    if (property->isChanged()) {
        QAction *action = menu->addAction(translated("To project value"));
        action->setData(data);
        // The slot is looked up by name at run time, which lets the receiver be any object with
        // such a slot. Renaming the slot means changing this text too, as the compiler does not
        // check it.
        connect(action, SIGNAL(triggered()), receiver, SLOT(propertyRestoreValue()));
    }
    if (property->isNotDefault()) {
        QAction *action = menu->addAction(translated("To default value"));
        action->setData(data);
        connect(action, SIGNAL(triggered()), receiver, SLOT(propertyRestoreDefValue()));
    }
    return menu;
}

// True means that a menu was opened; false leaves the click to the caller.
bool KvPropertyModel::popupContextMenu(QAbstractItemView *view, QMouseEvent *event)
{
    if (event->button() != Qt::RightButton)
        return false;
    const QModelIndex index = view->indexAt(event->pos());
    if (!index.isValid())
        return false;
    QMenu *menu = createContextMenu(this, view, propertyAt(index));
    if (!menu)
        return false;
    // popup() returns at once, so the property must still exist when an entry is picked later.
    menu->popup(event->globalPos());
    return true;
}

} // namespace orvia::plexa::common

#include "moc_KvPropertyModel.cpp"
