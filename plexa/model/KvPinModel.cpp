/*
 * Keeps three things in step: the rows that need a pin, the pins on offer, and location texts
 * waiting to be applied. Both rebuild and assignLocations work inside a model reset and finish
 * with applyPendingLocations, which moves waiting texts into rows of the same name. An edit from a
 * view goes through setData and changes its row at once, whereas setLocation and setRowLocation
 * only record a text that shows nothing until it is applied.
 */
#include "plexa/model/KvPinModel.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvElectrodeProperties.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"

#include <algorithm>

namespace orvia::plexa {

using common::KvEnumItem;

namespace {

// The constant is local to these functions, so a delegate has to ask for Qt::UserRole itself to
// get the choice list.
constexpr int locationChoicesRole = Qt::UserRole;

// The variant holds the location text because setData looks up the chosen value by that same text.
QVariant choiceOf(const KvPinLocation &location)
{
    return QVariant::fromValue(KvEnumItem(QVariant(location.location()), location.pinPath(), location.displayName()));
}

} // namespace

KvPinModel::KvPinModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    KvEnumItem::metaTypeId();
    setDefaultLocations();
}

KvPinModel::~KvPinModel() = default;

int KvPinModel::rowCount(const QModelIndex &) const
{
    return static_cast<int>(m_rows.size());
}

int KvPinModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant KvPinModel::data(const QModelIndex &index, int role) const
{
    // The range check comes first because row() uses at(), which throws for an index outside the
    // vector.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    const KvPinRow &pinRow = row(index.row());
    if (index.column() == 0)
        return role == Qt::DisplayRole ? QVariant(pinRow.name()) : QVariant();
    if (index.column() != 1)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // The name is looked up among the offered pins, so a row whose text no offered pin has
        // shows as unassigned while the edit role still returns its text.
        return availableLocation(pinRow.location().location()).displayName();
    case Qt::EditRole:
        return pinRow.location().location();
    case locationChoicesRole:
        return m_locationChoices;
    default:
        return QVariant();
    }
}

bool KvPinModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !value.isValid() || index.column() != 1)
        return false;
    if (index.row() < 0 || index.row() >= rowCount())
        return false;
    KvPinRow &pinRow = m_rows[static_cast<std::size_t>(index.row())];
    // A text that no offered pin has yields the unassigned location, so choosing the first entry
    // or passing an unknown text clears the row and still returns true.
    const KvPinLocation location = availableLocation(value.toString());
    if (location.isValid())
        pinRow.setLocation(location);
    else
        pinRow.clearLocation();
    emit dataChanged(index, index);
    return true;
}

QVariant KvPinModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Sensor");
    if (section == 1)
        return tr("Pin");
    return QVariant();
}

Qt::ItemFlags KvPinModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (index.column() == 1)
        result |= Qt::ItemIsEditable;
    return result;
}

void KvPinModel::setDefaultLocations()
{
    QVector<KvPinLocation> locations;
    locations.reserve(128);
    for (int port = 0; port < 16; ++port) {
        for (int pin = 0; pin < 8; ++pin)
            locations.append(KvPinLocation(port, pin));
    }
    assignLocations(locations);
}

// Rows that already hold a pin keep it even if the new list lacks it; only pending texts change
// rows here. If two locations share a text, the later one wins the lookup but both appear among
// the choices.
void KvPinModel::assignLocations(const QVector<KvPinLocation> &locations)
{
    beginResetModel();
    m_availableLocations.clear();
    m_locationChoices.clear();
    m_locationChoices.append(choiceOf(KvPinLocation::unassigned()));
    for (const KvPinLocation &location : locations) {
        if (!location.isValid())
            continue;
        m_availableLocations.insert(location.location(), location);
        m_locationChoices.append(choiceOf(location));
    }
    applyPendingLocations();
    endResetModel();
}

// Saves pins by name before the rows are dropped. A valid pin replaces a text still pending under
// its name, so a setLocation for such a row has to be applied before the next rebuild to count.
void KvPinModel::stashLocations()
{
    for (const KvPinRow &pinRow : m_rows) {
        if (pinRow.location().isValid())
            m_pendingLocations.insert(pinRow.name(), pinRow.location().location());
    }
}

void KvPinModel::appendRow(const KvPinRow &pinRow)
{
    // The index is taken before push_back, so it is the new row's own position; a later row of the
    // same name does not replace it.
    if (!m_firstRowByName.contains(pinRow.name()))
        m_firstRowByName.insert(pinRow.name(), static_cast<int>(m_rows.size()));
    m_rows.push_back(pinRow);
    if (pinRow.kind() == KvPinRow::Electrode)
        m_electrodePinChoices.append(KvEnumItem(QVariant(pinRow.name()), pinRow.name(), pinRow.name()));
}

void KvPinModel::rebuild(const KvConfiguration &configuration)
{
    // Must run before m_rows is cleared, since the old rows are the source of the pins carried
    // over.
    stashLocations();
    beginResetModel();
    m_rows.clear();
    m_firstRowByName.clear();
    const QString dedicatedPin = KvElectrodeProperties::dedicatedPin();
    m_electrodePinChoices = { KvEnumItem(QVariant(dedicatedPin), dedicatedPin, dedicatedPin) };

    const KvWidgetSet &widgets = *configuration.widgetSet();
    const KvZedoProperties &zedo = *configuration.zedoProperties();
    const bool hasZedo = widgets.hasZedoWidgets();
    if (hasZedo) {
        // With shield and tank enabled, two shields and no Mibo widgets, the order is Cmod 0, Csh
        // 1, Shield0 2, Shield1 3, then the electrodes.
        appendRow(KvPinRow::cmod());
        if (zedo.shieldEn()->get() && zedo.shieldTankEn()->get())
            appendRow(KvPinRow::csh());
    }
    if (widgets.hasMiboWidgets()) {
        appendRow(KvPinRow::cintA());
        appendRow(KvPinRow::cintB());
    }
    if (hasZedo && zedo.shieldEn()->get()) {
        // A total of 150 is cut to 99 rows, Shield0 to Shield98.
        const unsigned shields = std::min(zedo.totalShieldCount()->get(), maximumShieldRows);
        for (unsigned i = 0; i < shields; ++i)
            appendRow(KvPinRow(QStringLiteral("Shield%1").arg(i), KvPinRow::Shield));
    }
    for (const KvWidget *widget : widgets.items()) {
        for (const KvElectrode *electrode : widget->electrodes().items()) {
            if (electrode->properties().usesDedicatedPin())
                appendRow(KvPinRow(electrode->fullName(), KvPinRow::Electrode));
        }
    }
    applyPendingLocations();
    endResetModel();
}

// An entry leaves the map only when a row of its name exists. The pin of a shield that is switched
// off therefore waits here and returns when a later rebuild brings the row back. With duplicate
// names the first row takes the entry.
void KvPinModel::applyPendingLocations()
{
    for (KvPinRow &pinRow : m_rows) {
        const auto pending = m_pendingLocations.constFind(pinRow.name());
        if (pending == m_pendingLocations.constEnd())
            continue;
        // A pin the design offers keeps what the design said of it (its port, pin and name), whatever the form
        // of its text; only a text no offered pin has is read on its own.
        const auto available = m_availableLocations.constFind(pending.value());
        if (available != m_availableLocations.constEnd())
            pinRow.setLocation(available.value());
        else if (!pending.value().isEmpty())
            pinRow.setLocation(KvPinLocation(pending.value(), QString()));
        // Removed even if the text was empty and matched no offered pin, in which case the row
        // keeps the location it had.
        m_pendingLocations.remove(pinRow.name());
    }
}

void KvPinModel::setLocation(const QString &name, const QString &location)
{
    m_pendingLocations.insert(name, location);
}

// Goes by the row's name, not its index, so the text still finds its row if a rebuild moves it.
void KvPinModel::setRowLocation(int index, const QString &location)
{
    if (index >= 0 && index < rowCount())
        setLocation(row(index).name(), location);
}

std::optional<KvPinRow> KvPinModel::findRow(const QString &name) const
{
    const auto found = m_firstRowByName.constFind(name);
    if (found == m_firstRowByName.constEnd())
        return std::nullopt;
    return m_rows.at(static_cast<std::size_t>(found.value()));
}

KvPinLocation KvPinModel::availableLocation(const QString &location) const
{
    return m_availableLocations.value(location, KvPinLocation::unassigned());
}

} // namespace orvia::plexa

#include "moc_KvPinModel.cpp"
