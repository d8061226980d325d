#pragma once

#include "plexa/generation/KvRegGroup.h"

namespace orvia::plexa {

class KvCommonContext;
class KvGestureConfigList;
class KvPositionStructList;
class KvSensorContextList;
class KvWidgetContextList;

// The register map of the middleware's tuner structure kv_plexa_tuner: the common context, one context per
// widget and per sensor (and frequency channel), and, when the configuration has them, the position
// structures and the gesture configurations. Built from the configuration at construction; later changes of
// the configuration are not seen.
class KvTunerContext : public KvRegGroup
{
public:
    explicit KvTunerContext(const KvConfiguration *configuration);

    KvCommonContext *commonContext() const { return m_commonContext; }
    KvWidgetContextList *widgetContexts() const { return m_widgetContexts; }
    KvSensorContextList *sensorContexts() const { return m_sensorContexts; }
    // Null when the configuration has no slider, touchpad or matrix-button widget.
    KvPositionStructList *positions() const { return m_positions; }
    // Null when no widget has gestures.
    KvGestureConfigList *gestureConfigs() const { return m_gestureConfigs; }

    int positionCount() const;
    QString configIdText() const;

protected:
    void createItems() override;

private:
    KvCommonContext *m_commonContext = nullptr;
    KvWidgetContextList *m_widgetContexts = nullptr;
    KvSensorContextList *m_sensorContexts = nullptr;
    KvPositionStructList *m_positions = nullptr;
    KvGestureConfigList *m_gestureConfigs = nullptr;
};

} // namespace orvia::plexa
