#pragma once

#include "base/KvGroupedProcess.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace orvia::config_toolkit::config_hw {

// One configuration tool to start: its own process, the program and its arguments decoded from UTF-8, each up to
// its first NUL. The process reads nothing and its output goes to the null device, so that a chatty tool never
// reaches the application nor blocks on a full pipe. Nothing starts on construction;
// destroying a record whose tool still runs kills the tool together with everything it started, and reaps it.
class KvConfigToolProcess
{
public:
    KvConfigToolProcess(const std::string &program, const std::vector<std::string> &arguments);
    KvConfigToolProcess(KvConfigToolProcess &&other) noexcept;
    KvConfigToolProcess &operator=(KvConfigToolProcess &&other) noexcept;
    ~KvConfigToolProcess();

    // Null after the record was moved from.
    KvGroupedProcess *process() const { return m_process.get(); }
    const QString &program() const { return m_program; }
    const QStringList &arguments() const { return m_arguments; }

private:
    std::unique_ptr<KvGroupedProcess> m_process;
    QString m_program;
    QStringList m_arguments;
};

} // namespace orvia::config_toolkit::config_hw
