/*
 * Declares the Mibo counterpart of KvGeneralProperties, with the same scheme of private property
 * pointers and accessors that return the property itself. The constructor sets all the pointers,
 * assign() copies from another set of this class, and updateProperties() derives visibility from
 * the general properties of the configuration passed in. That last step makes the set depend on
 * the general properties, so it should follow any change to them.
 */
#pragma once

#include "plexa/model/KvBaseProperties.h"
#include "plexa/model/KvEnum.h"
#include "plexa/model/KvPropertyBool.h"
#include "plexa/model/KvPropertyEnum.h"
#include "plexa/model/KvPropertyInt.h"

namespace orvia::plexa {

// The mutual-capacitance (Mibo) sensing parameters shared by every Mibo widget: modulator clock, reported
// fingers, IDAC gain and calibration, switch resistances, timing and multi-frequency offsets.
class KvMiboProperties : public KvBaseProperties
{
    Q_OBJECT

public:
    explicit KvMiboProperties(QObject *parent = nullptr);

    // Delegates to the base class, as KvGeneralProperties::assign() does. It does not call
    // updateProperties(), so visibility is not worked out again from the configuration here.
    void assign(const KvMiboProperties &other);
    // Shows the multi-frequency divider offsets only while multi-frequency scan is on.
    void updateProperties(KvConfiguration &configuration, bool tunerMode) override;

    common::KvPropertyInt *modClkDivider() const { return m_modClkDivider; }
    // An integer property that offers the listed choices 1, 2 and 3 and starts at 3.
    common::KvPropertyInt *maxFingers() const { return m_maxFingers; }
    common::KvPropertyEnum<KvEnum::IdacGain> *idacGainInitIndex() const { return m_idacGainInitIndex; }
    common::KvPropertyBool *idacAutocalEn() const { return m_idacAutocalEn; }
    common::KvPropertyInt *rawcountCalLevel() const { return m_rawcountCalLevel; }
    common::KvPropertyEnum<KvEnum::InitSwitchRes> *initSwitchRes() const { return m_initSwitchRes; }
    common::KvPropertyEnum<KvEnum::InitSwitchRes> *scanSwitchRes() const { return m_scanSwitchRes; }
    common::KvPropertyEnum<KvEnum::ShieldSwitchRes> *initShieldSwitchRes() const { return m_initShieldSwitchRes; }
    common::KvPropertyEnum<KvEnum::ShieldSwitchRes> *scanShieldSwitchRes() const { return m_scanShieldSwitchRes; }
    common::KvPropertyInt *fineInitTime() const { return m_fineInitTime; }
    common::KvPropertyInt *calibrationError() const { return m_calibrationError; }
    // This offset and the next are hidden while multi-frequency scan is off, but the accessors
    // return them in either case.
    common::KvPropertyInt *mfsDividerOffsetF1() const { return m_mfsDividerOffsetF1; }
    common::KvPropertyInt *mfsDividerOffsetF2() const { return m_mfsDividerOffsetF2; }

private:
    // The constructor assigns these in its body and not in an initializer list, so their order
    // here does not have to match the order of creation.
    common::KvPropertyInt *m_modClkDivider;
    common::KvPropertyInt *m_maxFingers;
    common::KvPropertyEnum<KvEnum::IdacGain> *m_idacGainInitIndex;
    common::KvPropertyBool *m_idacAutocalEn;
    common::KvPropertyInt *m_rawcountCalLevel;
    common::KvPropertyEnum<KvEnum::InitSwitchRes> *m_initSwitchRes;
    common::KvPropertyEnum<KvEnum::InitSwitchRes> *m_scanSwitchRes;
    common::KvPropertyEnum<KvEnum::ShieldSwitchRes> *m_initShieldSwitchRes;
    common::KvPropertyEnum<KvEnum::ShieldSwitchRes> *m_scanShieldSwitchRes;
    common::KvPropertyInt *m_fineInitTime;
    common::KvPropertyInt *m_calibrationError;
    common::KvPropertyInt *m_mfsDividerOffsetF1;
    common::KvPropertyInt *m_mfsDividerOffsetF2;
};

} // namespace orvia::plexa
