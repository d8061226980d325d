/*
 * Builds the "gestureConfig" array by walking the widget set and adding one group per widget with
 * gestures enabled. Other widgets take no slot, so an element's index can differ from the widget's
 * position in the set.
 */
#include "plexa/generation/KvGestureConfigList.h"

#include "plexa/generation/KvGestureConfig.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvWidgetSet.h"

namespace orvia::plexa {

KvGestureConfigList::KvGestureConfigList(const KvConfiguration *configuration)
    : KvRegGroupList(configuration)
{
    name = QStringLiteral("gestureConfig");
    build();
}

void KvGestureConfigList::createItems()
{
    for (const KvWidget *widget : configuration->widgetSet()->items()) {
        if (widget->isGestureEnabled())
            addElement(new KvGestureConfig(configuration, widget));
    }
}

} // namespace orvia::plexa
