#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <array>
#include <string>
#include <vector>

namespace orvia::test {

// Whether this program, as every program of the sanitiser build, runs under the address sanitiser: its allocator
// then refuses memory by ending the run itself, and its shadow memory takes far more address space than any limit
// a test sets.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool underAddressSanitizer = true;
#else
inline constexpr bool underAddressSanitizer = false;
#endif
#else
inline constexpr bool underAddressSanitizer = false;
#endif

// Path of a fixture file below the current test executable's data folder (tests/<subsystem>/data).
#ifdef KV_TEST_DATA_DIR
inline QString dataPath(const QString &relative)
{
    return QString::fromUtf8(KV_TEST_DATA_DIR "/") + relative;
}
#endif

// The environment of a program of this build with the address sanitiser's leak check left out, for a run where that
// check cannot work and would end the run with an error of its own: it stops the program's threads from a task of
// its own, which it cannot start under a limit on tasks, nor attach to threads that a tracer traces. The sanitiser's
// other options stay, taken from this program's environment where the given one does not set them. Without the
// sanitiser the environment is returned as it is.
QProcessEnvironment withoutLeakCheck(QProcessEnvironment environment);

// Writes bytes to a file, creating its folder; fails the current test when it cannot.
void writeFile(const QString &path, const QByteArray &bytes);

// The whole content of a file, or an empty array when it cannot be read.
QByteArray readFile(const QString &path);

// Keeps the descriptors this test process inherited from whatever started it from the programs it starts: under a
// low limit on open files they would count against the program's few, so that the loader, not the program, runs out.
void keepInheritedDescriptorsFromChildren();

// Whether the process still runs: one that has ended but that nobody has reaped yet counts as gone.
bool processStillRuns(qint64 pid);

// Waits up to a few seconds for a process that was just killed to end; false when it still runs.
bool processEndsSoon(qint64 pid);

// A copy of the example library and its tools (the folder devicesupport of the examples, given) in the target
// folder, with each (file, from, to) edit made to the copied text of that file below it, which must hold the text
// edited; each copy keeps its file's permissions. Answers the copy's library file.
QString exampleLibraryCopy(const QString &source, const QString &target,
                           const std::vector<std::array<QString, 3>> &edits);

// A parameterised case's name as a test name: its letters and digits.
std::string testCaseName(const char *name);

// The touch board's design (touch-board.orvia of the examples) with the button's row locked onto bus B while the
// other rows stay on bus A, which the channel cannot sense together; false when the design has no such lock.
bool lockTheButtonOntoBusB(QByteArray &design);

// Stores a row of the name at the index of the touch block's sensor names in a design: every later stored name moves
// one index on, and SensorCount counts the row. False when the design does not hold the count or a name.
bool insertStoredSensorRow(QByteArray &design, int index, const QByteArray &name);

// Edits of the touch board's configuration (touch.kvplexa of the examples) that change its rows since its design
// was saved with it. One widget's whole text, empty when there is none of that name; the configuration without the
// widgets named; with the proximity sensor moved before the button (every row then lies on another arm); with the
// shield switched on; with the slider's last two segments, the electrodes Sns3 and Sns4, taken away.
QString widgetOf(const QString &configuration, const QString &name);
QString withoutWidgets(const QString &configuration, const QStringList &names);
QString proximityMovedFirst(const QString &configuration);
QString withTheShield(const QString &configuration);
QString sliderCutToThreeSegments(const QString &configuration);

} // namespace orvia::test
