/*
 * Builds the page of Zedo scan, IDAC and shield settings and ties each input control to one
 * property of the configuration. The constructor creates the controls, binds them, and only then
 * connects the signals that need more than a plain binding. Shield changes lead to new pin
 * assignments, divider changes to a new frequency text, and changes to the tuning properties or
 * the widget layout to a fresh decision on which controls may be edited. The values themselves
 * live in the configuration's property objects, which the slots read back instead of asking the
 * controls.
 */
#include "plexa/ui/KvZedoTab.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvProperty.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"
#include "shell/KvComboBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orvia::plexa::tool {

namespace {

// The context is spelled out and has to match the one in the translation files. QObject's tr would
// look under the class name with its namespaces, a different context.
QString zedoTabText(const char *text)
{
    return QCoreApplication::translate("KvZedoTab", text);
}

} // namespace

KvZedoTab::KvZedoTab(KvConfiguration *configuration, QWidget *parent)
    : KvTabBase(configuration, parent)
{
    // The controls must exist before bindControls passes them on. Connecting the shield signals
    // after the binding means that values put into the controls while binding do not trigger a pin
    // update. Qt also calls slots in connection order, so any handler the binding attached to
    // these signals runs before shieldCountChanged.
    setupUi();
    bindControls();

    const common::KvProperties *zedo = configuration->zedoProperties();
    connect(groupBoxShieldEnable, &QGroupBox::toggled, this, &KvZedoTab::shieldCountChanged);
    connect(checkBoxShieldTankEnable, &QAbstractButton::toggled, this, &KvZedoTab::shieldCountChanged);
    connect(spinBoxShieldCount, QOverload<int>::of(&QSpinBox::valueChanged), this, &KvZedoTab::shieldCountChanged);
    // The constructor does not call this slot itself, so the label keeps the N/A set in
    // retranslateUi until the divider changes or a design is loaded.
    connect(property(zedo, "ZEDO_MOD_CLK_DIVIDER"), &common::KvProperty::valueChanged, this,
            &KvZedoTab::onActualModClockChanged);
    connect(configuration, &KvConfiguration::designLoaded, this, &KvZedoTab::onActualModClockChanged);
    for (const char *id :
         { "ZEDO_AUTOTUNE", "ZEDO_CHARGE_TRANSFER", "ZEDO_IDAC_AUTOCAL_EN", "ZEDO_SHIELD_EN", "ZEDO_SHIELD_TANK_EN" })
        connect(property(zedo, id), &common::KvProperty::valueChanged, this, &KvZedoTab::onZedoTuningModeChanged);
    // The widget layout counts too, because the shield tank rule asks whether there are any Mibo
    // widgets.
    connect(configuration, &KvConfiguration::widgetLayoutChanged, this, &KvZedoTab::onZedoTuningModeChanged);
}

void KvZedoTab::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KvZedoTab"));
    resize(736, 451);
    // Created on the page itself, this becomes its top-level layout. The column layouts are
    // created without a parent and get one when addLayout inserts them.
    horizontalLayout = named(new QHBoxLayout(this), "horizontalLayout");
    verticalLayout = named(new QVBoxLayout(), "verticalLayout");

    groupBoxScanSettings = named(new QGroupBox(this), "groupBoxScanSettings");
    gridLayout = named(new QGridLayout(groupBoxScanSettings), "gridLayout");
    labelModClockDivider = named(new QLabel(groupBoxScanSettings), "labelModClockDivider");
    gridLayout->addWidget(labelModClockDivider, 0, 0, 1, 1);
    lineEditModClockDivider = named(new QLineEdit(groupBoxScanSettings), "lineEditModClockDivider");
    lineEditModClockDivider->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    gridLayout->addWidget(lineEditModClockDivider, 0, 1, 1, 1);
    labelModClockFreq = named(new QLabel(groupBoxScanSettings), "labelModClockFreq");
    gridLayout->addWidget(labelModClockFreq, 1, 0, 1, 1);
    labelModClockFreqValue = named(new QLabel(groupBoxScanSettings), "labelModClockFreqValue");
    gridLayout->addWidget(labelModClockFreqValue, 1, 1, 1, 1);
    labelSensorConnection = named(new QLabel(groupBoxScanSettings), "labelSensorConnection");
    gridLayout->addWidget(labelSensorConnection, 2, 0, 1, 1);
    comboBoxSensorConnection = named(new config_toolkit::KvComboBox(groupBoxScanSettings), "comboBoxSensorConnection");
    gridLayout->addWidget(comboBoxSensorConnection, 2, 1, 1, 1);
    verticalLayout->addWidget(groupBoxScanSettings);

    formLayout_2 = named(new QFormLayout(), "formLayout_2");
    labelIdacConfig = named(new QLabel(this), "labelIdacConfig");
    formLayout_2->setWidget(0, QFormLayout::LabelRole, labelIdacConfig);
    comboBoxIdacConfig = named(new config_toolkit::KvComboBox(this), "comboBoxIdacConfig");
    formLayout_2->setWidget(0, QFormLayout::FieldRole, comboBoxIdacConfig);
    checkBoxIdacAutoCalibrate = named(new QCheckBox(this), "checkBoxIdacAutoCalibrate");
    formLayout_2->setWidget(1, QFormLayout::SpanningRole, checkBoxIdacAutoCalibrate);
    checkBoxIdacCompEnable = named(new QCheckBox(this), "checkBoxIdacCompEnable");
    formLayout_2->setWidget(2, QFormLayout::SpanningRole, checkBoxIdacCompEnable);
    verticalLayout->addLayout(formLayout_2);
    // The expanding spacer takes the spare height, so the settings stay at the top of the column
    // instead of spreading out.
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout->addLayout(verticalLayout);

    verticalLayout_2 = named(new QVBoxLayout(), "verticalLayout_2");
    groupBoxShieldEnable = named(new QGroupBox(this), "groupBoxShieldEnable");
    // The check mark in the group's title is itself the shield switch, bound to ZEDO_SHIELD_EN. Qt
    // disables the controls inside the group when it is unchecked.
    groupBoxShieldEnable->setCheckable(true);
    formLayout_3 = named(new QFormLayout(groupBoxShieldEnable), "formLayout_3");
    checkBoxShieldTankEnable = named(new QCheckBox(groupBoxShieldEnable), "checkBoxShieldTankEnable");
    formLayout_3->setWidget(0, QFormLayout::SpanningRole, checkBoxShieldTankEnable);
    labelShieldDelay = named(new QLabel(groupBoxShieldEnable), "labelShieldDelay");
    formLayout_3->setWidget(1, QFormLayout::LabelRole, labelShieldDelay);
    comboBoxShieldDelay = named(new config_toolkit::KvComboBox(groupBoxShieldEnable), "comboBoxShieldDelay");
    formLayout_3->setWidget(1, QFormLayout::FieldRole, comboBoxShieldDelay);
    labelShieldResistance = named(new QLabel(groupBoxShieldEnable), "labelShieldResistance");
    formLayout_3->setWidget(2, QFormLayout::LabelRole, labelShieldResistance);
    comboBoxShieldResistance = named(new config_toolkit::KvComboBox(groupBoxShieldEnable), "comboBoxShieldResistance");
    formLayout_3->setWidget(2, QFormLayout::FieldRole, comboBoxShieldResistance);
    labelShieldCount = named(new QLabel(groupBoxShieldEnable), "labelShieldCount");
    formLayout_3->setWidget(3, QFormLayout::LabelRole, labelShieldCount);
    spinBoxShieldCount = named(new QSpinBox(groupBoxShieldEnable), "spinBoxShieldCount");
    formLayout_3->setWidget(3, QFormLayout::FieldRole, spinBoxShieldCount);
    verticalLayout_2->addWidget(groupBoxShieldEnable);
    verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout->addLayout(verticalLayout_2);
    // Spare width goes to this spacer, which keeps both columns to the left.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // The order runs down the left column and then the right. Without this list, Tab would follow
    // the order of creation, so a new control belongs here as well as in the layout.
    setTabOrder({ lineEditModClockDivider, comboBoxSensorConnection, comboBoxIdacConfig, checkBoxIdacAutoCalibrate,
                  checkBoxIdacCompEnable, groupBoxShieldEnable, checkBoxShieldTankEnable, comboBoxShieldDelay,
                  comboBoxShieldResistance, spinBoxShieldCount });

    retranslateUi();
    // Qt looks for slots named after the pattern on_objectName_signalName among the children, so
    // this can only run once the controls exist and have their object names.
    QMetaObject::connectSlotsByName(this);
}

void KvZedoTab::retranslateUi()
{
    groupBoxScanSettings->setTitle(zedoTabText("Scan settings"));
    labelModClockDivider->setText(zedoTabText("Modulator clock divider:"));
    labelModClockFreq->setText(zedoTabText("Actual modulator clock frequency (kHz):"));
    // Running this method again puts N/A back over a frequency already shown, so a later call
    // needs onActualModClockChanged after it.
    labelModClockFreqValue->setText(zedoTabText("N/A"));
    labelSensorConnection->setText(zedoTabText("Inactive sensor connection:"));
    labelIdacConfig->setText(zedoTabText("IDAC sensing configuration:"));
    checkBoxIdacAutoCalibrate->setText(zedoTabText("Enable IDAC auto-calibration"));
    // The trailing space is part of the key used to look up the translation; removing it here
    // alone would lose the match.
    checkBoxIdacCompEnable->setText(zedoTabText("Enable compensation IDAC "));
    groupBoxShieldEnable->setTitle(zedoTabText("Enable shield electrode"));
    checkBoxShieldTankEnable->setText(zedoTabText("Enable shield tank (Csh) electrode"));
    labelShieldDelay->setText(zedoTabText("Shield electrode delay:"));
    labelShieldResistance->setText(zedoTabText("Shield SW resistance:"));
    labelShieldCount->setText(zedoTabText("Total shield count:"));
}

void KvZedoTab::bindControls()
{
    // Property ids are plain strings, so the compiler does not catch a misspelt one. An id used
    // here and in the constructor or a slot has to be changed in all those places.
    const common::KvProperties *zedo = configuration->zedoProperties();
    bindLineEdit(intProperty(zedo, "ZEDO_MOD_CLK_DIVIDER"), lineEditModClockDivider);
    bindComboBox(property(zedo, "ZEDO_INACTIVE_SNS_CONNECTION"), comboBoxSensorConnection);
    bindComboBox(property(zedo, "ZEDO_CHARGE_TRANSFER"), comboBoxIdacConfig);
    bindCheckBox(property(zedo, "ZEDO_IDAC_AUTOCAL_EN"), checkBoxIdacAutoCalibrate);
    bindCheckBox(property(zedo, "ZEDO_IDAC_COMP_EN"), checkBoxIdacCompEnable);
    bindGroupBox(property(zedo, "ZEDO_SHIELD_EN"), groupBoxShieldEnable);
    bindCheckBox(property(zedo, "ZEDO_SHIELD_TANK_EN"), checkBoxShieldTankEnable);
    bindComboBox(property(zedo, "ZEDO_SHIELD_DELAY"), comboBoxShieldDelay);
    bindComboBox(property(zedo, "ZEDO_SHIELD_SWITCH_RES"), comboBoxShieldResistance);
    bindSpinBox(property(zedo, "ZEDO_TOTAL_SHIELD_COUNT"), spinBoxShieldCount);
}

// Serves the shield and shield tank switches as well as the count. It takes no argument, so Qt
// drops the bool or int the signals carry.
void KvZedoTab::shieldCountChanged()
{
    configuration->updatePinAssignments();
}

void KvZedoTab::onActualModClockChanged()
{
    // Uses the divider stored in the property, not the text in the line edit, so the frequency
    // belongs to the value the configuration holds.
    labelModClockFreqValue->setText(configuration->modClockFrequencyText(
        property(configuration->zedoProperties(), "ZEDO_MOD_CLK_DIVIDER")->intValue()));
}

void KvZedoTab::onZedoTuningModeChanged()
{
    const common::KvProperties *zedo = configuration->zedoProperties();
    const bool fullAutoTune = isKalibraFullActive();
    const bool sinking
        = property(zedo, "ZEDO_CHARGE_TRANSFER")->intValue() == static_cast<unsigned>(KvEnum::IdacConfig::SINKING);
    // Full auto-tuning locks a setting only once it has the value to be held. With full tuning on
    // and the charge transfer at SINKING, the box stays enabled so the user can leave that mode;
    // any other choice changes the property, brings control back here and disables the box. With
    // full tuning off it is always enabled.
    comboBoxIdacConfig->setEnabled(sinking || !fullAutoTune);
    // The same pattern: under full tuning the check box can still be switched on, and is disabled
    // once auto-calibration is on.
    checkBoxIdacAutoCalibrate->setEnabled(!property(zedo, "ZEDO_IDAC_AUTOCAL_EN")->value().toBool() || !fullAutoTune);
    checkBoxShieldTankEnable->setEnabled(property(zedo, "ZEDO_SHIELD_EN")->value().toBool()
                                         || !configuration->widgetSet()->hasMiboWidgets());
}

} // namespace orvia::plexa::tool

#include "moc_KvZedoTab.cpp"
