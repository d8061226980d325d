// Every test of a test program that CTest runs says what it runs (tests/CMakeLists.txt), and its timeout and the
// processors it takes follow from that by the rule: KV_TEST_TIMEOUT, and for each run the allowance of its kind,
// divided among the runs it makes side by side, for each of which it takes a processor. Read from the suite as CTest
// lists it, so that a timeout or a test entry written by hand shows.
#include "tests/common/KvTestDeclaration.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using orvia::test::KvTestDeclaration;

// The allowance of each kind of run, in seconds, as the build sets it.
QHash<QString, int> runAllowances()
{
    QHash<QString, int> allowances;
    for (const QString &entry : QStringLiteral(KV_RUN_ALLOWANCES).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        allowances.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1).toInt());
    return allowances;
}

// Whether the entry runs one of the test programs, directly or on a private X display.
bool runsATestProgram(const QJsonArray &command)
{
    const QString testPrograms = QStringLiteral(KV_BINARY_DIR "/tests/");
    const QString first = command.at(0).toString();
    return first.startsWith(testPrograms)
        || (first.endsWith(QLatin1String("/scripts/run-on-xvfb.sh"))
            && command.at(1).toString().startsWith(testPrograms));
}

QHash<QString, QJsonValue> propertiesOf(const QJsonObject &test)
{
    QHash<QString, QJsonValue> properties;
    for (const QJsonValue &property : test.value(QStringLiteral("properties")).toArray())
        properties.insert(property.toObject().value(QStringLiteral("name")).toString(),
                          property.toObject().value(QStringLiteral("value")));
    return properties;
}

QStringList texts(const QJsonValue &list)
{
    QStringList result;
    for (const QJsonValue &value : list.toArray())
        result << value.toString();
    return result;
}

} // namespace

TEST(KvTestDeclarations, EveryTestTakesItsTimeoutAndProcessorsFromWhatItRuns)
{
    QProcess ctest;
    ctest.setWorkingDirectory(QStringLiteral(KV_BINARY_DIR));
    ctest.start(QStringLiteral(KV_CTEST_COMMAND), { QStringLiteral("--show-only=json-v1") });
    ASSERT_TRUE(ctest.waitForFinished(120000));
    ASSERT_EQ(ctest.exitCode(), 0) << ctest.readAllStandardError().toStdString();
    const QJsonArray tests
        = QJsonDocument::fromJson(ctest.readAllStandardOutput()).object().value(QStringLiteral("tests")).toArray();
    const QHash<QString, int> allowances = runAllowances();
    int checked = 0;
    for (const QJsonValue &entry : tests) {
        const QJsonObject test = entry.toObject();
        if (!runsATestProgram(test.value(QStringLiteral("command")).toArray()))
            continue;
        SCOPED_TRACE(test.value(QStringLiteral("name")).toString().toStdString());
        ++checked;
        const QHash<QString, QJsonValue> properties = propertiesOf(test);
        const KvTestDeclaration declaration
            = KvTestDeclaration::fromVariables(texts(properties.value(QStringLiteral("ENVIRONMENT"))));
        if (!declaration.isWellFormed()) {
            ADD_FAILURE()
                << "the entry does not declare what the test runs: "
                << texts(properties.value(QStringLiteral("ENVIRONMENT"))).join(QLatin1Char(' ')).toStdString();
            continue;
        }
        int seconds = 0;
        for (auto kind = declaration.runsByKind().begin(); kind != declaration.runsByKind().end(); ++kind) {
            EXPECT_TRUE(allowances.contains(kind.key())) << "no such kind of run: " << kind.key().toStdString();
            seconds += kind.value() * allowances.value(kind.key());
        }
        const int processors = declaration.processors();
        const int timeout = properties.value(QStringLiteral("TIMEOUT")).toInt();
        if (declaration.runs() > 0) {
            EXPECT_EQ(timeout, KV_TEST_TIMEOUT + KV_RUN_ALLOWANCE_FACTOR * ((seconds + processors - 1) / processors));
        } else {
            EXPECT_GE(timeout, KV_TEST_TIMEOUT);
        }
        EXPECT_EQ(properties.value(QStringLiteral("PROCESSORS"), 1).toInt(), processors);
        const QStringList labels = texts(properties.value(QStringLiteral("LABELS")));
        EXPECT_EQ(labels.contains(QStringLiteral("program_runs")), declaration.runs() > 0);
        EXPECT_EQ(labels.contains(QStringLiteral("side_by_side")), processors > 1);
    }
    EXPECT_GT(checked, 0) << "CTest lists no test of a test program";
}
