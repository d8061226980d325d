/*
 * Creates the widget contexts and then links each to its share of the common position array. The
 * second pass hands out consecutive index ranges in widget order, so the position structures must
 * be laid out in that same order.
 */
#include "plexa/generation/KvWidgetContextList.h"

#include "plexa/generation/KvTouchStruct.h"
#include "plexa/generation/KvWidgetContext.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvWidgetSet.h"

namespace orvia::plexa {

KvWidgetContextList::KvWidgetContextList(const KvConfiguration *configuration)
    : KvRegGroupList(configuration)
{
    name = QStringLiteral("widgetContext");
    build();
}

void KvWidgetContextList::createItems()
{
    for (const KvWidget *widget : configuration->widgetSet()->items())
        addElement(new KvWidgetContext(configuration, widget));
    int position = 0;
    for (KvWidgetContext *context : elements()) {
        const int count = static_cast<int>(context->widget()->properties().positionProperties().size());
        context->touch()->setPositions(position, count);
        // Position counts 2, 0 and 1 give start index 0, NULL and start index 2.
        position += count;
    }
}

} // namespace orvia::plexa
