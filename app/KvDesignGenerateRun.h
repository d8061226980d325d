#pragma once

#include "plexa/ui/IKvDesignLink.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>

namespace orvia::config_toolkit {
class KvCommandLineParser;
}

namespace orvia::plexa {

class KvConfigManager;
class KvConfiguration;
class KvDesignManagerLink;

// The headless generate run of a configuration with its design file, without any window: the configuration is
// loaded as the plain generate run loads it, the design opened beside it through the design link, and both are
// saved and the code generated as the window's Save does. A design that did not open, or whose code could not be
// generated, ends the run with code 1 and the reason on the error stream. Nothing a shown window would use (widgets,
// fonts, icons) is built.
class KvDesignGenerateRun
{
    Q_DECLARE_TR_FUNCTIONS(KvDesignGenerateRun)

public:
    KvDesignGenerateRun(KvConfiguration &configuration, KvConfigManager &manager, tool::IKvDesignLink::Factory factory);

    // The whole run; returns the process exit code. The design is closed, releasing its lock, as the application
    // quits.
    int run(const config_toolkit::KvCommandLineParser &parser);

private:
    // Why the run must stop because the design did not open; empty when it opened.
    static QString designNotOpenFailure(const KvDesignManagerLink &link);

    KvConfiguration &m_configuration;
    KvConfigManager &m_manager;
    tool::IKvDesignLink::Factory m_factory;
    // The owner of the design manager and its link for the run.
    QObject m_designOwner;
};

} // namespace orvia::plexa
