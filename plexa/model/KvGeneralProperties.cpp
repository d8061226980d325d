/*
 * Builds the configuration-wide parameter set, in which each parameter is a property object with
 * an upper-case name, a translated label and a default value. The constructor creates all the
 * properties first, then places them in titled groups, and last sets the ranges of the filter
 * coefficients. Enumerated parameters take their choices from process-wide KvEnumTable objects
 * that several properties can share. Copying is left to the base class through assign(), and
 * updateProperties() has no work to do. Other sets read values from this one, as KvMiboProperties
 * does with the multi-frequency switch.
 */
#include "plexa/model/KvGeneralProperties.h"

#include "plexa/model/KvPropertyGroup.h"

namespace orvia::plexa {

using namespace common;

namespace {

using AverageSampleSizeTable = KvEnumTable<KvEnum::AverageSampleSize>;
using IirBaselineFilterTable = KvEnumTable<KvEnum::IirBaselineFilter>;
using CentroidMultiplierTable = KvEnumTable<KvEnum::CentroidMultiplier>;

} // namespace

// The initializers follow one pattern: name, translated label, default, then the table for an
// enumeration, and this object last. The list runs in the order of the declarations in the header,
// which is the order C++ initializes members in whatever the list says, so a new property belongs
// at the same place in both. tr() is evaluated here, so the labels are in the language installed
// when the object is constructed. Properties with a common table, such as the slider and touchpad
// multipliers, are still separate objects with their own selection.
KvGeneralProperties::KvGeneralProperties(QObject *parent)
    : KvBaseProperties("GeneralProperties", tr("General properties"), parent)
    , m_regularRcIirFilterEn(
          new KvPropertyBool(QStringLiteral("REGULAR_RC_IIR_FILTER_EN"), tr("Enable regular IIR filter"), false, this))
    , m_regularIirRcN(new KvPropertyInt(QStringLiteral("REGULAR_IIR_RC_N"),
                                        tr("Regular IIR filter raw count coefficient"), 128, this))
    , m_regularRcMedianFilterEn(new KvPropertyBool(QStringLiteral("REGULAR_RC_MEDIAN_FILTER_EN"),
                                                   tr("Enable regular median filter"), false, this))
    , m_regularRcAverageFilterEn(new KvPropertyBool(QStringLiteral("REGULAR_RC_AVERAGE_FILTER_EN"),
                                                    tr("Enable regular average filter"), false, this))
    , m_regularRcAverageSampleSize(new KvPropertyEnum<KvEnum::AverageSampleSize>(
          QStringLiteral("REGULAR_RC_AVERAGE_SAMPLE_SIZE"), tr("Regular average filter sample size"),
          KvEnum::AverageSampleSize::SAMPLE_4, AverageSampleSizeTable::instance(), this))
    , m_proxRcIirFilterEn(
          new KvPropertyBool(QStringLiteral("PROX_RC_IIR_FILTER_EN"), tr("Enable proximity IIR filter"), false, this))
    , m_proxIirRcN(new KvPropertyInt(QStringLiteral("PROX_IIR_RC_N"), tr("Proximity IIR filter raw count coefficient"),
                                     128, this))
    , m_proxRcMedianFilterEn(new KvPropertyBool(QStringLiteral("PROX_RC_MEDIAN_FILTER_EN"),
                                                tr("Enable proximity median filter"), false, this))
    , m_proxRcAverageFilterEn(new KvPropertyBool(QStringLiteral("PROX_RC_AVERAGE_FILTER_EN"),
                                                 tr("Enable proximity average filter"), false, this))
    , m_proxRcAverageSampleSize(new KvPropertyEnum<KvEnum::AverageSampleSize>(
          QStringLiteral("PROX_RC_AVERAGE_SAMPLE_SIZE"), tr("Proximity average filter sample size"),
          KvEnum::AverageSampleSize::SAMPLE_4, AverageSampleSizeTable::instance(), this))
    , m_regularIirBlN(
          new KvPropertyInt(QStringLiteral("REGULAR_IIR_BL_N"), tr("Regular widget baseline coefficient"), 1, this))
    , m_regularIirBlType(new KvPropertyEnum<KvEnum::IirBaselineFilter>(
          QStringLiteral("REGULAR_IIR_BL_TYPE"), tr("Regular widget baseline type"),
          KvEnum::IirBaselineFilter::PERFORMANCE, IirBaselineFilterTable::instance(), this))
    , m_proxIirBlN(
          new KvPropertyInt(QStringLiteral("PROX_IIR_BL_N"), tr("Proximity widget baseline coefficient"), 1, this))
    , m_proxIirBlType(new KvPropertyEnum<KvEnum::IirBaselineFilter>(
          QStringLiteral("PROX_IIR_BL_TYPE"), tr("Proximity widget baseline type"),
          KvEnum::IirBaselineFilter::PERFORMANCE, IirBaselineFilterTable::instance(), this))
    , m_multiFreqScanEn(
          new KvPropertyBool(QStringLiteral("MULTI_FREQ_SCAN_EN"), tr("Enable multi-frequency scan"), false, this))
    , m_sensorAutoResetEn(
          new KvPropertyBool(QStringLiteral("SENSOR_AUTO_RESET_EN"), tr("Enable sensor auto-reset"), false, this))
    , m_sliderMultiplier(new KvPropertyEnum<KvEnum::CentroidMultiplier>(
          QStringLiteral("SLIDER_MULTIPLIER"), tr("Slider centroid multiplier method"),
          KvEnum::CentroidMultiplier::SNS_NUM_MINUS_1, CentroidMultiplierTable::instance(), this))
    , m_touchpadMultiplier(new KvPropertyEnum<KvEnum::CentroidMultiplier>(
          QStringLiteral("TOUCHPAD_MULTIPLIER"), tr("Touchpad centroid multiplier method"),
          KvEnum::CentroidMultiplier::SNS_NUM_MINUS_1, CentroidMultiplierTable::instance(), this))
    , m_blockAnalogWakeupDelayUs(
          new KvPropertyInt(QStringLiteral("BLOCK_ANALOG_WAKEUP_DELAY_US"), tr("Analog wakeup delay"), 25, this))
    , m_vrefSource(
          new KvPropertyEnum<KvEnum::ReferenceSource>(QStringLiteral("VREF_SOURCE"), tr("Voltage reference source"),
                                                      KvEnum::ReferenceSource::SRSS, voltageReferenceTable(), this))
    , m_irefSource(
          new KvPropertyEnum<KvEnum::ReferenceSource>(QStringLiteral("IREF_SOURCE"), tr("Current reference source"),
                                                      KvEnum::ReferenceSource::SRSS, currentReferenceTable(), this))
    , m_proxTouchCoeff(
          new KvPropertyInt(QStringLiteral("PROX_TOUCH_COEFF"), tr("Proximity touch coefficient"), 300, this))
    , m_numCentroids(new KvPropertyInt(QStringLiteral("NUM_CENTROIDS"), tr("Number of reported centroids"), 1, this))
{
    (new KvPropertyGroup(this, tr("Regular widget raw count filter parameters")))
        ->addProperty(m_regularRcIirFilterEn)
        ->addProperty(m_regularIirRcN)
        ->addProperty(m_regularRcMedianFilterEn)
        ->addProperty(m_regularRcAverageFilterEn)
        ->addProperty(m_regularRcAverageSampleSize);
    (new KvPropertyGroup(this, tr("Proximity widget raw count filter parameters")))
        ->addProperty(m_proxRcIirFilterEn)
        ->addProperty(m_proxIirRcN)
        ->addProperty(m_proxRcMedianFilterEn)
        ->addProperty(m_proxRcAverageFilterEn)
        ->addProperty(m_proxRcAverageSampleSize);
    (new KvPropertyGroup(this, tr("Baseline IIR filter parameters")))
        ->addProperty(m_regularIirBlN)
        ->addProperty(m_regularIirBlType)
        ->addProperty(m_proxIirBlN)
        ->addProperty(m_proxIirBlType);
    (new KvPropertyGroup(this, tr("Advanced parameters")))
        ->addProperty(m_multiFreqScanEn)
        ->addProperty(m_sensorAutoResetEn)
        ->addProperty(m_sliderMultiplier)
        ->addProperty(m_touchpadMultiplier)
        ->addProperty(m_blockAnalogWakeupDelayUs)
        ->addProperty(m_vrefSource)
        ->addProperty(m_irefSource)
        ->addProperty(m_proxTouchCoeff);
    // This property goes into the set itself and not into a group, so none of the group titles
    // above covers it.
    addProperty(m_numCentroids);

    // The default of 128 is the top of this range. Integer properties without a setRange() call
    // here, such as the wakeup delay with its default of 25, get no range from this constructor.
    m_regularIirRcN->setRange(1, 128);
    m_proxIirRcN->setRange(1, 128);
    // The baseline coefficients start at the other end, with a default of 1 at the bottom of the
    // range, and their upper limit is 255 where the raw count coefficients stop at 128.
    m_regularIirBlN->setRange(1, 255);
    m_proxIirBlN->setRange(1, 255);
}

void KvGeneralProperties::assign(const KvGeneralProperties &other)
{
    // Both sides were built by the same constructor, which has no conditional steps, so they hold
    // the same properties added in the same order when the base class copies between them.
    assignProperties(other);
}

// The parameters stay unnamed because they are unused. The multi-frequency switch of this set does
// affect the Mibo divider offsets, but that dependency is handled on the other side, in
// KvMiboProperties::updateProperties().
void KvGeneralProperties::updateProperties(KvConfiguration &, bool) { }

} // namespace orvia::plexa

#include "moc_KvGeneralProperties.cpp"
