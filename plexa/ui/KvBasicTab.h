/*
 * Declares a page that shows a list model in a table view and hands both out as plain pointers.
 * The main window creates the page with its tab widget as parent.
 */
#pragma once

#include "plexa/ui/KvTabBase.h"

// Forward declarations are enough while the header holds only pointers to these classes; code that
// calls into them needs their own headers.
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvia::config_toolkit {
class KvComboBox;
}

namespace orvia::plexa {

namespace common {
class KvTableView;
}

namespace tool {

class KvWidgetListModel;

// The Basic tab: the widget table with buttons to move and delete widgets, the Zedo tuning mode, and the
// counts of electrodes and required pins.
class KvBasicTab : public KvTabBase
{
    Q_OBJECT

public:
    KvBasicTab(KvConfiguration *configuration, QWidget *parent = nullptr);

    KvWidgetListModel *widgetListModel() const { return m_model; }
    common::KvTableView *widgetTable() const { return tableWidgets; }

public slots:
    // These names lack Qt's on_object_signal form, so connecting by name can't find them; each
    // slot needs an explicit connection.
    void onWidgetAdded();
    void onWidgetLayoutChanged();
    void onWidgetMoveUpClicked();
    void onWidgetMoveDownClicked();
    void onWidgetDeleteClicked();
    void onWidgetSelectionChanged();

private:
    void setupUi();
    void retranslateUi();
    void setupTable();
    void updateSpans();
    void updateSensorResources();
    void moveSelectedWidgets(int offset);
    // The list is returned by value, so it doesn't follow later changes of the selection.
    QList<int> selectedRows() const;

    // The pointers down to m_model have no default value and mustn't be read before they are
    // assigned; m_model starts as null.
    QVBoxLayout *verticalLayout;
    QHBoxLayout *horizontalLayout;
    QPushButton *buttonMoveWidgetUp;
    QPushButton *buttonMoveWidgetDown;
    QPushButton *buttonDeleteWidget;
    QLabel *labelZedoTuningMode;
    config_toolkit::KvComboBox *comboBoxZedoTuningMode;
    common::KvTableView *tableWidgets;
    QGroupBox *m_grpSensorResources;
    QHBoxLayout *horizontalLayout_2;
    QLabel *labelZedoElectrodes;
    QLabel *labelZedoElectrodesValue;
    QLabel *labelMiboElectrodes;
    QLabel *labelMiboElectrodesValue;
    QLabel *labelPinsRequired;
    QLabel *labelPinsRequiredValue;
    KvWidgetListModel *m_model = nullptr;
};

} // namespace tool
} // namespace orvia::plexa
