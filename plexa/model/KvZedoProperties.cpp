/*
 * Creates the Zedo parameters with their defaults, sorts them into hardware, general, shield and
 * advanced groups, and adjusts what is visible. The constructor makes each property, keeps its
 * pointer in a member and adds it to a group; the later methods work on those same objects. The
 * tuning mode drives the two Kalibra questions, while the multi-frequency flag of the general
 * properties drives the visibility of the divider offsets.
 */
#include "plexa/model/KvZedoProperties.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvPropertyGroup.h"

namespace orvia::plexa {

using namespace common;

// The member pointers have no initial values in the class, so each must be set here before its
// accessor is used. The upper-case strings are fixed keys, left out of translation; only the
// labels beside them pass through tr.
KvZedoProperties::KvZedoProperties(QObject *parent)
    : KvBaseProperties("ZedoProperties", tr("Zedo parameters"), parent)
{
    // The groups are kept in local pointers only; later code in this class reaches the properties
    // through the members, not through their group.
    auto *hardware = new KvPropertyGroup(this, tr("Zedo hardware parameters"));
    // With HWTH as the default, isKalibraFull and isKalibraEnabled are both true for a newly built
    // object.
    m_autotune = new KvPropertyEnum<KvEnum::TuningMode>(QStringLiteral("ZEDO_AUTOTUNE"), tr("Zedo Tuning Mode"),
                                                        KvEnum::TuningMode::HWTH,
                                                        KvEnumTable<KvEnum::TuningMode>::instance(), this);
    m_modClkDivider
        = new KvPropertyInt(QStringLiteral("ZEDO_MOD_CLK_DIVIDER"), tr("Zedo modulator clock divider"), 2, this);
    hardware->addProperty(m_autotune)->addProperty(m_modClkDivider);

    auto *general = new KvPropertyGroup(this, tr("Zedo general parameters"));
    m_inactiveSnsConnection = new KvPropertyEnum<KvEnum::SensorConnection>(
        QStringLiteral("ZEDO_INACTIVE_SNS_CONNECTION"), tr("Zedo Inactive sensor connection"),
        KvEnum::SensorConnection::GROUND, KvEnumTable<KvEnum::SensorConnection>::instance(), this);
    m_chargeTransfer = new KvPropertyEnum<KvEnum::IdacConfig>(
        QStringLiteral("ZEDO_CHARGE_TRANSFER"), tr("Zedo IDAC sensing configuration"), KvEnum::IdacConfig::SOURCING,
        KvEnumTable<KvEnum::IdacConfig>::instance(), this);
    m_idacRowColAlignEn = new KvPropertyBool(QStringLiteral("ZEDO_IDAC_ROW_COL_ALIGN_EN"),
                                             tr("Align IDAC rows and columns"), true, this);
    m_idacAutocalEn = new KvPropertyBool(QStringLiteral("ZEDO_IDAC_AUTOCAL_EN"),
                                         tr("Enable Zedo IDAC auto-calibration"), true, this);
    m_idacAutogainEn
        = new KvPropertyBool(QStringLiteral("ZEDO_IDAC_AUTOGAIN_EN"), tr("Enable Zedo IDAC Gain Auto"), true, this);
    m_idacGainInitIndex = new KvPropertyEnum<KvEnum::IdacGain>(
        QStringLiteral("ZEDO_IDAC_GAIN_INIT_INDEX"), tr("Zedo IDAC Gain Auto default index"),
        KvEnum::IdacGain::GAIN_2400, KvEnumTable<KvEnum::IdacGain>::instance(), this);
    m_idacMin = new KvPropertyInt(QStringLiteral("ZEDO_IDAC_MIN"), tr("Zedo IDAC minimal value"), 20, this);
    m_idacCompEn = new KvPropertyBool(QStringLiteral("ZEDO_IDAC_COMP_EN"), tr("Enable compensation IDAC"), true, this);
    m_rawcountCalLevel = new KvPropertyInt(QStringLiteral("ZEDO_RAWCOUNT_CAL_LEVEL"),
                                           tr("Zedo raw count calibration level"), 85, this);
    // This flag and the voltage below are independent here: the flag starts false while the
    // voltage already holds 1219 mV, and neither is changed or hidden by this class when the other
    // changes.
    m_vrefCustom = new KvPropertyBool(QStringLiteral("ZEDO_VREF_CUSTOM"), tr("Specify custom Zedo reference voltage"),
                                      false, this);
    m_vref = new KvPropertyInt(QStringLiteral("ZEDO_VREF"), tr("Zedo reference voltage (mV)"), 1219, this);
    general->addProperty(m_inactiveSnsConnection)
        ->addProperty(m_chargeTransfer)
        ->addProperty(m_idacRowColAlignEn)
        ->addProperty(m_idacAutocalEn)
        ->addProperty(m_idacAutogainEn)
        ->addProperty(m_idacGainInitIndex)
        ->addProperty(m_idacMin)
        ->addProperty(m_idacCompEn)
        ->addProperty(m_rawcountCalLevel)
        ->addProperty(m_vrefCustom)
        ->addProperty(m_vref);

    auto *shield = new KvPropertyGroup(this, tr("Zedo shield parameters"));
    m_shieldEn = new KvPropertyBool(QStringLiteral("ZEDO_SHIELD_EN"), tr("Enable Zedo shield electrode"), false, this);
    m_shieldTankEn = new KvPropertyBool(QStringLiteral("ZEDO_SHIELD_TANK_EN"), tr("Enable Zedo shield tank electrode"),
                                        false, this);
    m_shieldDelay = new KvPropertyEnum<KvEnum::ShieldDelay>(QStringLiteral("ZEDO_SHIELD_DELAY"),
                                                            tr("Zedo shield delay"), KvEnum::ShieldDelay::DELAY_0NS,
                                                            KvEnumTable<KvEnum::ShieldDelay>::instance(), this);
    // The count starts at 1 although the shield starts disabled, so the count alone does not tell
    // whether a shield is in use; m_shieldEn does.
    m_totalShieldCount
        = new KvPropertyInt(QStringLiteral("ZEDO_TOTAL_SHIELD_COUNT"), tr("Total shield count"), 1, this);
    shield->addProperty(m_shieldEn)
        ->addProperty(m_shieldTankEn)
        ->addProperty(m_shieldDelay)
        ->addProperty(m_totalShieldCount);

    auto *advanced = new KvPropertyGroup(this, tr("Zedo advanced parameters"));
    m_initSwitchRes = new KvPropertyEnum<KvEnum::InitSwitchRes>(
        QStringLiteral("ZEDO_INIT_SWITCH_RES"), tr("Zedo init switch resistance"), KvEnum::InitSwitchRes::MEDIUM,
        KvEnumTable<KvEnum::InitSwitchRes>::instance(), this);
    // The init and shield resistances both start at MEDIUM but have separate enum types, each with
    // its own table.
    m_shieldSwitchRes = new KvPropertyEnum<KvEnum::ShieldSwitchRes>(
        QStringLiteral("ZEDO_SHIELD_SWITCH_RES"), tr("Zedo shield switch resistance"), KvEnum::ShieldSwitchRes::MEDIUM,
        KvEnumTable<KvEnum::ShieldSwitchRes>::instance(), this);
    m_fineInitTime
        = new KvPropertyInt(QStringLiteral("ZEDO_FINE_INIT_TIME"), tr("Zedo fine initialization time"), 10, this);
    m_calibrationError
        = new KvPropertyInt(QStringLiteral("ZEDO_CALIBRATION_ERROR"), tr("Zedo calibration error"), 10, this);
    m_rConst = new KvPropertyInt(QStringLiteral("ZEDO_R_CONST"), tr("Sensor resistance in series used by Kalibra"),
                                 1000, this);
    // The two offsets start at different values, 1 and 2. They are the only properties whose
    // visibility updateProperties changes.
    m_mfsDividerOffsetF1
        = new KvPropertyInt(QStringLiteral("ZEDO_MFS_DIVIDER_OFFSET_F1"), tr("Zedo MFS divider offset F1"), 1, this);
    m_mfsDividerOffsetF2
        = new KvPropertyInt(QStringLiteral("ZEDO_MFS_DIVIDER_OFFSET_F2"), tr("Zedo MFS divider offset F2"), 2, this);
    advanced->addProperty(m_initSwitchRes)
        ->addProperty(m_shieldSwitchRes)
        ->addProperty(m_fineInitTime)
        ->addProperty(m_calibrationError)
        ->addProperty(m_rConst)
        ->addProperty(m_mfsDividerOffsetF1)
        ->addProperty(m_mfsDividerOffsetF2);

    // The lower limit keeps a zero divider out, and the default of 2 lies inside the range. The
    // other integer properties are given no range in this constructor.
    m_modClkDivider->setRange(1, 255);
}

bool KvZedoProperties::isKalibraFull() const
{
    // Narrower than isKalibraEnabled: in mode HW this is false while that one is true, and in HWTH
    // both are true. Full therefore implies enabled, but not the other way round.
    return m_autotune->get() == KvEnum::TuningMode::HWTH;
}

bool KvZedoProperties::isKalibraEnabled() const
{
    const KvEnum::TuningMode mode = m_autotune->get();
    return mode == KvEnum::TuningMode::HW || mode == KvEnum::TuningMode::HWTH;
}

// The copying is left to the base class; the parameter type here limits the source to another set
// of Zedo properties.
void KvZedoProperties::assign(const KvZedoProperties &other)
{
    assignProperties(other);
}

// The second argument is unnamed because the tuner mode makes no difference to these properties.
// Only visibility is set, and no value is written, so hiding an offset is not a way to reset it.
void KvZedoProperties::updateProperties(KvConfiguration &configuration, bool)
{
    // The flag belongs to the general properties and nothing here listens for its changes, so this
    // method has to run again after the flag is switched.
    const bool multiFrequency = configuration.generalProperties()->multiFreqScanEn()->get();
    m_mfsDividerOffsetF1->setVisible(multiFrequency);
    m_mfsDividerOffsetF2->setVisible(multiFrequency);
}

} // namespace orvia::plexa

#include "moc_KvZedoProperties.cpp"
