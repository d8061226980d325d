#pragma once

#include "plexa/generation/KvRegGroupList.h"

namespace orvia::plexa {

class KvSensorContext;

// One sensor context per sensor of every widget for channel 0, then again for channels 1 and 2 with multi-frequency
// scan.
class KvSensorContextList : public KvRegGroupList<KvSensorContext *>
{
public:
    explicit KvSensorContextList(const KvConfiguration *configuration);

    // One context per sensor of every widget, in widget and sensor order, for the channel.
    void addChannel(int channel);

protected:
    void createItems() override;
};

} // namespace orvia::plexa
