/*
 * Declares a settings page that builds its controls in code and offers two slots that refresh what
 * depends on the widget layout and on the modulator clock.
 */
#pragma once

#include "plexa/ui/KvTabBase.h"

class QCheckBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace orvia::config_toolkit {
class KvComboBox;
}

namespace orvia::plexa::tool {

// The Mibo Settings page: the mutual-capacitance scan settings, the reported fingers and IDAC calibration.
class KvMiboTab : public KvTabBase
{
    Q_OBJECT

public:
    KvMiboTab(KvConfiguration *configuration, QWidget *parent = nullptr);

public slots:
    void onWidgetLayoutChanged();
    void onActualModClockChanged();

private:
    void setupUi();
    void retranslateUi();

    // None of these pointers has an initial value; setupUi() fills them all. The Qt parents own
    // the objects, so nothing is deleted through them.
    QHBoxLayout *horizontalLayout;
    QVBoxLayout *verticalLayout;
    QGroupBox *groupBoxScanSettings;
    QFormLayout *formLayout;
    QLabel *labelModClockDivider;
    QLineEdit *lineEditModClockDivider;
    QLabel *labelModClockFreq;
    QLabel *labelModClockFreqValue;
    QFormLayout *formLayout_4;
    QLabel *labelMaxFingers;
    config_toolkit::KvComboBox *comboBoxMaxFingers;
    QCheckBox *checkBoxIdacAutoCalibrate;
};

} // namespace orvia::plexa::tool
