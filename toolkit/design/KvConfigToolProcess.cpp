/*
 * Decodes a tool's command line into Qt strings and builds an unstarted KvGroupedProcess from it,
 * whose group is killed with the record.
 */
#include "toolkit/design/KvConfigToolProcess.h"

namespace orvia::config_toolkit::config_hw {

namespace {

// c_str() passes no length, so decoding ends at the first NUL: "ab", NUL, "cd" gives "ab".
QString untilNul(const std::string &text)
{
    return QString::fromUtf8(text.c_str());
}

} // namespace

KvConfigToolProcess::KvConfigToolProcess(const std::string &program, const std::vector<std::string> &arguments)
    : m_program(untilNul(program))
{
    for (const std::string &argument : arguments)
        m_arguments << untilNul(argument);
    // Built in the body because m_process is declared before the strings it needs and would be
    // initialized ahead of them.
    m_process = std::make_unique<KvGroupedProcess>(m_program, m_arguments);
}

KvConfigToolProcess::KvConfigToolProcess(KvConfigToolProcess &&other) noexcept = default;
KvConfigToolProcess &KvConfigToolProcess::operator=(KvConfigToolProcess &&other) noexcept = default;

KvConfigToolProcess::~KvConfigToolProcess()
{
    // A moved-from record holds no process and has nothing to kill.
    if (m_process)
        m_process->killGroup();
}

} // namespace orvia::config_toolkit::config_hw
