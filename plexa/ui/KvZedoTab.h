/*
 * Declares one page of settings widgets on top of KvTabBase: a scan group with line edit,
 * drop-downs and check boxes, and a shield group with its own form layout. The constructor takes
 * the configuration the page works with, and the public slots are the points where outside signals
 * can be connected.
 */
#pragma once

#include "plexa/ui/KvTabBase.h"

// Forward declarations are enough because the class only holds pointers to these widgets; a source
// that calls their members has to include the full Qt headers.
class QCheckBox;
class QFormLayout;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;

namespace orvia::config_toolkit {
// Declared in its own namespace: inside orvia::plexa::tool this would name a different class.
class KvComboBox;
}

namespace orvia::plexa::tool {

// The Zedo Settings page: the self-capacitance scan, IDAC and shield settings.
class KvZedoTab : public KvTabBase
{
    Q_OBJECT

public:
    KvZedoTab(KvConfiguration *configuration, QWidget *parent = nullptr);

public slots:
    // The shield settings decide which pin rows exist.
    void shieldCountChanged();
    void onActualModClockChanged();
    void onZedoTuningModeChanged();

private:
    void setupUi();
    void retranslateUi();
    void bindControls();

    // These pointers have no initial values here, so nothing may read one before it has been
    // assigned.
    QHBoxLayout *horizontalLayout;
    QVBoxLayout *verticalLayout;
    QGroupBox *groupBoxScanSettings;
    QGridLayout *gridLayout;
    QLabel *labelModClockDivider;
    QLineEdit *lineEditModClockDivider;
    QLabel *labelModClockFreq;
    QLabel *labelModClockFreqValue;
    QLabel *labelSensorConnection;
    config_toolkit::KvComboBox *comboBoxSensorConnection;
    QFormLayout *formLayout_2;
    QLabel *labelIdacConfig;
    config_toolkit::KvComboBox *comboBoxIdacConfig;
    QCheckBox *checkBoxIdacAutoCalibrate;
    QCheckBox *checkBoxIdacCompEnable;
    QVBoxLayout *verticalLayout_2;
    QGroupBox *groupBoxShieldEnable;
    QFormLayout *formLayout_3;
    QCheckBox *checkBoxShieldTankEnable;
    QLabel *labelShieldDelay;
    config_toolkit::KvComboBox *comboBoxShieldDelay;
    QLabel *labelShieldResistance;
    config_toolkit::KvComboBox *comboBoxShieldResistance;
    QLabel *labelShieldCount;
    QSpinBox *spinBoxShieldCount;
};

} // namespace orvia::plexa::tool
