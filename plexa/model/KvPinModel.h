#pragma once

#include "plexa/model/KvEnumItem.h"
#include "plexa/model/KvPinLocation.h"
#include "plexa/model/KvPinRow.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QMap>
#include <QVariantList>
#include <QVector>

#include <optional>
#include <vector>

namespace orvia::plexa {

class KvConfiguration;

// The table of what needs a pin and the pin assigned to it, and the pins that may be chosen. Rows come in a
// fixed order (capacitors, shields, electrodes in widget order), which with the row names the design stores beside
// the pins ties a design save to the next design load. Assignments follow a row by its name across rebuilds.
class KvPinModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit KvPinModel(QObject *parent = nullptr);
    ~KvPinModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Changes nothing and returns false for a row that does not exist.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The most shield rows a configuration gets, whatever its total shield count says.
    static constexpr unsigned maximumShieldRows = 99;

    // Offers the 128 pins of ports 0 to 15, pins 0 to 7.
    void setDefaultLocations();
    // Replaces the pins that may be chosen (valid locations only) and applies the pending assignments.
    void assignLocations(const QVector<KvPinLocation> &locations);
    // Rebuilds the rows from the configuration, keeping each row's pin by its name.
    void rebuild(const KvConfiguration &configuration);
    // Gives every row its pending location text, if any, and forgets those entries.
    void applyPendingLocations();
    // Records a location text for the row of that name, applied at the next applyPendingLocations.
    void setLocation(const QString &name, const QString &location);
    void setRowLocation(int index, const QString &location);

    const KvPinRow &row(int index) const { return m_rows.at(static_cast<std::size_t>(index)); }
    // The first row with exactly this name.
    std::optional<KvPinRow> findRow(const QString &name) const;
    // The available location with that text, or the unassigned location.
    KvPinLocation availableLocation(const QString &location) const;
    // The choices of the pin editor: the unassigned location first, then every available pin.
    const QVariantList &locationChoices() const { return m_locationChoices; }
    // "Dedicated pin", then every row of an electrode with a pin of its own, as pin-list choices.
    const QVector<common::KvEnumItem> &electrodePinChoices() const { return m_electrodePinChoices; }

private:
    void stashLocations();
    void appendRow(const KvPinRow &row);

    std::vector<KvPinRow> m_rows;
    QHash<QString, int> m_firstRowByName;
    QMap<QString, QString> m_pendingLocations;
    QMap<QString, KvPinLocation> m_availableLocations;
    QVariantList m_locationChoices;
    QVector<common::KvEnumItem> m_electrodePinChoices;
};

} // namespace orvia::plexa
