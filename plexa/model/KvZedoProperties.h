/*
 * Gives access to the Zedo parameters as property objects rather than as plain values. The
 * constructor creates them, and the accessors then hand out the same pointers for as long as this
 * object lives, so a caller can read a value, change it or bind a control to it, as the basic tab
 * does with the tuning mode. The Kalibra questions are worked out from that mode at each call.
 * Visibility is brought up to date only when updateProperties is called.
 */
#pragma once

#include "plexa/model/KvBaseProperties.h"
#include "plexa/model/KvEnum.h"
#include "plexa/model/KvPropertyBool.h"
#include "plexa/model/KvPropertyEnum.h"
#include "plexa/model/KvPropertyInt.h"

namespace orvia::plexa {

// The self-capacitance (Zedo) sensing parameters shared by every Zedo widget: tuning mode, modulator clock,
// IDAC arrangement and calibration, reference voltage, shield, switch resistances and timing.
class KvZedoProperties : public KvBaseProperties
{
    Q_OBJECT

public:
    // Without a parent, the creator has to look after the object's lifetime.
    explicit KvZedoProperties(QObject *parent = nullptr);

    // Kalibra sets every tunable parameter (mode HWTH).
    bool isKalibraFull() const;
    // Kalibra sets at least the hardware parameters (mode HW or HWTH).
    bool isKalibraEnabled() const;

    // The property pointers of this object stay the same, so a control bound to one of them keeps
    // its binding after the copy.
    void assign(const KvZedoProperties &other);
    // Shows the multi-frequency divider offsets only while multi-frequency scan is on.
    void updateProperties(KvConfiguration &configuration, bool tunerMode) override;

    // The accessors are const but return pointers to changeable properties, so even a const
    // reference to this class lets a caller alter the parameters. The objects remain part of this
    // one and are not the caller's to delete.
    common::KvPropertyEnum<KvEnum::TuningMode> *autotune() const { return m_autotune; }
    // The constructor limits this value to 1 through 255.
    common::KvPropertyInt *modClkDivider() const { return m_modClkDivider; }
    common::KvPropertyEnum<KvEnum::SensorConnection> *inactiveSnsConnection() const { return m_inactiveSnsConnection; }
    common::KvPropertyEnum<KvEnum::IdacConfig> *chargeTransfer() const { return m_chargeTransfer; }
    common::KvPropertyBool *idacRowColAlignEn() const { return m_idacRowColAlignEn; }
    common::KvPropertyBool *idacAutocalEn() const { return m_idacAutocalEn; }
    common::KvPropertyBool *idacAutogainEn() const { return m_idacAutogainEn; }
    common::KvPropertyEnum<KvEnum::IdacGain> *idacGainInitIndex() const { return m_idacGainInitIndex; }
    common::KvPropertyInt *idacMin() const { return m_idacMin; }
    common::KvPropertyBool *idacCompEn() const { return m_idacCompEn; }
    common::KvPropertyInt *rawcountCalLevel() const { return m_rawcountCalLevel; }
    common::KvPropertyBool *vrefCustom() const { return m_vrefCustom; }
    // Returned whatever vrefCustom says; a caller to whom that flag matters must read it as well.
    common::KvPropertyInt *vref() const { return m_vref; }
    common::KvPropertyBool *shieldEn() const { return m_shieldEn; }
    common::KvPropertyBool *shieldTankEn() const { return m_shieldTankEn; }
    common::KvPropertyEnum<KvEnum::ShieldDelay> *shieldDelay() const { return m_shieldDelay; }
    common::KvPropertyInt *totalShieldCount() const { return m_totalShieldCount; }
    common::KvPropertyEnum<KvEnum::InitSwitchRes> *initSwitchRes() const { return m_initSwitchRes; }
    common::KvPropertyEnum<KvEnum::ShieldSwitchRes> *shieldSwitchRes() const { return m_shieldSwitchRes; }
    common::KvPropertyInt *fineInitTime() const { return m_fineInitTime; }
    common::KvPropertyInt *calibrationError() const { return m_calibrationError; }
    common::KvPropertyInt *rConst() const { return m_rConst; }
    // Both offsets exist and keep their accessors while multi-frequency scan is off; they are then
    // merely hidden.
    common::KvPropertyInt *mfsDividerOffsetF1() const { return m_mfsDividerOffsetF1; }
    common::KvPropertyInt *mfsDividerOffsetF2() const { return m_mfsDividerOffsetF2; }

private:
    // These pointers are set once, in the constructor, and not replaced later. A new property
    // needs its creation and its addProperty call there besides the member and the accessor here.
    common::KvPropertyEnum<KvEnum::TuningMode> *m_autotune;
    common::KvPropertyInt *m_modClkDivider;
    common::KvPropertyEnum<KvEnum::SensorConnection> *m_inactiveSnsConnection;
    common::KvPropertyEnum<KvEnum::IdacConfig> *m_chargeTransfer;
    common::KvPropertyBool *m_idacRowColAlignEn;
    common::KvPropertyBool *m_idacAutocalEn;
    common::KvPropertyBool *m_idacAutogainEn;
    common::KvPropertyEnum<KvEnum::IdacGain> *m_idacGainInitIndex;
    common::KvPropertyInt *m_idacMin;
    common::KvPropertyBool *m_idacCompEn;
    common::KvPropertyInt *m_rawcountCalLevel;
    common::KvPropertyBool *m_vrefCustom;
    common::KvPropertyInt *m_vref;
    common::KvPropertyBool *m_shieldEn;
    common::KvPropertyBool *m_shieldTankEn;
    common::KvPropertyEnum<KvEnum::ShieldDelay> *m_shieldDelay;
    common::KvPropertyInt *m_totalShieldCount;
    common::KvPropertyEnum<KvEnum::InitSwitchRes> *m_initSwitchRes;
    common::KvPropertyEnum<KvEnum::ShieldSwitchRes> *m_shieldSwitchRes;
    common::KvPropertyInt *m_fineInitTime;
    common::KvPropertyInt *m_calibrationError;
    common::KvPropertyInt *m_rConst;
    common::KvPropertyInt *m_mfsDividerOffsetF1;
    common::KvPropertyInt *m_mfsDividerOffsetF2;
};

} // namespace orvia::plexa
