/*
 * Builds a page of scan controls in code, binds three of them to properties of the configuration's
 * Mibo set and keeps two derived displays current. User edits reach the properties through the
 * bindings made in the constructor. In the other direction, signals of the configuration and of
 * the divider property drive two slots, one for the enabled state of the finger controls and one
 * for the frequency text. The widgets must exist before anything is bound or refreshed, so
 * setupUi() comes first in the constructor.
 */
#include "plexa/ui/KvMiboTab.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvProperty.h"
#include "plexa/model/KvWidgetSet.h"
#include "shell/KvComboBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orvia::plexa::tool {

namespace {

// Looks texts up under the bare class name. tr() would use the class name with its namespaces, a
// different context, and would miss translations filed under this one.
QString miboTabText(const char *text)
{
    return QCoreApplication::translate("KvMiboTab", text);
}

} // namespace

KvMiboTab::KvMiboTab(KvConfiguration *configuration, QWidget *parent)
    : KvTabBase(configuration, parent)
{
    setupUi();
    const common::KvProperties *mibo = configuration->miboProperties();
    bindLineEdit(intProperty(mibo, "MIBO_MOD_CLK_DIVIDER"), lineEditModClockDivider);
    bindComboBox(property(mibo, "MIBO_MAX_FINGERS"), comboBoxMaxFingers);
    bindCheckBox(property(mibo, "MIBO_IDAC_AUTOCAL_EN"), checkBoxIdacAutoCalibrate);

    // Neither slot is called here, so the frequency reads "N/A" until the divider changes or a
    // design is loaded.
    connect(configuration, &KvConfiguration::widgetLayoutChanged, this, &KvMiboTab::onWidgetLayoutChanged);
    connect(property(mibo, "MIBO_MOD_CLK_DIVIDER"), &common::KvProperty::valueChanged, this,
            &KvMiboTab::onActualModClockChanged);
    // The frequency text comes from the configuration and not from the divider alone, so it is
    // asked for again after a design load even when the divider kept its value.
    connect(configuration, &KvConfiguration::designLoaded, this, &KvMiboTab::onActualModClockChanged);
}

void KvMiboTab::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KvMiboTab"));
    resize(579, 270);
    horizontalLayout = named(new QHBoxLayout(this), "horizontalLayout");
    // Created without a parent, as is formLayout_4; each gets its owner when addLayout() puts it
    // into the enclosing layout.
    verticalLayout = named(new QVBoxLayout(), "verticalLayout");

    groupBoxScanSettings = named(new QGroupBox(this), "groupBoxScanSettings");
    formLayout = named(new QFormLayout(groupBoxScanSettings), "formLayout");
    labelModClockDivider = named(new QLabel(groupBoxScanSettings), "labelModClockDivider");
    formLayout->setWidget(0, QFormLayout::LabelRole, labelModClockDivider);
    lineEditModClockDivider = named(new QLineEdit(groupBoxScanSettings), "lineEditModClockDivider");
    lineEditModClockDivider->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    formLayout->setWidget(0, QFormLayout::FieldRole, lineEditModClockDivider);
    labelModClockFreq = named(new QLabel(groupBoxScanSettings), "labelModClockFreq");
    formLayout->setWidget(1, QFormLayout::LabelRole, labelModClockFreq);
    labelModClockFreqValue = named(new QLabel(groupBoxScanSettings), "labelModClockFreqValue");
    formLayout->setWidget(1, QFormLayout::FieldRole, labelModClockFreqValue);
    verticalLayout->addWidget(groupBoxScanSettings);

    formLayout_4 = named(new QFormLayout(), "formLayout_4");
    labelMaxFingers = named(new QLabel(this), "labelMaxFingers");
    formLayout_4->setWidget(0, QFormLayout::LabelRole, labelMaxFingers);
    comboBoxMaxFingers = named(new config_toolkit::KvComboBox(this), "comboBoxMaxFingers");
    formLayout_4->setWidget(0, QFormLayout::FieldRole, comboBoxMaxFingers);
    checkBoxIdacAutoCalibrate = named(new QCheckBox(this), "checkBoxIdacAutoCalibrate");
    formLayout_4->setWidget(1, QFormLayout::SpanningRole, checkBoxIdacAutoCalibrate);
    verticalLayout->addLayout(formLayout_4);
    // The two expanding spacers take up the spare height and width, which keeps the controls
    // together in the top left corner.
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout->addLayout(verticalLayout);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    setTabOrder({ lineEditModClockDivider, comboBoxMaxFingers, checkBoxIdacAutoCalibrate });

    // Needs every label, the group box and the check box to exist, as it sets their texts through
    // the member pointers.
    retranslateUi();
    QMetaObject::connectSlotsByName(this);
}

// This also puts the frequency back to "N/A", so a call made later has to be followed by
// onActualModClockChanged().
void KvMiboTab::retranslateUi()
{
    groupBoxScanSettings->setTitle(miboTabText("Scan settings"));
    labelModClockDivider->setText(miboTabText("Modulator clock divider:"));
    labelModClockFreq->setText(miboTabText("Actual modulator clock frequency (kHz):"));
    labelModClockFreqValue->setText(miboTabText("N/A"));
    labelMaxFingers->setText(miboTabText("Number of reported fingers:"));
    checkBoxIdacAutoCalibrate->setText(miboTabText("Enable IDAC auto-calibration"));
}

// Only enables or disables the controls; the property for the number of fingers keeps its value
// without a touchpad.
void KvMiboTab::onWidgetLayoutChanged()
{
    const bool miboTouchpad = configuration->widgetSet()->hasMiboTouchpad();
    labelMaxFingers->setEnabled(miboTouchpad);
    comboBoxMaxFingers->setEnabled(miboTouchpad);
}

// Reads the divider from the property and not from the line edit, so half-typed text never enters
// the calculation.
void KvMiboTab::onActualModClockChanged()
{
    labelModClockFreqValue->setText(configuration->modClockFrequencyText(
        property(configuration->miboProperties(), "MIBO_MOD_CLK_DIVIDER")->intValue()));
}

} // namespace orvia::plexa::tool

#include "moc_KvMiboTab.cpp"
