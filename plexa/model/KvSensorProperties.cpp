#include "plexa/model/KvSensorProperties.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvPropertyGroup.h"
#include "plexa/model/KvSensor.h"
#include "plexa/model/KvSensorSet.h"
#include "plexa/model/KvTunerProperties.h"
#include "plexa/model/KvWidget.h"
#include "plexa/model/KvZedoProperties.h"

namespace orvia::plexa {

using namespace common;

namespace {

KvPropertyInt *makeInt(const QString &id, const QString &name, unsigned value, quint32 maximum, bool shown,
                       QObject *parent)
{
    auto *property = new KvPropertyInt(id, name, value, parent);
    property->setRange(0, maximum);
    property->setVisible(shown);
    property->setEditable(shown);
    return property;
}

} // namespace

KvSensorProperties::KvSensorProperties(KvSensor *sensor)
    : KvBaseProperties("SensorProperties", tr("Sensor properties"), sensor)
    , m_sensor(sensor)
{
    m_idac0 = makeInt(QStringLiteral("IDAC0"), tr("IDAC (Channel 0)"), 32, 255, true, this);
    m_idac1 = makeInt(QStringLiteral("IDAC1"), tr("IDAC (Channel 1)"), 32, 255, true, this);
    m_idac2 = makeInt(QStringLiteral("IDAC2"), tr("IDAC (Channel 2)"), 32, 255, true, this);
    (new KvPropertyGroup(this, tr("Sensing parameters")))
        ->addProperty(m_idac0)
        ->addProperty(m_idac1)
        ->addProperty(m_idac2);

    auto *raw = new KvPropertyGroup(this, tr("Raw values"));
    for (int channel = 0; channel < 3; ++channel) {
        m_rawCounts[channel]
            = makeInt(QStringLiteral("%1%2").arg(QStringLiteral("RAW")).arg(channel),
                      QStringLiteral("%1%2").arg(tr("Raw count ")).arg(channel), 0, 65535, false, this);
        raw->addProperty(m_rawCounts[channel]);
    }
    auto *baselines = new KvPropertyGroup(this, tr("Bsln values"));
    for (int channel = 0; channel < 3; ++channel) {
        m_baselines[channel] = makeInt(QStringLiteral("%1%2").arg(QStringLiteral("BSLN")).arg(channel),
                                       QStringLiteral("%1%2").arg(tr("Baseline ")).arg(channel), 0, 65535, false, this);
        baselines->addProperty(m_baselines[channel]);
    }
    m_diffCount = makeInt(QStringLiteral("DIFF"), tr("Diff count"), 0, 65535, false, this);
    m_status = makeInt(QStringLiteral("STATUS"), tr("Status"), 0, 255, false, this);
    m_negBaselineResetCount
        = makeInt(QStringLiteral("NEG_BSLN_RST_CNT"), tr("Negative baseline reset count"), 0, 255, false, this);
    m_extendedBaseline = makeInt(QStringLiteral("BSLN_EXT"), tr("Extended baseline"), 0, 255, false, this);
    (new KvPropertyGroup(this, tr("Runtime data")))
        ->addProperty(m_diffCount)
        ->addProperty(m_status)
        ->addProperty(m_negBaselineResetCount)
        ->addProperty(m_extendedBaseline);

    connect(this, &KvProperties::propertyValueChanged, &sensor->widget()->sensors(), &KvSensorSet::toElectrodes);
}

KvPropertyInt *KvSensorProperties::idacProperty(int channel) const
{
    switch (channel) {
    case 0:
        return m_idac0;
    case 1:
        return m_idac1;
    case 2:
        return m_idac2;
    default:
        return nullptr;
    }
}

void KvSensorProperties::updateProperties(KvConfiguration &configuration, bool tunerMode)
{
    const KvWidget *widget = m_sensor->widget();
    const bool zedo = widget->isZedo();
    const bool mibo = widget->isMibo();

    const bool channel0Visible = zedo ? configuration.zedoProperties()->idacCompEn()->get() : true;
    bool editable = true;
    if (zedo && configuration.zedoProperties()->idacAutocalEn()->get())
        editable = false;
    if (mibo && configuration.miboProperties()->idacAutocalEn()->get())
        editable = false;
    if (tunerMode) {
        editable = editable && configuration.tunerProperties()->readMode()->get() == KvEnum::ReadMode::Sync;
    } else {
        for (KvPropertyInt *idac : { m_idac0, m_idac1, m_idac2 })
            idac->setDisplayText(tr("Auto-calibrated"));
    }

    if (configuration.generalProperties()->multiFreqScanEn()->get()) {
        m_idac0->setName(zedo ? tr("Compensation IDAC (Channel 0)") : tr("IDAC (Channel 0)"));
        m_idac1->setName(zedo ? tr("Compensation IDAC (Channel 1)") : tr("IDAC (Channel 1)"));
        m_idac2->setName(zedo ? tr("Compensation IDAC (Channel 2)") : tr("IDAC (Channel 2)"));
        for (KvPropertyInt *idac : { m_idac0, m_idac1, m_idac2 })
            idac->setVisible(channel0Visible);
    } else {
        m_idac0->setName(zedo ? tr("Compensation IDAC") : tr("IDAC"));
        m_idac0->setVisible(channel0Visible);
        m_idac1->setVisible(false);
        m_idac2->setVisible(false);
    }
    for (KvPropertyInt *idac : { m_idac0, m_idac1, m_idac2 })
        idac->setEditable(editable);
}

} // namespace orvia::plexa
