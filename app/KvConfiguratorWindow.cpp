#include "app/KvConfiguratorWindow.h"

#include "plexa/design/KvDesignManagerLink.h"
#include "shell/KvUserMessages.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace orvia::plexa::tool {

void KvConfiguratorWindow::generateFromCommandLine()
{
    const auto *link = dynamic_cast<KvDesignManagerLink *>(designLink());
    const QString title = QGuiApplication::applicationDisplayName();
    if (link && (link->fileName().isEmpty() || !link->openFailure().isEmpty())) {
        config_toolkit::KvUserMessages::critical(
            this, title, tr("Error: the design is not open; nothing was generated.\n%1").arg(link->openFailure()));
        QCoreApplication::exit(1);
        return;
    }
    KvMainWindow::generateFromCommandLine();
    if (link && !link->generationFailure().isEmpty()) {
        config_toolkit::KvUserMessages::critical(
            this, title,
            tr("Error: generating the design's configuration code failed.\n%1").arg(link->generationFailure()));
        QCoreApplication::exit(1);
    }
}

} // namespace orvia::plexa::tool
