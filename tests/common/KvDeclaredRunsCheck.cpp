#include "tests/common/KvDeclaredRunsCheck.h"

namespace orvia::test {

namespace {

rusage childrenUsage()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage;
}

bool sameTime(const timeval &a, const timeval &b)
{
    return a.tv_sec == b.tv_sec && a.tv_usec == b.tv_usec;
}

// Whether a child was reaped between the two readings: every process takes some processor time and touches pages.
bool aChildEnded(const rusage &before, const rusage &after)
{
    return !sameTime(before.ru_utime, after.ru_utime) || !sameTime(before.ru_stime, after.ru_stime)
        || before.ru_minflt != after.ru_minflt || before.ru_majflt != after.ru_majflt;
}

} // namespace

KvDeclaredRunsCheck::KvDeclaredRunsCheck(const KvTestDeclaration &declaration)
    : m_declaration(declaration)
{
}

void KvDeclaredRunsCheck::OnTestStart(const ::testing::TestInfo &)
{
    m_childrenAtStart = childrenUsage();
}

// Called before the result is printed, while the test is still the current one: a failure added here is its own.
void KvDeclaredRunsCheck::OnTestEnd(const ::testing::TestInfo &test)
{
    if (!m_declaration.isDeclared() || m_declaration.runs() > 0 || test.result()->Skipped()
        || !aChildEnded(m_childrenAtStart, childrenUsage()))
        return;
    ADD_FAILURE() << test.test_suite_name() << '.' << test.name()
                  << " starts a process, but its CTest entry declares no program runs: declare what it runs with "
                     "kv_test_runs in the CMakeLists.txt of its folder (see tests/CMakeLists.txt), so that its "
                     "timeout follows from it";
}

} // namespace orvia::test
