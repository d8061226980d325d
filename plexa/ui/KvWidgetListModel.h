#pragma once

#include "plexa/model/KvEnum.h"

#include <QAbstractTableModel>
#include <QIcon>

class QPalette;

namespace orvia::plexa {

class KvConfiguration;
class KvWidget;

namespace tool {

// The Basic tab's widget table: a title row, one row per widget and an add row. It is where widgets are
// created, renamed, resized, moved, deleted and switched between the two sensing methods; every such change
// is announced with widgetLayoutChanged.
class KvWidgetListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The most widgets a configuration holds.
    static constexpr int maxWidgetCount = 128;

    enum Column {
        TypeColumn = 0,
        NameColumn = 1,
        SensingModeColumn = 2,
        ElementCountColumn = 3,
        ElementLabelColumn = 4,
        RowCountColumn = 5,
        RowLabelColumn = 6,
        FingerCapacitanceColumn = 7,
        ColumnCount = 8
    };

    KvWidgetListModel(KvConfiguration *configuration, const QPalette *palette, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count, const QModelIndex &destinationParent,
                  int destinationRow) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Appends a widget of the type; false, and nothing changes, once the table holds the most widgets.
    bool addWidget(int type);
    void resetWidgets();

    bool isWidgetRow(const QModelIndex &index) const;
    bool isAddWidgetCell(const QModelIndex &index) const;
    static const QIcon &widgetTypeIcon(KvEnum::WidgetType type);

signals:
    void widgetAdded();
    void widgetLayoutChanged();

public slots:
    void onZedoTuningModeChanged();

private:
    KvWidget *widgetOfRow(int row) const;
    bool isCellEditable(const QModelIndex &index) const;
    QVariant widgetData(const QModelIndex &index, int role) const;
    QVariant widgetValue(const KvWidget &widget, int column, int role) const;
    QVariant addRowData(int column, int role) const;
    QVariant titleData(int column, int role) const;
    QString elementLabel(const KvWidget &widget) const;
    QString secondElementLabel(const KvWidget &widget) const;
    QString fingerCapacitanceText(const KvWidget &widget) const;
    bool isFingerCapacitanceEditable(const KvWidget &widget) const;
    bool renameWidget(KvWidget *widget, const QString &name);
    bool setElementCount(KvWidget *widget, int column, int count);
    bool changeSensingMode(int widgetIndex, KvEnum::SensingMode mode);

    KvConfiguration *m_configuration;
    int m_pendingWidgetType = 0;
    const QPalette *m_palette;
};

} // namespace tool
} // namespace orvia::plexa
