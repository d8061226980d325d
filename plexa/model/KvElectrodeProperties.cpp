/*
 * Holds one electrode's IDAC codes and pin choice as editable list properties and adapts them to
 * the sensing mode and the global settings. The constructor builds the four lists, groups them for
 * display and links value changes to the widget's sensor set. Pins are kept as one comma-separated
 * text, in which a fixed entry stands for the electrode's own pin. That entry is turned into the
 * electrode's full name only when the pins are read out through selectedPins().
 */
#include "plexa/model/KvElectrodeProperties.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvElectrode.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvPinModel.h"
#include "plexa/model/KvSensorSet.h"
#include "plexa/model/KvWidget.h"
#include "plexa/model/KvZedoProperties.h"

#include <array>

namespace orvia::plexa {

using namespace common;

// The texts every electrode shows, made once and shared by all of them.
struct KvElectrodeProperties::Texts
{
    QString id = QStringLiteral("ElectrodeProperties");
    QString title = tr("Electrode parameters");
    QString sensingGroup = tr("Sensing parameters");
    QString connectionsGroup = tr("Sensor connections");
    std::array<QString, 3> idacIds { QStringLiteral("IDAC0"), QStringLiteral("IDAC1"), QStringLiteral("IDAC2") };
    std::array<QString, 3> compensationNames { tr("Compensation IDAC (Channel 0)"), tr("Compensation IDAC (Channel 1)"),
                                               tr("Compensation IDAC (Channel 2)") };
    std::array<QString, 3> idacValuesNames { tr("IDAC values (Channel 0)"), tr("IDAC values (Channel 1)"),
                                             tr("IDAC values (Channel 2)") };
    QString singleCompensationName = tr("Compensation IDAC");
    QString singleIdacValuesName = tr("IDAC values");
    // Kept as text because the list properties take their default as text.
    QString defaultIdac = QStringLiteral("32");
    QString pinsId = QStringLiteral("PINS");
    QString pinsName = tr("Selected pins");
    // Not translated, unlike the names around it, since this text is compared with the entries of
    // the pin list.
    QString dedicatedPin = QStringLiteral("Dedicated pin");
    QString autoCalibrated = tr("Auto-calibrated");
};

const KvElectrodeProperties::Texts &KvElectrodeProperties::texts()
{
    // Built on the first call, so the tr() texts keep the language that was active then.
    static const Texts shared;
    return shared;
}

// The electrode is still under construction when this runs, so only members set before its
// properties, such as the widget, may be used here. A new electrode starts on its own dedicated
// pin.
KvElectrodeProperties::KvElectrodeProperties(KvElectrode *electrode, QObject *parent)
    : KvBaseProperties(texts().id, texts().title, parent)
    , m_electrode(electrode)
    , m_idac0(new KvPropertyStringList(texts().idacIds[0], texts().compensationNames[0], texts().defaultIdac, this))
    , m_idac1(new KvPropertyStringList(texts().idacIds[1], texts().compensationNames[1], texts().defaultIdac, this))
    , m_idac2(new KvPropertyStringList(texts().idacIds[2], texts().compensationNames[2], texts().defaultIdac, this))
    , m_pins(new KvPropertyStringList(texts().pinsId, texts().pinsName, dedicatedPin(), this))
{
    const Texts &text = texts();
    addGroup(text.sensingGroup, { m_idac0, m_idac1, m_idac2 });
    addGroup(text.connectionsGroup, { m_pins });
    for (KvPropertyStringList *idac : { m_idac0, m_idac1, m_idac2 })
        idac->setDisplayText(text.autoCalibrated);
    // Connected after the set-up above, so nothing done there calls the sensor set.
    connect(this, &KvProperties::propertyValueChanged, &electrode->widget()->sensors(), &KvSensorSet::fromElectrodes);
}

QString KvElectrodeProperties::dedicatedPin()
{
    return texts().dedicatedPin;
}

KvPropertyStringList *KvElectrodeProperties::idacProperty(int channel) const
{
    const std::array<KvPropertyStringList *, 3> channels { m_idac0, m_idac1, m_idac2 };
    // The cast keeps the comparison signed: channels -1 and 3 both give null.
    return channel >= 0 && channel < int(channels.size()) ? channels[channel] : nullptr;
}

QStringList KvElectrodeProperties::pinEntries() const
{
    // Empty parts are kept, so an empty value gives one empty entry, not an empty list.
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
    // Replaced in place, so the order and number of entries stay. For electrode Sns0 of widget
    // Button0, "Dedicated pin,Button1_Sns0" becomes Button0_Sns0 and Button1_Sns0.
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

    // A Zedo electrode shows channel 0 only while IDAC compensation is enabled; in the other mode
    // only columns show it, so rows do not.
    const bool channel0Visible = zedo ? configuration.zedoProperties()->idacCompEn()->get()
                                      : m_electrode->kind() == KvEnum::ElectrodeKind::Column;
    const Texts &text = texts();
    arrangeIdacChannels(configuration, { m_idac0, m_idac1, m_idac2 },
                        zedo ? text.compensationNames : text.idacValuesNames,
                        zedo ? text.singleCompensationName : text.singleIdacValuesName, channel0Visible,
                        idacEditable(configuration, *widget));
    m_pins->setVisible(true);
    m_pins->setEditable(true);

    // The electrode's own full name is left out because its own pin is already stood for by the
    // dedicated pin entry.
    m_pins->setItemsExcept(configuration.pinModel()->electrodePinChoices(), m_electrode->fullName());
}

} // namespace orvia::plexa

#include "moc_KvElectrodeProperties.cpp"
