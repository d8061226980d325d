/*
 * Creates the tuner's communication values and its read mode. The mode starts at Sync, the one in
 * which KvSensorProperties lets IDAC codes be edited in the tuner. assign copies the values from
 * another block, and updateProperties sets the editing and visibility flags without looking at the
 * configuration or the mode.
 */
#include "plexa/model/KvTunerProperties.h"

namespace orvia::plexa {

using namespace common;

KvTunerProperties::KvTunerProperties(QObject *parent)
    : KvBaseProperties("TunerProperties", tr("Tuner Parameters"), parent)
    , m_configId(new KvPropertyInt(QStringLiteral("CONFIG_ID"), tr(""), 0, this))
    , m_deviceId(new KvPropertyInt(QStringLiteral("DEVICE_ID"), tr(""), 0, this))
    , m_hwClock(new KvPropertyInt(QStringLiteral("HW_CLOCK"), tr(""), 0, this))
    , m_tunerCmd(new KvPropertyInt(QStringLiteral("TUNER_CMD"), tr(""), 0, this))
    , m_tunerSt(new KvPropertyInt(QStringLiteral("TUNER_ST"), tr(""), 0, this))
    , m_scanCounter(new KvPropertyInt(QStringLiteral("SCAN_COUNTER"), tr(""), 0, this))
    , m_status(new KvPropertyInt(QStringLiteral("STATUS"), tr(""), 0, this))
    , m_tunerCnt(new KvPropertyInt(QStringLiteral("TUNER_CNT"), tr(""), 0, this))
    , m_readMode(new KvPropertyEnum<KvEnum::ReadMode>(QStringLiteral("READ_MODE"), tr("Tuner communication mode"),
                                                      KvEnum::ReadMode::Sync, KvEnumTable<KvEnum::ReadMode>::instance(),
                                                      this))
{
    // TUNER_ST and READ_MODE are not added to the set, so code that walks the set's properties
    // does not meet them.
    addProperty(m_configId)
        ->addProperty(m_deviceId)
        ->addProperty(m_hwClock)
        ->addProperty(m_tunerCmd)
        ->addProperty(m_scanCounter)
        ->addProperty(m_status)
        ->addProperty(m_tunerCnt);
}

void KvTunerProperties::assign(const KvTunerProperties &other)
{
    assignProperties(other);
    // These two are outside the set's own list and have to be copied one by one.
    m_tunerSt->assign(*other.m_tunerSt);
    m_readMode->assign(*other.m_readMode);
}

void KvTunerProperties::updateProperties(KvConfiguration &, bool)
{
    // DEVICE_ID, HW_CLOCK and READ_MODE are not in this list and keep the editable flag they have.
    for (KvPropertyInt *readOnly : { m_configId, m_tunerSt, m_scanCounter, m_status, m_tunerCnt })
        readOnly->setEditable(false);
    m_tunerCmd->setVisible(false);
}

} // namespace orvia::plexa

#include "moc_KvTunerProperties.cpp"
