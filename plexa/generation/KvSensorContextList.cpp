/*
 * Builds the sensor contexts as a flat list ordered by channel, then widget, then sensor. With
 * three sensors the list has three contexts, or nine under multi-frequency scan, where channel 1
 * starts at index 3 and channel 2 at index 6.
 */
#include "plexa/generation/KvSensorContextList.h"

#include "plexa/generation/KvSensorContext.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvWidgetSet.h"

namespace orvia::plexa {

KvSensorContextList::KvSensorContextList(const KvConfiguration *configuration)
    : KvRegGroupList(configuration)
{
    name = QStringLiteral("sensorContext");
    build();
}

void KvSensorContextList::addChannel(int channel)
{
    for (const KvWidget *widget : configuration->widgetSet()->items()) {
        for (const KvSensor *sensor : widget->sensors().items())
            addElement(new KvSensorContext(configuration, sensor, channel));
    }
}

void KvSensorContextList::createItems()
{
    addChannel(0);
    if (configuration->generalProperties()->multiFreqScanEn()->get()) {
        addChannel(1);
        addChannel(2);
    }
}

} // namespace orvia::plexa
