/*
 * Reads from the environment what a test declares about itself: its program runs by kind and its
 * processors. ofThisProcess() hands the real environment to fromVariables(), which works on any
 * list of NAME=value texts. A malformed value does not stop the reading; it only leaves the
 * declaration not well formed.
 */
#include "tests/common/KvTestDeclaration.h"

#include <QProcessEnvironment>

namespace orvia::test {

namespace {

const QString runsVariable = QStringLiteral("KV_TEST_PROGRAM_RUNS");
const QString processorsVariable = QStringLiteral("KV_TEST_PROCESSORS");

// "3 quick 20 traced" into its counts by kind, "0" into none; false when the text is neither.
bool readRuns(const QString &text, QMap<QString, int> &runsByKind)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words == QStringList { QStringLiteral("0") })
        return true;
    if (words.isEmpty() || words.size() % 2 != 0)
        return false;
    for (int i = 0; i < words.size(); i += 2) {
        bool isNumber = false;
        const int count = words[i].toInt(&isNumber);
        // Refuses zero, negative and repeated entries: "3 quick 2 quick" fails at the second pair.
        if (!isNumber || count <= 0 || runsByKind.contains(words[i + 1]))
            return false;
        runsByKind.insert(words[i + 1], count);
    }
    return true;
}

} // namespace

KvTestDeclaration KvTestDeclaration::ofThisProcess()
{
    return fromVariables(QProcessEnvironment::systemEnvironment().toStringList());
}

KvTestDeclaration KvTestDeclaration::fromVariables(const QStringList &variables)
{
    KvTestDeclaration declaration;
    bool runsRead = false;
    // Starts true because the processors may be left out, whereas a missing runs variable leaves
    // the declaration not well formed.
    bool processorsRead = true;
    for (const QString &variable : variables) {
        const QString name = variable.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first "=", so a value may contain more of them.
        const QString value = variable.section(QLatin1Char('='), 1);
        if (name == runsVariable) {
            declaration.m_declared = true;
            runsRead = readRuns(value, declaration.m_runsByKind);
        } else if (name == processorsVariable) {
            declaration.m_processors = value.toInt(&processorsRead);
            processorsRead = processorsRead && declaration.m_processors > 0;
        }
    }
    declaration.m_wellFormed = declaration.m_declared && runsRead && processorsRead;
    // A value such as "0" would otherwise reach runsAtOnce() and become a step of zero in
    // runInParallel(), whose loop would then not advance.
    if (!processorsRead)
        declaration.m_processors = 1;
    return declaration;
}

int KvTestDeclaration::runs() const
{
    int runs = 0;
    for (const int count : m_runsByKind)
        runs += count;
    return runs;
}

} // namespace orvia::test
