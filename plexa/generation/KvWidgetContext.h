#pragma once

#include "plexa/generation/KvRegGroup.h"

namespace orvia::plexa {

class KvTouchStruct;
class KvWidget;

// The tuner's context of one widget: scan parameters, thresholds, gesture state, IDAC codes and its touch.
// What the host may write follows the widget's sensing mode and the Zedo tuning mode: what Kalibra tunes is
// read-only for the host.
class KvWidgetContext : public KvRegGroup
{
public:
    KvWidgetContext(const KvConfiguration *configuration, const KvWidget *widget);

    const KvWidget *widget() const { return m_widget; }
    KvTouchStruct *touch() const { return m_touch; }

protected:
    void createItems() override;

private:
    KvRegister *add(common::KvProperty *property, int byteSize, const char *name, int access, bool reset = true);

    const KvWidget *m_widget;
    KvTouchStruct *m_touch = nullptr;
};

} // namespace orvia::plexa
