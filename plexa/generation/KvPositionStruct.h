#pragma once

#include "plexa/generation/KvRegGroup.h"

namespace orvia::plexa {

class KvPositionProperties;

// One reported touch position of a widget: x, y, z and touch id.
class KvPositionStruct : public KvRegGroup
{
public:
    KvPositionStruct(const KvConfiguration *configuration, const KvPositionProperties *position);

protected:
    void createItems() override;

private:
    const KvPositionProperties *m_position;
};

} // namespace orvia::plexa
