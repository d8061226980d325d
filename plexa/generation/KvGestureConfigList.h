#pragma once

#include "plexa/generation/KvRegGroupList.h"

namespace orvia::plexa {

class KvGestureConfig;

// One gesture configuration per widget with gestures, in widget order.
class KvGestureConfigList : public KvRegGroupList<KvGestureConfig *>
{
public:
    explicit KvGestureConfigList(const KvConfiguration *configuration);

protected:
    void createItems() override;
};

} // namespace orvia::plexa
