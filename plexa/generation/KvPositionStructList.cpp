/*
 * Builds the "position" array as one flat list over all widgets. A widget with two position sets
 * followed by one with a single set gives elements 0 and 1, then 2; a widget without any adds
 * nothing.
 */
#include "plexa/generation/KvPositionStructList.h"

#include "plexa/generation/KvPositionStruct.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvWidgetSet.h"

namespace orvia::plexa {

KvPositionStructList::KvPositionStructList(const KvConfiguration *configuration)
    : KvRegGroupList(configuration)
{
    name = QStringLiteral("position");
    build();
}

void KvPositionStructList::createItems()
{
    for (const KvWidget *widget : configuration->widgetSet()->items()) {
        for (const KvPositionProperties *position : widget->properties().positionProperties())
            addElement(new KvPositionStruct(configuration, position));
    }
}

} // namespace orvia::plexa
