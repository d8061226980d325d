#pragma once

#include "base/KvError.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

namespace orvia::config_toolkit {

class KvCommandLineParser;
class KvConfigFileManager;

// The headless generate run of a configuration tool without any window: the configuration named on the command
// line (or the first positional argument) is loaded, the generated files are written and the exit code says how
// it went. Messages go to the error stream and questions are answered No; nothing that only a shown window would
// use is built.
class KvGenerateRun
{
    Q_DECLARE_TR_FUNCTIONS(KvGenerateRun)

public:
    explicit KvGenerateRun(KvConfigFileManager &manager);

    // The whole run; returns the process exit code.
    int run(const KvCommandLineParser &parser);

    // The run in two steps, for a run that opens a file beside the configuration (a design) in between. The start
    // loads the configuration: false when the configuration named is refused, and the run then ends with code 1.
    // With `generationOnly`, nothing may touch the configuration between its load and its save.
    bool start(const KvCommandLineParser &parser, bool generationOnly);
    // Checks, saves and reports as `run` does; `saveBeside` runs once the configuration is written and before it
    // is marked saved, and false from it fails the save with a failure it has told itself. Returns the exit code.
    int finish(const std::function<bool()> &saveBeside = {});

private:
    // False when the configuration named on the command line is refused; the run then ends with code 1.
    bool load(const KvCommandLineParser &parser);
    KvError openFile(const QString &path);
    KvError save(const std::function<bool()> &saveBeside);

    KvConfigFileManager &m_manager;
};

} // namespace orvia::config_toolkit
