/*
 * Declares a property set that keeps one pointer per parameter and hands it out through an
 * accessor. The accessors return the property object and not its value, so a caller reads a
 * setting with a further call, as in multiFreqScanEn()->get(). The constructor fills the pointers,
 * and assign() works through the base class, which cannot reach these private members, so the
 * pointers stay the same while the contents of the properties change.
 */
#pragma once

#include "plexa/model/KvBaseProperties.h"
#include "plexa/model/KvEnum.h"
#include "plexa/model/KvPropertyBool.h"
#include "plexa/model/KvPropertyEnum.h"
#include "plexa/model/KvPropertyInt.h"

namespace orvia::plexa {

// The configuration-wide parameters of the middleware that belong to no sensing method and no widget: raw
// count and baseline filters, multi-frequency scan, auto-reset, centroid multipliers, references and more.
class KvGeneralProperties : public KvBaseProperties
{
    Q_OBJECT

public:
    // The set is complete when this returns: defaults, groups and coefficient ranges are in place
    // without a separate setup call.
    explicit KvGeneralProperties(QObject *parent = nullptr);

    // Copies every value, project value, default and range of another set, without signals.
    void assign(const KvGeneralProperties &other);
    // Nothing here depends on the rest of the configuration.
    void updateProperties(KvConfiguration &configuration, bool tunerMode) override;

    // The accessors are const, yet the pointers they return are not to const, so a caller holding
    // a const set can still alter the property behind them.
    common::KvPropertyBool *regularRcIirFilterEn() const { return m_regularRcIirFilterEn; }
    common::KvPropertyInt *regularIirRcN() const { return m_regularIirRcN; }
    common::KvPropertyBool *regularRcMedianFilterEn() const { return m_regularRcMedianFilterEn; }
    common::KvPropertyBool *regularRcAverageFilterEn() const { return m_regularRcAverageFilterEn; }
    common::KvPropertyEnum<KvEnum::AverageSampleSize> *regularRcAverageSampleSize() const
    {
        return m_regularRcAverageSampleSize;
    }
    common::KvPropertyBool *proxRcIirFilterEn() const { return m_proxRcIirFilterEn; }
    common::KvPropertyInt *proxIirRcN() const { return m_proxIirRcN; }
    common::KvPropertyBool *proxRcMedianFilterEn() const { return m_proxRcMedianFilterEn; }
    common::KvPropertyBool *proxRcAverageFilterEn() const { return m_proxRcAverageFilterEn; }
    common::KvPropertyEnum<KvEnum::AverageSampleSize> *proxRcAverageSampleSize() const
    {
        return m_proxRcAverageSampleSize;
    }
    // The range set for the baseline coefficients is 1 to 255, wider than the 1 to 128 of
    // regularIirRcN() and proxIirRcN().
    common::KvPropertyInt *regularIirBlN() const { return m_regularIirBlN; }
    common::KvPropertyEnum<KvEnum::IirBaselineFilter> *regularIirBlType() const { return m_regularIirBlType; }
    common::KvPropertyInt *proxIirBlN() const { return m_proxIirBlN; }
    common::KvPropertyEnum<KvEnum::IirBaselineFilter> *proxIirBlType() const { return m_proxIirBlType; }
    // KvMiboProperties::updateProperties() reads this value to show or hide its divider offsets,
    // so it has to run after a change here for the two sets to agree.
    common::KvPropertyBool *multiFreqScanEn() const { return m_multiFreqScanEn; }
    common::KvPropertyBool *sensorAutoResetEn() const { return m_sensorAutoResetEn; }
    common::KvPropertyEnum<KvEnum::CentroidMultiplier> *sliderMultiplier() const { return m_sliderMultiplier; }
    common::KvPropertyEnum<KvEnum::CentroidMultiplier> *touchpadMultiplier() const { return m_touchpadMultiplier; }
    common::KvPropertyInt *blockAnalogWakeupDelayUs() const { return m_blockAnalogWakeupDelayUs; }
    // The voltage and current references offer the same choices but use different tables. The
    // macro prefix belongs to the table, so macroName() gives a different text for the same
    // ReferenceSource value, and the two tables must not be swapped.
    common::KvPropertyEnum<KvEnum::ReferenceSource> *vrefSource() const { return m_vrefSource; }
    common::KvPropertyEnum<KvEnum::ReferenceSource> *irefSource() const { return m_irefSource; }
    common::KvPropertyInt *proxTouchCoeff() const { return m_proxTouchCoeff; }
    common::KvPropertyInt *numCentroids() const { return m_numCentroids; }

private:
    // These pointers have no initializers here, so the constructor has to set each of them; one
    // left out would hold an indeterminate address that its accessor passes on.
    common::KvPropertyBool *m_regularRcIirFilterEn;
    common::KvPropertyInt *m_regularIirRcN;
    common::KvPropertyBool *m_regularRcMedianFilterEn;
    common::KvPropertyBool *m_regularRcAverageFilterEn;
    common::KvPropertyEnum<KvEnum::AverageSampleSize> *m_regularRcAverageSampleSize;
    common::KvPropertyBool *m_proxRcIirFilterEn;
    common::KvPropertyInt *m_proxIirRcN;
    common::KvPropertyBool *m_proxRcMedianFilterEn;
    common::KvPropertyBool *m_proxRcAverageFilterEn;
    common::KvPropertyEnum<KvEnum::AverageSampleSize> *m_proxRcAverageSampleSize;
    common::KvPropertyInt *m_regularIirBlN;
    common::KvPropertyEnum<KvEnum::IirBaselineFilter> *m_regularIirBlType;
    common::KvPropertyInt *m_proxIirBlN;
    common::KvPropertyEnum<KvEnum::IirBaselineFilter> *m_proxIirBlType;
    common::KvPropertyBool *m_multiFreqScanEn;
    common::KvPropertyBool *m_sensorAutoResetEn;
    common::KvPropertyEnum<KvEnum::CentroidMultiplier> *m_sliderMultiplier;
    common::KvPropertyEnum<KvEnum::CentroidMultiplier> *m_touchpadMultiplier;
    common::KvPropertyInt *m_blockAnalogWakeupDelayUs;
    common::KvPropertyEnum<KvEnum::ReferenceSource> *m_vrefSource;
    common::KvPropertyEnum<KvEnum::ReferenceSource> *m_irefSource;
    common::KvPropertyInt *m_proxTouchCoeff;
    common::KvPropertyInt *m_numCentroids;
};

} // namespace orvia::plexa
