/*
 * Builds a settings page in code, ties its check boxes and line edits to configuration properties,
 * and keeps texts, visibility and enabled state in step with the model. The constructor's order
 * matters: setupUi creates the controls, bindControls hands them to the binding helpers, and the
 * signal connections come last. From then on a signal only says that something changed; the slot
 * reads the current value from the configuration itself. A change of the widget layout decides
 * which filter groups are visible.
 */
#include "plexa/ui/KvGeneralTab.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvProperty.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"
#include "plexa/ui/KvDeferredLayout.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orvia::plexa::tool {

namespace {

// The context is spelled out as the bare class name, so translations of these texts must be filed
// under it. tr(), used in averageFilterText, looks under the class name with its namespaces
// instead.
QString generalTabText(const char *text)
{
    return QCoreApplication::translate("KvGeneralTab", text);
}

QLineEdit *coefficientEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // With the Maximum policy the field never grows past its size hint, and the cap below holds it
    // to 70 pixels where the hint is wider, so a wide column doesn't stretch it.
    edit->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    edit->setMaximumWidth(70);
    return edit;
}

} // namespace

KvGeneralTab::KvGeneralTab(KvConfiguration *configuration, QWidget *parent)
    : KvTabBase(configuration, parent)
{
    setupUi();
    bindControls();

    const common::KvProperties *general = configuration->generalProperties();
    // The constructor doesn't call these slots itself; each runs when its signal first arrives or
    // when other code calls it.
    connect(configuration, &KvConfiguration::widgetLayoutChanged, this, &KvGeneralTab::onWidgetLayoutChanged);
    connect(property(general, "REGULAR_RC_IIR_FILTER_EN"), &common::KvProperty::valueChanged, this,
            &KvGeneralTab::onRegularIirFilterEnableValueChanged);
    connect(property(general, "PROX_RC_IIR_FILTER_EN"), &common::KvProperty::valueChanged, this,
            &KvGeneralTab::onProxIirFilterEnableValueChanged);
    connect(property(general, "REGULAR_RC_AVERAGE_SAMPLE_SIZE"), &common::KvProperty::valueChanged, this,
            &KvGeneralTab::onRegularAverageFilterSampleSizeValueChanged);
    connect(property(general, "PROX_RC_AVERAGE_SAMPLE_SIZE"), &common::KvProperty::valueChanged, this,
            &KvGeneralTab::onProxAverageFilterSampleSizeValueChanged);
    // The tuning mode and the scan setting share one slot, because the state of the
    // multi-frequency check box is worked out from the scan setting and isKalibraFullActive()
    // together.
    connect(property(configuration->zedoProperties(), "ZEDO_AUTOTUNE"), &common::KvProperty::valueChanged, this,
            &KvGeneralTab::onZedoTuningModeChanged);
    connect(property(general, "MULTI_FREQ_SCAN_EN"), &common::KvProperty::valueChanged, this,
            &KvGeneralTab::onZedoTuningModeChanged);
}

void KvGeneralTab::setupUi()
{
    // setupUi runs from the constructor, so a name can be there already only if a base class has
    // set it; such a name is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KvGeneralTab"));
    resize(627, 349);
    // Given the page as parent, this row becomes the page's own layout. The two columns are
    // created without a parent and pass to the row through addLayout.
    horizontalLayout = named(new QHBoxLayout(this), "horizontalLayout");
    verticalLayout = named(new QVBoxLayout(), "verticalLayout");

    groupBoxRegularFilter = named(new QGroupBox(this), "groupBoxRegularFilter");
    gridLayout_2 = named(new QGridLayout(groupBoxRegularFilter), "gridLayout_2");
    checkBoxRegularIirFilterEnable = named(new QCheckBox(groupBoxRegularFilter), "checkBoxRegularIirFilterEnable");
    gridLayout_2->addWidget(checkBoxRegularIirFilterEnable, 0, 0, 1, 1);
    labelRegularIirFilterCoeff = named(new QLabel(groupBoxRegularFilter), "labelRegularIirFilterCoeff");
    gridLayout_2->addWidget(labelRegularIirFilterCoeff, 1, 0, 1, 1);
    lineEditRegularIirFilterCoeff = coefficientEdit(groupBoxRegularFilter, "lineEditRegularIirFilterCoeff");
    gridLayout_2->addWidget(lineEditRegularIirFilterCoeff, 1, 1, 1, 1);
    checkBoxRegularMedianFilterEnable
        = named(new QCheckBox(groupBoxRegularFilter), "checkBoxRegularMedianFilterEnable");
    gridLayout_2->addWidget(checkBoxRegularMedianFilterEnable, 2, 0, 1, 1);
    checkBoxRegularAverageFilterEnable
        = named(new QCheckBox(groupBoxRegularFilter), "checkBoxRegularAverageFilterEnable");
    gridLayout_2->addWidget(checkBoxRegularAverageFilterEnable, 3, 0, 1, 1);
    verticalLayout->addWidget(groupBoxRegularFilter);

    groupBoxProxFilter = named(new QGroupBox(this), "groupBoxProxFilter");
    // The spanning role lets the check boxes use both columns, so only the label sets where the
    // coefficient field starts. In the grid of the regular group the check boxes sit in column 0
    // and widen it for the field as well.
    formLayout = named(new QFormLayout(groupBoxProxFilter), "formLayout");
    checkBoxProxIirFilterEnable = named(new QCheckBox(groupBoxProxFilter), "checkBoxProxIirFilterEnable");
    formLayout->setWidget(0, QFormLayout::SpanningRole, checkBoxProxIirFilterEnable);
    labelProxIirFilterCoeff = named(new QLabel(groupBoxProxFilter), "labelProxIirFilterCoeff");
    formLayout->setWidget(1, QFormLayout::LabelRole, labelProxIirFilterCoeff);
    lineEditProxIirFilterCoeff = coefficientEdit(groupBoxProxFilter, "lineEditProxIirFilterCoeff");
    formLayout->setWidget(1, QFormLayout::FieldRole, lineEditProxIirFilterCoeff);
    checkBoxProxMedianFilterEnable = named(new QCheckBox(groupBoxProxFilter), "checkBoxProxMedianFilterEnable");
    formLayout->setWidget(2, QFormLayout::SpanningRole, checkBoxProxMedianFilterEnable);
    checkBoxProxAverageFilterEnable = named(new QCheckBox(groupBoxProxFilter), "checkBoxProxAverageFilterEnable");
    formLayout->setWidget(3, QFormLayout::SpanningRole, checkBoxProxAverageFilterEnable);
    verticalLayout->addWidget(groupBoxProxFilter);
    // Takes up the spare height, so the groups stay at the top of the column even when one of them
    // is hidden.
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout->addLayout(verticalLayout);

    verticalLayout_2 = named(new QVBoxLayout(), "verticalLayout_2");
    groupBoxBaselineFilter = named(new QGroupBox(this), "groupBoxBaselineFilter");
    groupBoxBaselineFilter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    formLayout_2 = named(new QFormLayout(groupBoxBaselineFilter), "formLayout_2");
    labelRegularBaselineCoeff = named(new QLabel(groupBoxBaselineFilter), "labelRegularBaselineCoeff");
    formLayout_2->setWidget(0, QFormLayout::LabelRole, labelRegularBaselineCoeff);
    lineEditRegularBaselineCoeff = coefficientEdit(groupBoxBaselineFilter, "lineEditRegularBaselineCoeff");
    formLayout_2->setWidget(0, QFormLayout::FieldRole, lineEditRegularBaselineCoeff);
    labelProxBaselineCoeff = named(new QLabel(groupBoxBaselineFilter), "labelProxBaselineCoeff");
    formLayout_2->setWidget(1, QFormLayout::LabelRole, labelProxBaselineCoeff);
    lineEditProxBaselineCoeff = coefficientEdit(groupBoxBaselineFilter, "lineEditProxBaselineCoeff");
    formLayout_2->setWidget(1, QFormLayout::FieldRole, lineEditProxBaselineCoeff);
    verticalLayout_2->addWidget(groupBoxBaselineFilter);
    checkBoxSensorAutoResetEnable = named(new QCheckBox(this), "checkBoxSensorAutoResetEnable");
    verticalLayout_2->addWidget(checkBoxSensorAutoResetEnable);
    checkBoxMultiFreqScanEnable = named(new QCheckBox(this), "checkBoxMultiFreqScanEnable");
    verticalLayout_2->addWidget(checkBoxMultiFreqScanEnable);
    verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout->addLayout(verticalLayout_2);
    // Takes up the spare width, which keeps both columns at the left.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // Focus runs through the regular group, the proximity group and then the baseline
    // coefficients, in the order the controls are created. The auto-reset and multi-frequency
    // check boxes are not listed and keep the place their creation gave them.
    setTabOrder({ checkBoxRegularIirFilterEnable, lineEditRegularIirFilterCoeff, checkBoxRegularMedianFilterEnable,
                  checkBoxRegularAverageFilterEnable, checkBoxProxIirFilterEnable, lineEditProxIirFilterCoeff,
                  checkBoxProxMedianFilterEnable, checkBoxProxAverageFilterEnable, lineEditRegularBaselineCoeff,
                  lineEditProxBaselineCoeff });

    // Has to follow the creation of the last control, since it writes through the pointers set
    // above.
    retranslateUi();
    // Finds only slots named in the form on_object_signal. The slots of this class have other
    // names, so the constructor connects them one by one.
    QMetaObject::connectSlotsByName(this);
}

void KvGeneralTab::retranslateUi()
{
    groupBoxRegularFilter->setTitle(generalTabText("Regular widget raw count filter type"));
    checkBoxRegularIirFilterEnable->setText(generalTabText("Enable IIR filter (First order)"));
    labelRegularIirFilterCoeff->setText(generalTabText("IIR filter raw count coefficient:"));
    checkBoxRegularMedianFilterEnable->setText(generalTabText("Enable median filter (3-sample)"));
    // A starting text only: the sample-size slots replace it with one built from the property.
    // Another call of this method would put the fixed count back until those slots run again.
    checkBoxRegularAverageFilterEnable->setText(generalTabText("Enable average filter (4-sample)"));
    groupBoxProxFilter->setTitle(generalTabText("Proximity widget raw count filter type"));
    checkBoxProxIirFilterEnable->setText(generalTabText("Enable IIR filter (First order)"));
    labelProxIirFilterCoeff->setText(generalTabText("IIR filter raw count coefficient:"));
    checkBoxProxMedianFilterEnable->setText(generalTabText("Enable median filter (3-sample)"));
    checkBoxProxAverageFilterEnable->setText(generalTabText("Enable average filter (4-sample)"));
    groupBoxBaselineFilter->setTitle(generalTabText("Baseline IIR filter settings"));
    labelRegularBaselineCoeff->setText(generalTabText("Regular widget baseline coefficient:"));
    labelProxBaselineCoeff->setText(generalTabText("Proximity widget baseline coefficient:"));
    checkBoxSensorAutoResetEnable->setText(generalTabText("Enable sensor auto-reset"));
    checkBoxMultiFreqScanEnable->setText(generalTabText("Enable multi-frequency scan"));
}

void KvGeneralTab::bindControls()
{
    // Properties are looked up by text identifier, so the compiler can't catch a misspelt one.
    // Coefficients go through intProperty and switches through property, to match the binding
    // helper that takes them.
    const common::KvProperties *general = configuration->generalProperties();
    bindCheckBox(property(general, "REGULAR_RC_IIR_FILTER_EN"), checkBoxRegularIirFilterEnable);
    bindLineEdit(intProperty(general, "REGULAR_IIR_RC_N"), lineEditRegularIirFilterCoeff);
    bindCheckBox(property(general, "REGULAR_RC_MEDIAN_FILTER_EN"), checkBoxRegularMedianFilterEnable);
    bindCheckBox(property(general, "REGULAR_RC_AVERAGE_FILTER_EN"), checkBoxRegularAverageFilterEnable);
    bindCheckBox(property(general, "PROX_RC_IIR_FILTER_EN"), checkBoxProxIirFilterEnable);
    bindLineEdit(intProperty(general, "PROX_IIR_RC_N"), lineEditProxIirFilterCoeff);
    bindCheckBox(property(general, "PROX_RC_MEDIAN_FILTER_EN"), checkBoxProxMedianFilterEnable);
    bindCheckBox(property(general, "PROX_RC_AVERAGE_FILTER_EN"), checkBoxProxAverageFilterEnable);
    bindLineEdit(intProperty(general, "REGULAR_IIR_BL_N"), lineEditRegularBaselineCoeff);
    bindLineEdit(intProperty(general, "PROX_IIR_BL_N"), lineEditProxBaselineCoeff);
    bindCheckBox(property(general, "SENSOR_AUTO_RESET_EN"), checkBoxSensorAutoResetEnable);
    bindCheckBox(property(general, "MULTI_FREQ_SCAN_EN"), checkBoxMultiFreqScanEnable);
}

void KvGeneralTab::onWidgetLayoutChanged()
{
    const KvWidgetSet *widgets = configuration->widgetSet();
    const bool regular = widgets->hasNonProximityWidgets();
    const bool proximity = widgets->hasProximity();
    // A group box shown while the window is hidden has its layout held back during the call.
    // Labels and line edits have no layout of their own, so for them the helper just calls
    // setVisible.
    const auto show = [](QWidget *widget, bool visible) {
        common::setVisibleDeferringLayout(widget, visible, [widget](bool shown) { widget->setVisible(shown); });
    };
    // The baseline group serves both kinds of widget. With regular false and proximity true it
    // stays visible with its proximity row, while its regular row and the regular filter group are
    // hidden. With both false all three groups are hidden.
    show(groupBoxBaselineFilter, regular || proximity);
    show(groupBoxRegularFilter, regular);
    show(labelRegularBaselineCoeff, regular);
    show(lineEditRegularBaselineCoeff, regular);
    show(groupBoxProxFilter, proximity);
    show(labelProxBaselineCoeff, proximity);
    show(lineEditProxBaselineCoeff, proximity);
    onZedoTuningModeChanged();
}

void KvGeneralTab::onRegularIirFilterEnableValueChanged()
{
    // The flag comes from the property and not from the check box, so the row follows a change
    // from any source. Only the enabled state is touched; the coefficient keeps its value while
    // the filter is off.
    const bool enabled = property(configuration->generalProperties(), "REGULAR_RC_IIR_FILTER_EN")->value().toBool();
    labelRegularIirFilterCoeff->setEnabled(enabled);
    lineEditRegularIirFilterCoeff->setEnabled(enabled);
}

void KvGeneralTab::onProxIirFilterEnableValueChanged()
{
    // The proximity filter has its own flag, so its row is switched independently of the regular
    // one.
    const bool enabled = property(configuration->generalProperties(), "PROX_RC_IIR_FILTER_EN")->value().toBool();
    labelProxIirFilterCoeff->setEnabled(enabled);
    lineEditProxIirFilterCoeff->setEnabled(enabled);
}

QString KvGeneralTab::averageFilterText(const char *sampleSizeId) const
{
    // The suffix is added to a translated base text: SAMPLE_2 gives "Enable average filter
    // (2-sample)". Each suffix starts with a space, which a translation has to keep.
    QString text = tr("Enable average filter");
    switch (property(configuration->generalProperties(), sampleSizeId)->intValue()) {
    case static_cast<unsigned>(KvEnum::AverageSampleSize::SAMPLE_2):
        text += tr(" (2-sample)");
        break;
    case static_cast<unsigned>(KvEnum::AverageSampleSize::SAMPLE_4):
        text += tr(" (4-sample)");
        break;
    // A size without a case leaves the text with no count.
    default:
        break;
    }
    return text;
}

void KvGeneralTab::onRegularAverageFilterSampleSizeValueChanged()
{
    // Changes the caption alone; whether the filter is on is bound separately, to
    // REGULAR_RC_AVERAGE_FILTER_EN.
    checkBoxRegularAverageFilterEnable->setText(averageFilterText("REGULAR_RC_AVERAGE_SAMPLE_SIZE"));
}

void KvGeneralTab::onProxAverageFilterSampleSizeValueChanged()
{
    checkBoxProxAverageFilterEnable->setText(averageFilterText("PROX_RC_AVERAGE_SAMPLE_SIZE"));
}

void KvGeneralTab::onZedoTuningModeChanged()
{
    const bool multiFrequency = property(configuration->generalProperties(), "MULTI_FREQ_SCAN_EN")->value().toBool();
    // The box is disabled only when the scan is off and isKalibraFullActive() holds. A scan that
    // is already on keeps it enabled, so the user can still switch it off; doing so changes
    // MULTI_FREQ_SCAN_EN, which runs this slot again and then disables the box if that mode is
    // active.
    checkBoxMultiFreqScanEnable->setEnabled(multiFrequency || !isKalibraFullActive());
}

} // namespace orvia::plexa::tool

#include "moc_KvGeneralTab.cpp"
