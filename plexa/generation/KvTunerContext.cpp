/*
 * Assembles the root of the register map by adding the common, widget and sensor lists, then the
 * optional position and gesture lists. The order of the addItem calls is the member order and has
 * to match the C structure. Construction builds the whole tree before it assigns offsets.
 */
#include "plexa/generation/KvTunerContext.h"

#include "plexa/generation/KvCommonContext.h"
#include "plexa/generation/KvGestureConfigList.h"
#include "plexa/generation/KvPositionStructList.h"
#include "plexa/generation/KvSensorContextList.h"
#include "plexa/generation/KvWidgetContextList.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvWidgetSet.h"

namespace orvia::plexa {

KvTunerContext::KvTunerContext(const KvConfiguration *configuration)
    : KvRegGroup(configuration)
{
    build();
    // The root starts at 0, so each absolute offset is also an index into the structure's byte
    // image. This needs the children, hence it follows build().
    setBaseOffset(0);
    name = QStringLiteral("kv_plexa_tuner");
}

int KvTunerContext::positionCount() const
{
    // The position list exists only if some widget needs it, so null means 0 positions.
    return m_positions ? m_positions->count() : 0;
}

QString KvTunerContext::configIdText() const
{
    return m_commonContext->configIdText();
}

void KvTunerContext::createItems()
{
    m_commonContext = new KvCommonContext(configuration);
    addItem(m_commonContext);
    m_widgetContexts = new KvWidgetContextList(configuration);
    addItem(m_widgetContexts);
    m_sensorContexts = new KvSensorContextList(configuration);
    addItem(m_sensorContexts);
    const KvWidgetSet &widgets = *configuration->widgetSet();
    if (widgets.hasPositionOrMatrixWidgets()) {
        m_positions = new KvPositionStructList(configuration);
        addItem(m_positions);
    }
    if (widgets.hasGestures()) {
        m_gestureConfigs = new KvGestureConfigList(configuration);
        addItem(m_gestureConfigs);
    }
}

} // namespace orvia::plexa
