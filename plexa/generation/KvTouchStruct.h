#pragma once

#include "plexa/generation/KvRegGroup.h"

namespace orvia::plexa {

class KvWidget;

// The touch member of a widget context: where the widget's position structures start and how many there are.
class KvTouchStruct : public KvRegGroup
{
public:
    KvTouchStruct(const KvConfiguration *configuration, const KvWidget *widget);

    // Points the member at the widget's first position structure (or NULL without positions).
    void setPositions(int firstIndex, int count);

protected:
    void createItems() override;

private:
    const KvWidget *m_widget;
    KvRegister *m_ptrPosition = nullptr;
    KvRegister *m_numPosition = nullptr;
};

} // namespace orvia::plexa
