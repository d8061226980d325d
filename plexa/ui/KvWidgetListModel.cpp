/*
 * Presents the widget set as an editable table: a title row at 0, one row per widget, and a last
 * row whose type cell adds a widget. data() routes a cell to the reader for its kind of row, and
 * setData() passes edits on to the widget or the set. The table keeps no copy of the widgets, so a
 * widget's row is its position in the set plus 1. Rows added, removed or moved here must change
 * the set between the matching begin and end calls, and widgetLayoutChanged tells listeners that
 * widgets or their elements changed.
 */
#include "plexa/ui/KvWidgetListModel.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvEnumTable.h"
#include "plexa/model/KvPinModel.h"
#include "plexa/model/KvPropertyDouble.h"
#include "plexa/model/KvPropertyStringList.h"
#include "plexa/model/KvWidget.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"
#include "resources/KvResources.h"

#include <QHash>
#include <QImage>
#include <QPalette>

#include <cstdlib>
#include <stdexcept>

namespace orvia::plexa::tool {

namespace {

using common::KvEnumItem;
using common::KvEnumTable;

const QColor &titleColor(const QPalette &palette)
{
    static const QColor color = palette.color(QPalette::Disabled, QPalette::Window);
    return color;
}

const QColor &greyTextColor(const QPalette &palette)
{
    static const QColor color = palette.color(QPalette::Disabled, QPalette::WindowText);
    return color;
}

QIcon loadIcon(const char *path)
{
    return config_toolkit::lazyFileIcon(QString::fromLatin1(path));
}

[[noreturn]] void unhandledWidgetType()
{
    throw std::runtime_error("Unhandled widget type");
}

QVariantList itemVariants(const QVector<KvEnumItem> &items)
{
    QVariantList list;
    list.reserve(items.size());
    for (const KvEnumItem &item : items)
        list.append(QVariant::fromValue(item));
    return list;
}

// The widget types the add row offers: one entry per display text, the first type of each text.
QVariantList addableWidgetTypes()
{
    QVector<KvEnumItem> items;
    QStringList texts;
    for (const KvEnumItem &item : KvEnumTable<KvEnum::WidgetType>::instance()->items()) {
        if (texts.contains(item.text))
            continue;
        texts.append(item.text);
        items.append(item);
    }
    return itemVariants(items);
}

} // namespace

KvWidgetListModel::KvWidgetListModel(KvConfiguration *configuration, const QPalette *palette, QObject *parent)
    : QAbstractTableModel(parent)
    , m_configuration(configuration)
    , m_palette(palette)
{
    connect(configuration->zedoProperties()->autotune(), &common::KvProperty::valueChanged, this,
            &KvWidgetListModel::onZedoTuningModeChanged);
}

int KvWidgetListModel::rowCount(const QModelIndex &) const
{
    // Two rows beyond the widgets: the title row and the add row. With 3 widgets there are 5 rows:
    // 0 is the title, 1 to 3 the widgets, 4 the add row.
    return m_configuration->widgetSet()->count() + 2;
}

int KvWidgetListModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

KvWidget *KvWidgetListModel::widgetOfRow(int row) const
{
    // Row 0 is the title, so row 1 is the widget at position 0. Callers check isWidgetRow() first.
    return m_configuration->widgetSet()->at(row - 1);
}

bool KvWidgetListModel::isWidgetRow(const QModelIndex &index) const
{
    return index.isValid() && index.row() > 0 && index.row() < m_configuration->widgetSet()->count() + 1;
}

bool KvWidgetListModel::isAddWidgetCell(const QModelIndex &index) const
{
    return index.isValid() && !isWidgetRow(index) && index.row() == rowCount() - 1 && index.column() == TypeColumn;
}

const QIcon &KvWidgetListModel::widgetTypeIcon(KvEnum::WidgetType type)
{
    static const QIcon button = loadIcon(":/images/Button.png");
    static const QIcon linearSlider = loadIcon(":/images/LinearSlider.png");
    static const QIcon radialSlider = loadIcon(":/images/RadialSlider.png");
    static const QIcon matrixButtons = loadIcon(":/images/MatrixButtons.png");
    static const QIcon touchpad = loadIcon(":/images/Touchpad.png");
    static const QIcon proximity = loadIcon(":/images/Proximity.png");
    // Zedo and Mibo variants of a type share an icon. The switch has no default, so a value
    // outside the cases ends in the throw.
    switch (type) {
    case KvEnum::WidgetType::ZEDO_BUTTON:
    case KvEnum::WidgetType::MIBO_BUTTON:
        return button;
    case KvEnum::WidgetType::LINEAR_SLIDER:
        return linearSlider;
    case KvEnum::WidgetType::RADIAL_SLIDER:
        return radialSlider;
    case KvEnum::WidgetType::ZEDO_MATRIX_BUTTONS:
    case KvEnum::WidgetType::MIBO_MATRIX_BUTTONS:
        return matrixButtons;
    case KvEnum::WidgetType::ZEDO_TOUCHPAD:
    case KvEnum::WidgetType::MIBO_TOUCHPAD:
        return touchpad;
    case KvEnum::WidgetType::PROXIMITY:
        return proximity;
    }
    unhandledWidgetType();
}

QString KvWidgetListModel::elementLabel(const KvWidget &widget) const
{
    // Zero electrodes also count as single, so buttons and proximity widgets get the singular
    // label for 0 or 1.
    const bool single = widget.electrodes().count() < 2;
    switch (widget.type()) {
    case KvEnum::WidgetType::ZEDO_BUTTON:
        return single ? tr("Button") : tr("Buttons");
    case KvEnum::WidgetType::MIBO_BUTTON:
    case KvEnum::WidgetType::MIBO_MATRIX_BUTTONS:
    case KvEnum::WidgetType::MIBO_TOUCHPAD:
        return tr("Rx");
    case KvEnum::WidgetType::LINEAR_SLIDER:
    case KvEnum::WidgetType::RADIAL_SLIDER:
        return tr("Segments");
    case KvEnum::WidgetType::ZEDO_MATRIX_BUTTONS:
    case KvEnum::WidgetType::ZEDO_TOUCHPAD:
        return tr("Columns");
    case KvEnum::WidgetType::PROXIMITY:
        return single ? tr("Proximity sensor") : tr("Proximity sensors");
    }
    unhandledWidgetType();
}

QString KvWidgetListModel::secondElementLabel(const KvWidget &widget) const
{
    switch (widget.type()) {
    case KvEnum::WidgetType::MIBO_BUTTON:
    case KvEnum::WidgetType::MIBO_MATRIX_BUTTONS:
    case KvEnum::WidgetType::MIBO_TOUCHPAD:
        return tr("Tx");
    case KvEnum::WidgetType::ZEDO_MATRIX_BUTTONS:
    case KvEnum::WidgetType::ZEDO_TOUCHPAD:
        return tr("Rows");
    case KvEnum::WidgetType::ZEDO_BUTTON:
    case KvEnum::WidgetType::LINEAR_SLIDER:
    case KvEnum::WidgetType::RADIAL_SLIDER:
    case KvEnum::WidgetType::PROXIMITY:
        // An empty text stands for no second dimension; widgetValue() turns it into an empty
        // variant, so the cell shows nothing.
        return QString();
    }
    unhandledWidgetType();
}

bool KvWidgetListModel::isFingerCapacitanceEditable(const KvWidget &widget) const
{
    // While tuning is DISABLE, or for a widget that is not Zedo, the cell shows N/A, is grey and
    // cannot be edited; text, colour and flags all rest on this one test.
    return widget.isZedo() && m_configuration->zedoProperties()->autotune()->get() != KvEnum::TuningMode::DISABLE;
}

QString KvWidgetListModel::fingerCapacitanceText(const KvWidget &widget) const
{
    if (!isFingerCapacitanceEditable(widget))
        return tr("N/A");
    return QStringLiteral("%1 pF").arg(widget.properties().fingerCp()->value().toDouble(), 0, 'g');
}

bool KvWidgetListModel::isCellEditable(const QModelIndex &index) const
{
    // Outside the widget rows only the add cell can be edited. The test must come before
    // widgetOfRow(), which would otherwise ask the set for position -1 on the title row.
    if (!isWidgetRow(index))
        return isAddWidgetCell(index);
    const KvWidget &widget = *widgetOfRow(index.row());
    switch (index.column()) {
    case NameColumn:
    case ElementCountColumn:
        return true;
    case SensingModeColumn:
        return widget.canConvertSensingMode();
    case RowCountColumn:
        return widget.isMatrixOrTouchpad();
    case FingerCapacitanceColumn:
        return isFingerCapacitanceEditable(widget);
    default:
        return false;
    }
}

QVariant KvWidgetListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (isWidgetRow(index))
        return widgetData(index, role);
    if (index.row() == 0)
        return titleData(index.column(), role);
    return addRowData(index.column(), role);
}

QVariant KvWidgetListModel::widgetData(const QModelIndex &index, int role) const
{
    const KvWidget &widget = *widgetOfRow(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return widgetValue(widget, column, role);
    case Qt::UserRole:
        return column == SensingModeColumn
            ? QVariant(itemVariants(KvEnumTable<KvEnum::SensingMode>::instance()->items()))
            : QVariant();
    case Qt::DecorationRole:
        return column == TypeColumn ? QVariant(widgetTypeIcon(widget.type())) : QVariant();
    case Qt::ForegroundRole:
        return isCellEditable(index) ? QVariant() : QVariant(greyTextColor(*m_palette));
    default:
        return {};
    }
}

QVariant KvWidgetListModel::widgetValue(const KvWidget &widget, int column, int role) const
{
    switch (column) {
    case NameColumn:
        return widget.name();
    case SensingModeColumn: {
        const KvEnumItem item = KvEnumTable<KvEnum::SensingMode>::instance()->item(widget.sensingMode());
        // The view shows the item's text while the editor gets the item's value, which setData()
        // maps back to a mode with valueOf().
        return role == Qt::DisplayRole ? QVariant(item.text) : item.value;
    }
    case ElementCountColumn:
        return static_cast<unsigned>(widget.columnCount());
    case ElementLabelColumn:
        return elementLabel(widget);
    case RowCountColumn:
        return widget.hasRows() ? QVariant(static_cast<unsigned>(widget.rowCount())) : QVariant();
    case RowLabelColumn: {
        const QString label = secondElementLabel(widget);
        return label.isEmpty() ? QVariant() : QVariant(label);
    }
    case FingerCapacitanceColumn:
        return role == Qt::DisplayRole ? QVariant(fingerCapacitanceText(widget))
                                       : widget.properties().fingerCp()->value();
    default:
        return {};
    }
}

QVariant KvWidgetListModel::titleData(int column, int role) const
{
    if (role == Qt::BackgroundRole)
        return titleColor(*m_palette);
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case TypeColumn:
        return tr("Type");
    case NameColumn:
        return tr("Name");
    case SensingModeColumn:
        return tr("Sensing Mode");
    case ElementCountColumn:
        return tr("Sensing Element(s)");
    case FingerCapacitanceColumn:
        return tr("Finger Capacitance");
    default:
        return {};
    }
}

QVariant KvWidgetListModel::addRowData(int column, int role) const
{
    if (column != TypeColumn)
        return role == Qt::BackgroundRole ? QVariant(titleColor(*m_palette)) : QVariant();
    if (role == Qt::DecorationRole) {
        static const QImage image(QStringLiteral(":/images/AddWidget.png"));
        return image;
    }
    if (role == Qt::UserRole)
        return addableWidgetTypes();
    return {};
}

Qt::ItemFlags KvWidgetListModel::flags(const QModelIndex &index) const
{
    // Only the invalid index accepts drops, and the base flags give none to cells, so a dragged
    // row is dropped between rows and not onto a cell.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (isCellEditable(index))
        result |= Qt::ItemIsEditable;
    return result;
}

bool KvWidgetListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !value.isValid())
        return false;
    // The add cell is tested first because it is not a widget row and the code below needs one.
    if (isAddWidgetCell(index)) {
        const auto type = KvEnumTable<KvEnum::WidgetType>::instance()->valueOf(value.toString());
        m_pendingWidgetType = static_cast<int>(type);
        // A refused add changes nothing, so it announces nothing either.
        if (!addWidget(static_cast<int>(type)))
            return false;
        emit widgetAdded();
        emit widgetLayoutChanged();
        return true;
    }
    if (!isWidgetRow(index))
        return false;
    KvWidget *widget = widgetOfRow(index.row());
    switch (index.column()) {
    case NameColumn:
        return renameWidget(widget, value.toString());
    case SensingModeColumn:
        changeSensingMode(index.row() - 1, KvEnumTable<KvEnum::SensingMode>::instance()->valueOf(value.toString()));
        return true;
    case ElementCountColumn:
    case RowCountColumn:
        return setElementCount(widget, index.column(), value.toInt());
    case FingerCapacitanceColumn: {
        const bool accepted = widget->properties().fingerCp()->setVariantValue(value);
        if (accepted)
            m_configuration->setModified(true);
        return accepted;
    }
    default:
        return false;
    }
}

bool KvWidgetListModel::setElementCount(KvWidget *widget, int column, int count)
{
    if (!KvWidget::isValidElementCount(widget->type(), count))
        return false;
    if (column == ElementCountColumn) {
        widget->setColumnCount(count);
    } else {
        if (widget->isMiboButton())
            return false;
        widget->setRowCount(count);
    }
    // The sensors are rebuilt for the new count before the signal, so listeners find both in step.
    widget->sensors().rebuild();
    emit widgetLayoutChanged();
    return true;
}

// Carries the pins of the widget's own electrodes over to their new names. Only entries that are exactly one of
// this widget's electrode names are rewritten, so a widget whose name merely begins with the old name (Btn and
// Btn_2) keeps its pins.
bool KvWidgetListModel::renameWidget(KvWidget *widget, const QString &name)
{
    const QString oldName = widget->name();
    if (oldName + QLatin1Char('_') == name + QLatin1Char('_'))
        return false;
    // Both checks come before the first change, so a refused name leaves pins, lists and widget as
    // they were.
    if (KvWidget::validateName(name).isFailure() || m_configuration->widgetSet()->checkUniqueName(name).isFailure())
        return false;

    KvPinModel *pins = m_configuration->pinModel();
    // Maps each old full name to its new one. With the new name Key, an electrode named Rx0
    // becomes Key_Rx0.
    QHash<QString, QString> newFullNames;
    for (const KvElectrode *electrode : widget->electrodes().items()) {
        const QString oldFullName = electrode->fullName();
        const QString newFullName = name + QLatin1Char('_') + electrode->name();
        newFullNames.insert(oldFullName, newFullName);
        if (const auto row = pins->findRow(oldFullName))
            pins->setLocation(newFullName, row->location().location());
    }
    // The pin lists of every widget are searched, as an electrode elsewhere may list this widget's
    // electrodes among its pins.
    for (KvWidget *other : m_configuration->widgetSet()->items()) {
        for (KvElectrode *electrode : other->electrodes().items()) {
            common::KvPropertyStringList *pinList = electrode->properties().pinsProperty();
            QStringList entries = pinList->selectedItems();
            bool changed = false;
            for (QString &entry : entries) {
                const auto renamed = newFullNames.constFind(entry);
                if (renamed != newFullNames.constEnd()) {
                    entry = renamed.value();
                    changed = true;
                }
            }
            if (changed)
                pinList->setVariantValue(entries.join(QLatin1Char(',')));
        }
    }
    // Set last, because the loops above still look up the electrodes by their old full names.
    widget->setName(name);
    emit widgetLayoutChanged();
    return true;
}

bool KvWidgetListModel::changeSensingMode(int widgetIndex, KvEnum::SensingMode mode)
{
    KvWidgetSet *widgets = m_configuration->widgetSet();
    const KvWidget *widget = widgets->at(widgetIndex);
    if (widget->sensingMode() == mode)
        return false;
    // The converted widget takes the same position, so its row stays the same and no rows are
    // inserted or removed.
    widgets->replace(widgetIndex, widget->convertSensingMode(mode));
    // Fetched again by position, since the local pointer still refers to the widget that was
    // replaced.
    widgets->at(widgetIndex)->setParent(widgets);
    emit widgetLayoutChanged();
    return true;
}

bool KvWidgetListModel::addWidget(int type)
{
    if (m_configuration->widgetSet()->count() >= maxWidgetCount)
        return false;
    // insertRows() has a fixed signature without room for a type, so the type is passed through
    // this member and must be set before insertRow().
    m_pendingWidgetType = type;
    // The new row goes in front of the add row: with 3 widgets it becomes row 4 and the add row
    // moves to 5.
    if (!insertRow(m_configuration->widgetSet()->count() + 1))
        return false;
    emit widgetLayoutChanged();
    return true;
}

bool KvWidgetListModel::insertRows(int row, int count, const QModelIndex &)
{
    if (count < 1)
        return false;
    // Qt takes an inclusive last row: row 4 and count 1 give 4 to 4. Views need this call before
    // the set grows and endInsertRows() after it.
    beginInsertRows(QModelIndex(), row, row + count - 1);
    // The set's addWidget() takes no position, so the row announced above must be the one where
    // the set puts the new widget.
    for (int i = 0; i < count; ++i)
        m_configuration->widgetSet()->addWidget(static_cast<KvEnum::WidgetType>(m_pendingWidgetType), QString());
    endInsertRows();
    return true;
}

bool KvWidgetListModel::removeRows(int row, int count, const QModelIndex &)
{
    const int widgetCount = m_configuration->widgetSet()->count();
    // The range must lie wholly within the widgets. With 3 widgets, row 3 with count 1 passes,
    // while count 2 gives 4 > 3 and is refused, so the title and add rows stay.
    if (count < 1 || row < 1 || row + count - 1 > widgetCount)
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    // The position stays the same, because after each removal the next widget moves up into it.
    // Row 2 with count 2 removes position 1 twice.
    for (int i = 0; i < count; ++i)
        m_configuration->widgetSet()->removeAt(row - 1);
    endRemoveRows();
    emit widgetLayoutChanged();
    return true;
}

bool KvWidgetListModel::moveRows(const QModelIndex &, int sourceRow, int count, const QModelIndex &, int destinationRow)
{
    const int widgetCount = m_configuration->widgetSet()->count();
    const auto isWidget = [widgetCount](int row) { return row >= 1 && row <= widgetCount; };
    // Only a single widget moving one row up or down is accepted, and both rows must be widget
    // rows; destinationRow is where the widget ends up.
    if (count != 1 || !isWidget(sourceRow) || !isWidget(destinationRow) || std::abs(destinationRow - sourceRow) != 1)
        return false;
    const bool down = destinationRow >= sourceRow;
    // Qt counts the destination as the row to insert before, in the numbering before the move.
    // Moving row 1 down to row 2 thus needs 3, and moving row 2 up to row 1 needs 1.
    if (!beginMoveRows(QModelIndex(), sourceRow, sourceRow, QModelIndex(), down ? destinationRow + 1 : destinationRow))
        return false;
    QVector<KvWidget *> &items = m_configuration->widgetSet()->items();
    // Neighbours are exchanged by position, row minus 1: down from row 1 swaps positions 0 and 1,
    // up from row 2 swaps positions 1 and 0.
    std::swap(items[sourceRow - 1], items[down ? sourceRow : sourceRow - 2]);
    endMoveRows();
    emit widgetLayoutChanged();
    return true;
}

void KvWidgetListModel::resetWidgets()
{
    // Changes no widget itself: the empty reset makes views read rows and cells afresh after the
    // set was changed without row signals.
    beginResetModel();
    endResetModel();
    emit widgetLayoutChanged();
}

void KvWidgetListModel::onZedoTuningModeChanged()
{
    // The whole column is announced from title to add row, and the empty role list means every
    // role, since both text and colour depend on the tuning mode.
    emit dataChanged(index(0, FingerCapacitanceColumn), index(rowCount() - 1, FingerCapacitanceColumn), {});
}

} // namespace orvia::plexa::tool

#include "moc_KvWidgetListModel.cpp"
