#pragma once

#include "tests/common/KvTestDeclaration.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace orvia::test {

// Holds each test to what its CTest entry declares (KvTestDeclaration): a test whose entry declares no program runs
// and that starts a process all the same fails, naming the declaration it lacks, so that no test that starts
// programs keeps a timeout made for a test that starts none. A process shows once the test has reaped it: the system
// adds what it used to the children's usage. A skipped test, and a test no entry declares anything of (run by hand),
// are not held to it.
class KvDeclaredRunsCheck : public ::testing::EmptyTestEventListener
{
public:
    explicit KvDeclaredRunsCheck(const KvTestDeclaration &declaration);

    void OnTestStart(const ::testing::TestInfo &test) override;
    void OnTestEnd(const ::testing::TestInfo &test) override;

private:
    KvTestDeclaration m_declaration;
    rusage m_childrenAtStart {};
};

} // namespace orvia::test
