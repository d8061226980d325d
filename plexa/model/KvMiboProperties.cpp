/*
 * Builds the parameter set for Mibo sensing and keeps the visibility of its divider offsets in
 * step with the general properties. The constructor works group by group: it creates the
 * properties of a group, assigns them to the members and adds them in sequence. The range of the
 * clock divider and the finger choices follow at the end. updateProperties() is the one place here
 * that looks outside the set, reading the multi-frequency switch through the configuration.
 */
#include "plexa/model/KvMiboProperties.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvPropertyGroup.h"

namespace orvia::plexa {

using namespace common;

KvMiboProperties::KvMiboProperties(QObject *parent)
    : KvBaseProperties("MiboProperties", tr("Mibo parameters"), parent)
{
    // The group is created before its properties, but a member must be assigned before it is
    // passed to addProperty(), since the pointers have no value until then.
    auto *hardware = new KvPropertyGroup(this, tr("Mibo hardware parameters"));
    m_modClkDivider
        = new KvPropertyInt(QStringLiteral("MIBO_MOD_CLK_DIVIDER"), tr("Mibo modulator clock divider"), 2, this);
    hardware->addProperty(m_modClkDivider);

    auto *general = new KvPropertyGroup(this, tr("Mibo general parameters"));
    m_maxFingers = new KvPropertyInt(QStringLiteral("MIBO_MAX_FINGERS"), tr("Number of reported fingers"), 3, this);
    m_idacGainInitIndex = new KvPropertyEnum<KvEnum::IdacGain>(
        QStringLiteral("MIBO_IDAC_GAIN_INIT_INDEX"), tr("Mibo IDAC Gain Auto default index"),
        KvEnum::IdacGain::GAIN_300, KvEnumTable<KvEnum::IdacGain>::instance(), this);
    m_idacAutocalEn = new KvPropertyBool(QStringLiteral("MIBO_IDAC_AUTOCAL_EN"),
                                         tr("Enable Mibo IDAC auto-calibration"), true, this);
    m_rawcountCalLevel = new KvPropertyInt(QStringLiteral("MIBO_RAWCOUNT_CAL_LEVEL"),
                                           tr("Mibo raw count calibration level"), 40, this);
    general->addProperty(m_maxFingers)
        ->addProperty(m_idacGainInitIndex)
        ->addProperty(m_idacAutocalEn)
        ->addProperty(m_rawcountCalLevel);

    auto *advanced = new KvPropertyGroup(this, tr("Mibo advanced parameters"));
    // The init and scan resistances draw on the same table but differ in their defaults: MEDIUM
    // for initialization and LOW for scanning. The shield pair below repeats this with its own
    // enumeration.
    m_initSwitchRes = new KvPropertyEnum<KvEnum::InitSwitchRes>(
        QStringLiteral("MIBO_INIT_SWITCH_RES"), tr("Mibo init switch resistance"), KvEnum::InitSwitchRes::MEDIUM,
        KvEnumTable<KvEnum::InitSwitchRes>::instance(), this);
    m_scanSwitchRes = new KvPropertyEnum<KvEnum::InitSwitchRes>(
        QStringLiteral("MIBO_SCAN_SWITCH_RES"), tr("Mibo scan switch resistance"), KvEnum::InitSwitchRes::LOW,
        KvEnumTable<KvEnum::InitSwitchRes>::instance(), this);
    m_initShieldSwitchRes = new KvPropertyEnum<KvEnum::ShieldSwitchRes>(
        QStringLiteral("MIBO_INIT_SHIELD_SWITCH_RES"), tr("Mibo init shield switch resistance"),
        KvEnum::ShieldSwitchRes::MEDIUM, KvEnumTable<KvEnum::ShieldSwitchRes>::instance(), this);
    m_scanShieldSwitchRes = new KvPropertyEnum<KvEnum::ShieldSwitchRes>(
        QStringLiteral("MIBO_SCAN_SHIELD_SWITCH_RES"), tr("Mibo scan shield switch resistance"),
        KvEnum::ShieldSwitchRes::LOW, KvEnumTable<KvEnum::ShieldSwitchRes>::instance(), this);
    m_fineInitTime
        = new KvPropertyInt(QStringLiteral("MIBO_FINE_INIT_TIME"), tr("Mibo fine initialization time"), 10, this);
    m_calibrationError
        = new KvPropertyInt(QStringLiteral("MIBO_CALIBRATION_ERROR"), tr("Mibo calibration error"), 20, this);
    m_mfsDividerOffsetF1
        = new KvPropertyInt(QStringLiteral("MIBO_MFS_DIVIDER_OFFSET_F1"), tr("Mibo MFS divider offset F1"), 1, this);
    m_mfsDividerOffsetF2
        = new KvPropertyInt(QStringLiteral("MIBO_MFS_DIVIDER_OFFSET_F2"), tr("Mibo MFS divider offset F2"), 2, this);
    advanced->addProperty(m_initSwitchRes)
        ->addProperty(m_scanSwitchRes)
        ->addProperty(m_initShieldSwitchRes)
        ->addProperty(m_scanShieldSwitchRes)
        ->addProperty(m_fineInitTime)
        ->addProperty(m_calibrationError)
        ->addProperty(m_mfsDividerOffsetF1)
        ->addProperty(m_mfsDividerOffsetF2);

    m_modClkDivider->setRange(1, 255);
    // The finger count is an integer property with a fixed list of choices in place of a
    // setRange() call. The loop appends 1, 2 and 3, so the default of 3 is the last item; raising
    // the limit means extending this loop.
    for (int fingers = 1; fingers <= 3; ++fingers)
        m_maxFingers->appendItem(KvEnumItem(QVariant(fingers)));
}

void KvMiboProperties::assign(const KvMiboProperties &other)
{
    assignProperties(other);
}

void KvMiboProperties::updateProperties(KvConfiguration &configuration, bool)
{
    // The configuration must already have its general properties, as the pointer is used without a
    // check. Nothing in this class listens for changes of the switch, so this method has to run
    // again after each one. It sets visibility only and leaves the offset values, 1 and 2 by
    // default, as they are.
    const bool multiFrequency = configuration.generalProperties()->multiFreqScanEn()->get();
    m_mfsDividerOffsetF1->setVisible(multiFrequency);
    m_mfsDividerOffsetF2->setVisible(multiFrequency);
}

} // namespace orvia::plexa

#include "moc_KvMiboProperties.cpp"
