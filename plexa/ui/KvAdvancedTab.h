#pragma once

#include "plexa/ui/KvTabBase.h"

namespace orvia::plexa {

namespace common {
class KvTabWidget;
}

namespace tool {

// The Advanced tab: the General, Zedo Settings and Mibo Settings pages, each switchable to a parameter view,
// and the Widget Details page.
class KvAdvancedTab : public KvTabBase
{
    Q_OBJECT

public:
    KvAdvancedTab(KvConfiguration *configuration, QWidget *parent = nullptr);

    common::KvTabWidget *tabWidget() const;
};

} // namespace tool
} // namespace orvia::plexa
