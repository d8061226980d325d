/*
 * Wraps the base window's command-line generation between two checks of the design link, before
 * and after, each turning a non-empty failure text into a message and exit code 1.
 */
#include "app/KvConfiguratorWindow.h"

#include "app/KvDesignGenerateRun.h"
#include "plexa/design/KvDesignManagerLink.h"
#include "shell/KvUserMessages.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace orvia::plexa::tool {

void KvConfiguratorWindow::generateFromCommandLine()
{
    const auto *link = dynamic_cast<KvDesignManagerLink *>(designLink());
    const QString title = QGuiApplication::applicationDisplayName();
    // A null link gives an empty text in both checks, so the base generation then runs alone.
    if (const QString failure = link ? KvDesignGenerateRun::designNotOpenFailure(*link) : QString();
        !failure.isEmpty()) {
        config_toolkit::KvUserMessages::critical(this, title, failure);
        QCoreApplication::exit(1);
        // exit() only asks the event loop to stop and comes back; without this return, generation
        // would still start.
        return;
    }
    KvMainWindow::generateFromCommandLine();
    if (const QString failure = link ? KvDesignGenerateRun::generationFailure(*link) : QString(); !failure.isEmpty()) {
        config_toolkit::KvUserMessages::critical(this, title, failure);
        QCoreApplication::exit(1);
    }
}

} // namespace orvia::plexa::tool
