#pragma once

#include "plexa/generation/KvRegGroupList.h"

namespace orvia::plexa {

class KvWidgetContext;

// One widget context per widget, in widget order, each pointing at its widget's first position structure.
class KvWidgetContextList : public KvRegGroupList<KvWidgetContext *>
{
public:
    explicit KvWidgetContextList(const KvConfiguration *configuration);

protected:
    void createItems() override;
};

} // namespace orvia::plexa
