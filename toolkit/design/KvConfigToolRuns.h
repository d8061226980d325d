#pragma once

#include "base/KvError.h"
#include "toolkit/codegen/KvFirmwareRecord.h"
#include "toolkit/personalities/KvDesignNotice.h"

#include <QCoreApplication>
#include <QString>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvia::config_toolkit {
struct KvBackendEnvironment;
}

namespace orvia::config_toolkit::personalities {
class IKvCodeGenerator;
class KvPersonality;
} // namespace orvia::config_toolkit::personalities

namespace orvia::config_toolkit::config_hw {

class KvConfigToolProcess;

// The configuration tools started after a successful code generation: every distinct tool invocation of every
// device's placed personalities, once, in order of program and then argument list.
//
// A tool is started without a shell, its arguments a list, its output discarded. Nothing starts for a device
// support library that is not confirmed (the environment allows no tool programs): each tool is named in a
// warning instead. Otherwise a program that a template names literally starts as named; a program computed by an
// expression starts only when it is a file inside the libraries, tools or Java runtime folder (links resolved),
// else a warning names it. A tool that does not start is a warning naming it; in the waiting mode so is one that
// exits with a non-zero code, crashes or outlives its wait (it is then ended with everything it started). The
// warnings are notices of the run; they never make the generation fail.
//
//     KvConfigToolRuns runs(environment);
//     for each device: if (KvError e = runs.collect(generator, personalities); e.isFailure()) return e;
//     runs.start(waitForTools);
class KvConfigToolRuns
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::config_hw::KvConfigToolRuns)

public:
    static constexpr int defaultWaitMs = 30000;

    explicit KvConfigToolRuns(const KvBackendEnvironment &environment);

    // Appends the tool invocations of one device's personalities (in the order given: the device's stored
    // personalities in location order). A failure is the generator's; the caller then starts nothing.
    KvError collect(personalities::IKvCodeGenerator &generator,
                    const std::vector<const personalities::KvPersonality *> &personalities);

    // The collected invocations, sorted and each distinct one once.
    std::vector<config_hw::codegen::KvToolInvocation> runList() const;

    // Starts the run list. Waiting: all are started, then each is waited for in turn at most the wait time, and
    // those still running are killed. Otherwise each is started detached and left running.
    void start(bool waitForTools);

    // How long each tool is waited for in the waiting mode.
    void setWaitMs(int milliseconds) { m_waitMs = milliseconds; }

    // The warnings of the run so far, each naming its program.
    const std::vector<personalities::KvDesignNotice> &notices() const { return m_notices; }

private:
    // The program to start for the invocation, or none when it may not start (a warning names it then).
    std::optional<std::string> permittedProgram(const std::string &program);
    void startAndWait(std::vector<KvConfigToolProcess> &records);
    void startDetached(std::vector<KvConfigToolProcess> &records);
    void warnNotStarted(const KvConfigToolProcess &record);
    void warn(const QString &text);

    const KvBackendEnvironment &m_environment;
    std::vector<config_hw::codegen::KvToolInvocation> m_invocations;
    // The programs that the collected personalities' templates name without an expression.
    std::set<std::string> m_literalPrograms;
    int m_waitMs = defaultWaitMs;
    std::vector<personalities::KvDesignNotice> m_notices;
};

} // namespace orvia::config_toolkit::config_hw
