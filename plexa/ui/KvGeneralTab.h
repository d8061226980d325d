/*
 * Declares a settings page whose controls are built, labelled and bound once, during construction.
 * After that its public slots do the work, and averageFilterText supplies the caption for the two
 * that follow a sample size.
 */
#pragma once

#include "plexa/ui/KvTabBase.h"

class QCheckBox;
class QFormLayout;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSpacerItem;
class QVBoxLayout;

namespace orvia::plexa::tool {

// The General page: the raw-count filters of regular and proximity widgets, the baseline filter coefficients,
// sensor auto-reset and multi-frequency scan.
class KvGeneralTab : public KvTabBase
{
    Q_OBJECT

public:
    // The configuration must not be null, as the constructor uses it at once, and it must stay
    // valid for as long as the slots can run.
    KvGeneralTab(KvConfiguration *configuration, QWidget *parent = nullptr);

public slots:
    // The slots take no arguments and read the current state, so repeating a call gives the same
    // result.
    void onWidgetLayoutChanged();
    void onRegularIirFilterEnableValueChanged();
    void onProxIirFilterEnableValueChanged();
    void onRegularAverageFilterSampleSizeValueChanged();
    void onProxAverageFilterSampleSizeValueChanged();
    void onZedoTuningModeChanged();

private:
    void setupUi();
    void retranslateUi();
    void bindControls();
    // sampleSizeId must name a property of the general set.
    QString averageFilterText(const char *sampleSizeId) const;

    // setupUi assigns all of these. The controls are descendants of the page, so Qt deletes them
    // with it.
    QHBoxLayout *horizontalLayout;
    QVBoxLayout *verticalLayout;
    QGroupBox *groupBoxRegularFilter;
    QGridLayout *gridLayout_2;
    QCheckBox *checkBoxRegularIirFilterEnable;
    QLabel *labelRegularIirFilterCoeff;
    QLineEdit *lineEditRegularIirFilterCoeff;
    QCheckBox *checkBoxRegularMedianFilterEnable;
    QCheckBox *checkBoxRegularAverageFilterEnable;
    QGroupBox *groupBoxProxFilter;
    QFormLayout *formLayout;
    QCheckBox *checkBoxProxIirFilterEnable;
    QLabel *labelProxIirFilterCoeff;
    QLineEdit *lineEditProxIirFilterCoeff;
    QCheckBox *checkBoxProxMedianFilterEnable;
    QCheckBox *checkBoxProxAverageFilterEnable;
    QVBoxLayout *verticalLayout_2;
    QGroupBox *groupBoxBaselineFilter;
    QFormLayout *formLayout_2;
    QLabel *labelRegularBaselineCoeff;
    QLineEdit *lineEditRegularBaselineCoeff;
    QLabel *labelProxBaselineCoeff;
    QLineEdit *lineEditProxBaselineCoeff;
    QCheckBox *checkBoxSensorAutoResetEnable;
    QCheckBox *checkBoxMultiFreqScanEnable;
};

} // namespace orvia::plexa::tool
