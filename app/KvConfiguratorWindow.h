#pragma once

#include "plexa/ui/KvMainWindow.h"

namespace orvia::plexa::tool {

// The program's window. A headless run that names a design must end up with that design open and generated:
// otherwise it says why on the error stream and exits with a failure instead of writing sources without it.
class KvConfiguratorWindow : public KvMainWindow
{
    Q_OBJECT

public:
    using KvMainWindow::KvMainWindow;

    void generateFromCommandLine() override;
};

} // namespace orvia::plexa::tool
