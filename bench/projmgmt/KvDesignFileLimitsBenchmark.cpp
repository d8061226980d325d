// A design at each count limit of the design file, at its default: the headless design road of the program over the
// example touch board's design grown to the limit of one kind. Whether the run then generates or fails, it must end
// within the budget of a small hostile input: 2 seconds and a peak of 300 MB (or ten times the file's size). A run
// past the budget is reported as an error, with its time and peak memory as counters.
#include "bench/common/KvCoreBenchmarks.h"
#include "toolkit/projmgmt/KvDesignFileLimits.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

// Runs the real program on designs grown to one count limit at a time and checks the time and
// memory it takes. For each kind registered in main, the design text is made once by splicing
// generated elements into the example design. Each iteration then writes that text afresh, starts
// the program as a child process, waits for it and keeps the worst time and peak memory seen.
// After the loop the worst figures become counters and are compared with the budgets, and
// exceeding either one marks the benchmark as failed.
extern char **environ;

using orvia::config_toolkit::projmgmt::KvDesignFileLimits;

namespace {

// Wall-clock time of one child process, start-up included; a run of exactly this length still
// passes.
constexpr double budgetMilliseconds = 2000.0;
// The lower bound of the memory budget, which grows with designs larger than 30 MB.
constexpr double budgetMegabytes = 300.0;
// Elements of the example design itself, kept below each limit.
constexpr int exampleRoom = 60;

// The callback receives the indices 0 to count - 1 in order; a count of zero or less yields empty
// text.
QByteArray repeated(int count, const std::function<QByteArray(int)> &element)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += element(i);
    return out;
}

QByteArray number(int n)
{
    return QByteArray::number(n);
}

// Eight pins to a port, beginning at port 3: i = 0 is port[3].pin[0] and i = 13 is port[4].pin[5].
QByteArray pin(int i)
{
    return "ioss[0].port[" + number(i / 8 + 3) + "].pin[" + number(i % 8) + "]";
}

// The example touch board's design (its own library hint dropped) with more blocks, nets and devices.
QByteArray grownDesign(const QByteArray &blocks, const QByteArray &nets, const QByteArray &devices = {})
{
    QFile file(QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch.orvia"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Cannot read the example design");
    // The detour through QString is for the regular expression, which QByteArray cannot apply. The
    // library is named on the command line instead.
    QByteArray text = QString::fromUtf8(file.readAll())
                          .remove(QRegularExpression(QStringLiteral(" device_library_hint_path=\"[^\"]*\"")))
                          .toUtf8();
    // New elements go in just ahead of the closing tags. The search text includes the indentation,
    // so it has to match the example file exactly; without a match the text stays unchanged and no
    // error is raised.
    text.replace("            </BlockConfig>", blocks + "            </BlockConfig>");
    text.replace("            </Netlist>", nets + "            </Netlist>");
    text.replace("    </Devices>", devices + "    </Devices>");
    return text;
}

// Channels are numbered from 2, leaving zedo[0].zedo[0] and zedo[0].zedo[1] out: i = 0 gives
// zedo[0].zedo[2].
QByteArray touchPersonality(int i, const QByteArray &params = {})
{
    const QByteArray location = "zedo[0].zedo[" + number(i + 2) + "]";
    return "<Block location=\"" + location + "\"><Personality template=\"tvk52zedo\" version=\"1.0\">" + params
        + "</Personality></Block>\n";
}

// Ids are unique within one personality only; a count of 3 gives P0, P1 and P2 with the values 0,
// 1 and 2.
QByteArray storedParams(int count)
{
    return repeated(count, [](int p) { return "<Param id=\"P" + number(p) + "\" value=\"" + number(p) + "\"/>"; });
}

QByteArray aliasedPin(int i)
{
    return "<Block location=\"" + pin(i) + "\"><Alias value=\"a" + number(i) + "\"/></Block>\n";
}

// The design at the default limit of one kind.
QByteArray designAtLimit(const QString &kind)
{
    const KvDesignFileLimits limits;
    // Turns a limit into the number of elements to add: a limit of 1,000 would allow 940.
    const auto room = [](qint64 limit) { return int(limit) - exampleRoom; };
    if (kind == QLatin1String("Device")) {
        // One place is left free here, not the usual room. The added devices are empty, so that
        // their number alone is what grows.
        return grownDesign({}, {}, repeated(int(limits.maxDevices) - 1, [](int) {
                               return QByteArray("<Device mpn=\"TVK52B-24QFN\"><BlockConfig/><Netlist/></Device>\n");
                           }));
    }
    if (kind == QLatin1String("Block"))
        return grownDesign(repeated(room(limits.maxBlocks), aliasedPin), {});
    if (kind == QLatin1String("Personality"))
        return grownDesign(repeated(room(limits.maxPersonalities), [](int i) { return touchPersonality(i); }), {});
    if (kind == QLatin1String("Param")) {
        const int personalities = room(limits.maxPersonalities);
        // Parameters are spread evenly over as many personalities as fit, and the division rounds
        // down so that the total stays within the limit. With room for 10,030 parameters and 100
        // personalities, each gets 100 and the remaining 30 are dropped.
        const QByteArray params = storedParams(room(limits.maxParameters) / personalities);
        return grownDesign(repeated(personalities, [&params](int i) { return touchPersonality(i, params); }), {});
    }
    if (kind == QLatin1String("Net")) {
        // Net i joins one pin to one sense line, counted from 1: net 0 links port[3].pin[0] with
        // sense[1].
        return grownDesign({}, repeated(room(limits.maxNets), [](int i) {
                               return "<Net><Port name=\"" + pin(i) + "\"/><Port name=\"zedo[0].zedo[0].sense["
                                   + number(i + 1) + "]\"/></Net>\n";
                           }));
    }
    if (kind == QLatin1String("Port")) {
        // Ten ports per net reach the port limit with a tenth as many nets. Net 0 takes pins 0 to
        // 9, net 1 starts at pin 8.
        return grownDesign({}, repeated(room(limits.maxPorts) / 10, [](int i) {
                               return "<Net>"
                                   + repeated(10, [i](int p) { return "<Port name=\"" + pin(i * 8 + p) + "\"/>"; })
                                   + "</Net>\n";
                           }));
    }
    if (kind == QLatin1String("Mux")) {
        // All muxes share one location and differ in name and pin, each with a single arm.
        return grownDesign({}, repeated(room(limits.maxMuxes), [](int i) {
                               return "<Mux name=\"m" + number(i) + "\" location=\"zedo[0].zedo[0]\"><Arm><Port name=\""
                                   + pin(i) + "\"/></Arm></Mux>\n";
                           }));
    }
    // Every element: blocks of 24 aliases each, as many as the block limit allows.
    const int blocks = std::min(int((limits.maxElements - 200) / 25), room(limits.maxBlocks));
    // A block with its aliases counts as 25 elements, and 200 are held back for the example: a
    // limit of 10,200 would give 400 blocks, if the block limit permits. Any kind not matched
    // above ends up here, which is how main's "XML" selects it.
    return grownDesign(
        repeated(blocks,
                 [](int i) {
                     return "<Block location=\"" + pin(i) + "\">"
                         + repeated(24,
                                    [i](int a) { return "<Alias value=\"a" + number(i) + "_" + number(a) + "\"/>"; })
                         + "</Block>\n";
                 }),
        {});
}

struct Run
{
    // Stays false when the program could not be started, could not be waited for or was killed by
    // a signal.
    bool ended = false;
    double milliseconds = 0;
    double megabytes = 0;
};

// One run of the program, with its own peak memory (that of the process alone, not of earlier runs).
Run runProgram(const QStringList &arguments)
{
    std::vector<QByteArray> texts { QByteArrayLiteral(KV_PROGRAM) };
    for (const QString &argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    // The pointers lead into the strings held by texts, so texts must not change from here until
    // the spawn.
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and standard error are discarded so that the program's messages do not mix
    // with the benchmark report.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, KV_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage {};
    // Blocks until the child is gone, so a run past the budget is measured in full, not cut short.
    if (wait4(child, &status, 0, &usage) != child)
        return run;
    run.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Linux reports the peak in kilobytes: 307,200 becomes 300 MB.
    run.megabytes = double(usage.ru_maxrss) / 1024.0;
    // True for any exit code, so a run that rejects the design counts as ended too.
    run.ended = WIFEXITED(status);
    return run;
}

void BM_DesignAtDefaultLimit(benchmark::State &state, const QString &kind)
{
    // Set before the spawn, because the child receives this process's environment; the offscreen
    // platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir directory;
    const QString configuration = directory.filePath(QStringLiteral("touch.kvplexa"));
    const QString design = directory.filePath(QStringLiteral("board.orvia"));
    const QByteArray text = designAtLimit(kind);
    if (!QFile::copy(QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch.kvplexa"), configuration))
        qFatal("Cannot copy the example configuration");
    // QFile::copy carries the source's permissions over, so write access is granted explicitly.
    QFile::setPermissions(configuration, QFile::ReadOwner | QFile::WriteOwner);
    const QStringList arguments { QStringLiteral("--generate"),
                                  QStringLiteral("--config"),
                                  configuration,
                                  QStringLiteral("--design"),
                                  design,
                                  QStringLiteral("--library"),
                                  QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/devicesupport.xml"),
                                  QStringLiteral("--tools"),
                                  QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/tools") };
    // A 40 MB design raises the budget to 400 MB, while a 5 MB one stays at 300 MB.
    const double memoryBudget = std::max(budgetMegabytes, 10.0 * double(text.size()) / (1024.0 * 1024.0));
    Run worst;
    for (auto _ : state) {
        // Each run starts from the design as written: a run may save it.
        QFile file(design);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            qFatal("Cannot write the benchmark design");
        // Closing flushes the buffered text to disk before the program opens the file.
        file.close();
        const Run run = runProgram(arguments);
        if (!run.ended) {
            state.SkipWithError("the program did not end");
            return;
        }
        // The two maxima are tracked separately and may come from different runs.
        worst.milliseconds = std::max(worst.milliseconds, run.milliseconds);
        worst.megabytes = std::max(worst.megabytes, run.megabytes);
    }
    state.counters["design_kb"] = double(text.size()) / 1024.0;
    // Covers the child process only, whereas the benchmark's own time also includes rewriting the
    // design file.
    state.counters["run_ms"] = worst.milliseconds;
    state.counters["peak_mb"] = worst.megabytes;
    if (worst.milliseconds > budgetMilliseconds || worst.megabytes > memoryBudget) {
        const std::string over = QStringLiteral("the run is over its budget of 2 s and 300 MB (or ten times the "
                                                "design's size): %1 ms, %2 MB")
                                     .arg(worst.milliseconds, 0, 'f', 0)
                                     .arg(worst.megabytes, 0, 'f', 0)
                                     .toStdString();
        state.SkipWithError(over.c_str());
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The first string becomes part of the benchmark's name, the second is the kind that
    // designAtLimit compares, so the two places must agree.
    const std::pair<const char *, const char *> kinds[] = {
        { "devices", "Device" },   { "blocks", "Block" }, { "personalities", "Personality" },
        { "parameters", "Param" }, { "nets", "Net" },     { "ports", "Port" },
        { "muxes", "Mux" },        { "elements", "XML" },
    };
    for (const auto &kind : kinds) {
        const QString element = QString::fromLatin1(kind.second);
        // The lambda keeps its own copy of the kind, because it runs after this loop has ended.
        benchmark::RegisterBenchmark((std::string("BM_DesignAtDefaultLimit/") + kind.first).c_str(),
                                     [element](benchmark::State &state) { BM_DesignAtDefaultLimit(state, element); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    return orvia::bench::runCoreBenchmarks(argc, argv);
}
