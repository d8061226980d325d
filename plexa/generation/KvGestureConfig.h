#pragma once

#include "plexa/generation/KvRegGroup.h"

namespace orvia::plexa {

class KvWidget;

// The gesture settings of one widget with gestures: the mask of enabled gestures and their limits.
class KvGestureConfig : public KvRegGroup
{
public:
    KvGestureConfig(const KvConfiguration *configuration, const KvWidget *widget);

    // Bit per enabled gesture switch (bits 0 to 9) and bit 15 for gesture filtering.
    static quint32 gestureMask(const KvWidget &widget);

protected:
    void createItems() override;

private:
    const KvWidget *m_widget;
};

} // namespace orvia::plexa
