#pragma once

#include "plexa/generation/KvRegGroupList.h"

namespace orvia::plexa {

class KvPositionStruct;

// One position structure per position property set of every widget, in widget order.
class KvPositionStructList : public KvRegGroupList<KvPositionStruct *>
{
public:
    explicit KvPositionStructList(const KvConfiguration *configuration);

protected:
    void createItems() override;
};

} // namespace orvia::plexa
