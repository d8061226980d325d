#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace orvia::test {

// What a test's CTest entry declares of the programs the test starts (kv_test_runs in cmake/KvBuild.cmake), as the
// entry's environment tells it: KV_TEST_PROGRAM_RUNS, the runs by kind ("3 quick 20 traced", or 0), and
// KV_TEST_PROCESSORS, how many the test may run side by side.
class KvTestDeclaration
{
public:
    // The declaration the environment of this process holds; none where no CTest entry started it (a run by hand).
    static KvTestDeclaration ofThisProcess();
    // The declaration a list of "NAME=value" variables holds.
    static KvTestDeclaration fromVariables(const QStringList &variables);

    // Whether the entry declares anything: every entry of a test program does.
    bool isDeclared() const { return m_declared; }
    // Whether the runs are a count and a kind for each kind of run, or 0, and the processors a positive number.
    bool isWellFormed() const { return m_wellFormed; }
    // The runs of each kind, by kind.
    const QMap<QString, int> &runsByKind() const { return m_runsByKind; }
    // The runs of every kind together.
    int runs() const;
    int processors() const { return m_processors; }

private:
    bool m_declared = false;
    bool m_wellFormed = false;
    QMap<QString, int> m_runsByKind;
    int m_processors = 1;
};

} // namespace orvia::test
