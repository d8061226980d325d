/*
 * Lays out the context of one sensor for one scan channel as a fixed sequence of registers. Each
 * channel gets the same members in the same order, so the C layout doesn't depend on the channel;
 * what varies is which properties are bound.
 */
#include "plexa/generation/KvSensorContext.h"

#include "plexa/generation/KvRegister.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvSensor.h"
#include "plexa/model/KvWidget.h"
#include "plexa/model/KvZedoProperties.h"

namespace orvia::plexa {

KvSensorContext::KvSensorContext(const KvConfiguration *configuration, const KvSensor *sensor, int channel)
    : KvRegGroup(configuration)
    , m_sensor(sensor)
    , m_channel(channel)
{
    // Must follow the member initialisers, since createItems reads the sensor and the channel.
    build();
}

QString KvSensorContext::sensorName() const
{
    return m_sensor->fullName();
}

void KvSensorContext::createItems()
{
    const KvSensorProperties &p = m_sensor->properties();
    const KvWidget &widget = *m_sensor->widget();
    const KvZedoProperties &zedo = *configuration->zedoProperties();
    const bool firstChannel = m_channel == 0;
    // Outside channel 0 the register is still created but bound to no property, so it is read-only
    // and transfers nothing.
    const auto channel0 = [firstChannel](common::KvProperty *property) { return firstChannel ? property : nullptr; };

    addRegister(p.rawCount(m_channel), 2, "raw");
    addRegister(p.baseline(m_channel), 2, "bsln");
    addRegister(channel0(p.diffCount()), 2, "diff");
    addRegister(channel0(p.status()), 1, "status");
    addRegister(channel0(p.negBaselineResetCount()), 1, "negBslnRstCnt");
    KvRegister *idacComp = addRegister(p.idacProperty(m_channel), 1, "idacComp");
    const bool calibrated
        = configuration->isIdacAutoCalibration(widget.sensingMode()) || (widget.isZedo() && zedo.isKalibraEnabled());
    // Replaces the access derived from the property: calibration owns the code when it is active,
    // otherwise the host may write it.
    idacComp->hostAccess = calibrated ? 0 : 1;
    // The generated initialiser shows 0 while compensation is off; the register's numeric value is
    // left alone.
    if (widget.isZedo() && !zedo.idacCompEn()->get())
        idacComp->explicitText = QStringLiteral("0u");
    addRegister(channel0(p.extendedBaseline()), 1, "bslnExt");
}

} // namespace orvia::plexa
