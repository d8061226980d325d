#include "plexa/model/KvElectrodeProperties.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvElectrode.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvPinModel.h"
#include "plexa/model/KvPropertyGroup.h"
#include "plexa/model/KvSensorSet.h"
#include "plexa/model/KvWidget.h"
#include "plexa/model/KvZedoProperties.h"

namespace orvia::plexa {

using namespace common;

KvElectrodeProperties::KvElectrodeProperties(KvElectrode *electrode, QObject *parent)
    : KvBaseProperties("ElectrodeProperties", tr("Electrode parameters"), parent)
    , m_electrode(electrode)
    , m_idac0(new KvPropertyStringList(QStringLiteral("IDAC0"), tr("Compensation IDAC (Channel 0)"),
                                       QStringLiteral("32"), this))
    , m_idac1(new KvPropertyStringList(QStringLiteral("IDAC1"), tr("Compensation IDAC (Channel 1)"),
                                       QStringLiteral("32"), this))
    , m_idac2(new KvPropertyStringList(QStringLiteral("IDAC2"), tr("Compensation IDAC (Channel 2)"),
                                       QStringLiteral("32"), this))
    , m_pins(new KvPropertyStringList(QStringLiteral("PINS"), tr("Selected pins"), dedicatedPin(), this))
{
    (new KvPropertyGroup(this, tr("Sensing parameters")))
        ->addProperty(m_idac0)
        ->addProperty(m_idac1)
        ->addProperty(m_idac2);
    (new KvPropertyGroup(this, tr("Sensor connections")))->addProperty(m_pins);
    for (KvPropertyStringList *idac : { m_idac0, m_idac1, m_idac2 })
        idac->setDisplayText(tr("Auto-calibrated"));
    connect(this, &KvProperties::propertyValueChanged, &electrode->widget()->sensors(), &KvSensorSet::fromElectrodes);
}

QString KvElectrodeProperties::dedicatedPin()
{
    return QStringLiteral("Dedicated pin");
}

KvPropertyStringList *KvElectrodeProperties::idacProperty(int channel) const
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

QStringList KvElectrodeProperties::pinEntries() const
{
    return m_pins->value().toString().split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

bool KvElectrodeProperties::usesDedicatedPin() const
{
    return pinEntries().contains(dedicatedPin());
}

QStringList KvElectrodeProperties::selectedPins() const
{
    QStringList pins = pinEntries();
    const QString ownName = m_electrode->fullName();
    for (QString &pin : pins) {
        if (pin == dedicatedPin())
            pin = ownName;
    }
    return pins;
}

void KvElectrodeProperties::updateProperties(KvConfiguration &configuration, bool)
{
    const KvWidget *widget = m_electrode->widget();
    const bool zedo = widget->isZedo();
    const bool mibo = widget->isMibo();

    const bool channel0Visible = zedo ? configuration.zedoProperties()->idacCompEn()->get()
                                      : m_electrode->kind() == KvEnum::ElectrodeKind::Column;
    bool editable = true;
    if (zedo && configuration.zedoProperties()->idacAutocalEn()->get())
        editable = false;
    if (mibo && configuration.miboProperties()->idacAutocalEn()->get())
        editable = false;

    if (configuration.generalProperties()->multiFreqScanEn()->get()) {
        m_idac0->setName(zedo ? tr("Compensation IDAC (Channel 0)") : tr("IDAC values (Channel 0)"));
        m_idac1->setName(zedo ? tr("Compensation IDAC (Channel 1)") : tr("IDAC values (Channel 1)"));
        m_idac2->setName(zedo ? tr("Compensation IDAC (Channel 2)") : tr("IDAC values (Channel 2)"));
        for (KvPropertyStringList *idac : { m_idac0, m_idac1, m_idac2 })
            idac->setVisible(channel0Visible);
    } else {
        m_idac0->setName(zedo ? tr("Compensation IDAC") : tr("IDAC values"));
        m_idac0->setVisible(channel0Visible);
        m_idac1->setVisible(false);
        m_idac2->setVisible(false);
    }
    for (KvPropertyStringList *idac : { m_idac0, m_idac1, m_idac2 })
        idac->setEditable(editable);
    m_pins->setVisible(true);
    m_pins->setEditable(true);

    m_pins->setItemsExcept(configuration.pinModel()->electrodePinChoices(), m_electrode->fullName());
}

} // namespace orvia::plexa
