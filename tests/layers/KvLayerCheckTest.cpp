#include "tests/layers/KvLayerCheck.h"

#include "tests/common/KvTestSupport.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using orvia::test::KvLayerCheck;
using orvia::test::KvLibrarySymbols;
using orvia::test::KvLinkGraph;
using orvia::test::writeFile;

namespace {

const QString kAllowList = QStringLiteral(KV_SOURCE_DIR "/tests/layers/allowed-upward-includes.txt");
const QString kWidgetList = QStringLiteral(KV_SOURCE_DIR "/tests/layers/allowed-widget-libraries.txt");

// A tree of two toolkit layers over the shell; the tests folder is added conditionally and is no layer.
void writeLayeredTree(const QString &root)
{
    writeFile(root + "/CMakeLists.txt",
              "project(x)\nadd_subdirectory(shell)\nadd_subdirectory(toolkit)\n"
              "if(TESTS)\n    add_subdirectory(tests)\nendif()\n");
    writeFile(root + "/toolkit/CMakeLists.txt", "# lowest first\nkv_add_present_subdirectories(low high)\n");
    writeFile(root + "/shell/Base.h", "#pragma once\n");
    writeFile(root + "/toolkit/high/High.h",
              "#pragma once\n#include \"toolkit/low/Low.h\"\n#include \"shell/Base.h\"\n");
    writeFile(root + "/tests/toolkit/low/LowTest.cpp", "#include \"toolkit/high/High.h\"\n");
}

// The build's graph of links: the source tree configured in a folder of its own, with this build's compilers and
// without its tests and benchmarks. The targets that only hold a precompiled header are left out: a target that
// reuses one depends on it, but links nothing of it. On failure the graph is empty and error holds CMake's output.
KvLinkGraph repositoryLinkGraph(QString *error)
{
    QTemporaryDir folder;
    const QString dot = folder.filePath(QStringLiteral("links.dot"));
    writeFile(folder.filePath(QStringLiteral("tree/CMakeGraphVizOptions.cmake")),
              "set(GRAPHVIZ_IGNORE_TARGETS \"^kv_(test_)?pch$\")\n"
              "set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\nset(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n");
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(KV_CMAKE_COMMAND),
                { QStringLiteral("-S"), QStringLiteral(KV_SOURCE_DIR), QStringLiteral("-B"),
                  folder.filePath(QStringLiteral("tree")), QStringLiteral("-G"), QStringLiteral(KV_CMAKE_GENERATOR),
                  QStringLiteral("-DCMAKE_C_COMPILER=" KV_C_COMPILER),
                  QStringLiteral("-DCMAKE_CXX_COMPILER=" KV_CXX_COMPILER), QStringLiteral("-DKV_BUILD_TESTS=OFF"),
                  QStringLiteral("-DKV_BUILD_BENCH=OFF"), QStringLiteral("--graphviz=") + dot });
    if (!cmake.waitForFinished(-1) || cmake.exitStatus() != QProcess::NormalExit || cmake.exitCode() != 0) {
        *error = QStringLiteral("cmake failed: ") + QString::fromLocal8Bit(cmake.readAll());
        return {};
    }
    return KvLinkGraph::fromDot(QString::fromUtf8(orvia::test::readFile(dot)));
}

// The symbols of every library the layers make, read from this build's archives, and Qt Widgets' exports.
QHash<QString, KvLibrarySymbols> repositorySymbols(const KvLinkGraph &graph, QStringList *errors)
{
    QHash<QString, KvLibrarySymbols> symbols;
    QString error;
    symbols.insert(
        KvLayerCheck::qtWidgets(),
        KvLibrarySymbols::ofFile(QStringLiteral(KV_NM), QStringLiteral(KV_QT_WIDGETS_LIBRARY), true, &error));
    if (!error.isEmpty())
        *errors << error;
    const QHash<QString, QString> layerOf = KvLayerCheck::layerOfTargets(QStringLiteral(KV_SOURCE_DIR));
    for (auto it = layerOf.cbegin(); it != layerOf.cend(); ++it) {
        if (!graph.isStaticLibrary(it.key()))
            continue;
        const QString archive = QStringLiteral(KV_BINARY_DIR "/%1/lib%2.a").arg(it.value(), it.key());
        error.clear();
        symbols.insert(it.key(), KvLibrarySymbols::ofFile(QStringLiteral(KV_NM), archive, false, &error));
        if (!error.isEmpty())
            *errors << error;
    }
    return symbols;
}

// The symbols of a library that defines and needs the given mangled names (each list separated by commas), read
// from the lines nm would give.
KvLibrarySymbols symbolsOf(const char *defined, const char *needed)
{
    QString lines;
    for (const QString &name : QString::fromUtf8(defined).split(QLatin1Char(','), Qt::SkipEmptyParts))
        lines += name + QStringLiteral(" T 0 1\n");
    for (const QString &name : QString::fromUtf8(needed).split(QLatin1Char(','), Qt::SkipEmptyParts))
        lines += name + QStringLiteral(" U\n");
    return KvLibrarySymbols::fromNm(lines);
}

} // namespace

TEST(KvLayerCheck, TheRepositoryIncludesUpwardOnlyWhereTheAllowListSaysWhy)
{
    const QStringList problems = KvLayerCheck::violations(QStringLiteral(KV_SOURCE_DIR), kAllowList);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// Every library the layers make reaches Qt Widgets only where the list allows it, with the symbols it needs of each
// link on its way as the proof; and links what its layer includes, and nothing of a higher layer.
TEST(KvLayerCheck, TheRepositoryLinksWhatEachLayerIncludesAndReachesQtWidgetsOnlyWhereAllowed)
{
    QString error;
    const KvLinkGraph graph = repositoryLinkGraph(&error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(graph.reaches(QStringLiteral("kv_shell"), KvLayerCheck::qtWidgets()));
    QStringList errors;
    const QHash<QString, KvLibrarySymbols> symbols = repositorySymbols(graph, &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(symbols.value(KvLayerCheck::qtWidgets()).defined().isEmpty());

    const QStringList problems
        = KvLayerCheck::linkViolations(QStringLiteral(KV_SOURCE_DIR), graph, symbols, kWidgetList);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

TEST(KvLayerCheck, LayersFollowTheOrderInWhichTheBuildAddsThem)
{
    const QStringList layers = KvLayerCheck::layersOf(QStringLiteral(KV_SOURCE_DIR));
    const char *lowToHigh[] = {"resources", "base", "shell", "toolkit/expressions", "toolkit/devicedb",
                               "toolkit/personalities", "toolkit/ipc", "toolkit/projmgmt", "toolkit/fitter",
                               "toolkit/codegen", "toolkit/schematic", "toolkit/design", "toolkit/designfile",
                               "plexa/model", "plexa/generation", "plexa/ui", "plexa/design", "app"};
    int previous = -1;
    for (const char *layer : lowToHigh) {
        SCOPED_TRACE(layer);
        const int rank = layers.indexOf(QString::fromUtf8(layer));
        EXPECT_GT(rank, previous);
        previous = rank;
    }
    EXPECT_FALSE(layers.contains(QStringLiteral("tests")));
    EXPECT_FALSE(layers.contains(QStringLiteral("toolkit")));
}

TEST(KvLayerCheck, ReportsUpwardIncludesUnlessAllowedWithAReason)
{
    const struct
    {
        const char *name;
        const char *lowSource;    // toolkit/low/Low.h
        const char *shellSource;  // shell/Extra.cpp
        const char *allowList;
        QStringList expected;     // each violation must contain the text, in order
    } cases[] = {
        {"downward includes only", "#pragma once\n#include \"shell/Base.h\"\n", "", "", {}},
        {"lower toolkit layer includes a higher one", "#pragma once\n#include \"toolkit/high/High.h\"\n", "", "",
         {"toolkit/low/Low.h:2: toolkit/high/High.h includes a higher layer's header"}},
        {"the shell includes the toolkit", "#pragma once\n", "  #  include \"toolkit/low/Low.h\"\n", "",
         {"shell/Extra.cpp:1: toolkit/low/Low.h includes"}},
        {"allowed with a reason", "#pragma once\n#include \"toolkit/high/High.h\"\n", "",
         "# comment\n\ntoolkit/low/Low.h toolkit/high/High.h the low layer asks the high one's service\n", {}},
        {"allowed without a reason", "#pragma once\n#include \"toolkit/high/High.h\"\n", "",
         "toolkit/low/Low.h toolkit/high/High.h\n", {"allow.txt:1: an allowed upward include needs its reason"}},
        {"allowed for another file", "#pragma once\n#include \"toolkit/high/High.h\"\n", "",
         "toolkit/low/Other.h toolkit/high/High.h a reason\n",
         {"toolkit/low/Low.h:2: toolkit/high/High.h includes", "allow.txt:1: toolkit/low/Other.h no longer includes"}},
        {"entry whose include is gone", "#pragma once\n", "", "toolkit/low/Low.h toolkit/high/High.h a reason\n",
         {"allow.txt:1: toolkit/low/Low.h no longer includes toolkit/high/High.h; drop the entry"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        writeLayeredTree(dir.path());
        writeFile(dir.path() + "/toolkit/low/Low.h", c.lowSource);
        if (*c.shellSource)
            writeFile(dir.path() + "/shell/Extra.cpp", c.shellSource);
        const QString allowList = dir.path() + "/allow.txt";
        writeFile(allowList, c.allowList);

        const QStringList problems = KvLayerCheck::violations(dir.path(), allowList);
        ASSERT_EQ(problems.size(), c.expected.size()) << problems.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < problems.size(); ++i)
            EXPECT_TRUE(problems.at(i).contains(c.expected.at(i))) << problems.at(i).toStdString();
    }
}

TEST(KvLayerCheck, ReadsTheSymbolsALibraryDefinesAndNeeds)
{
    // An archive of two members, as nm lists it: what one member leaves undefined and the other defines is the
    // library's own; a weak undefined symbol needs nothing; a shared library's symbol keeps no version.
    const KvLibrarySymbols archive = KvLibrarySymbols::fromNm(
        QStringLiteral("libx.a[a.o]:\n_ZN1A1fEv T 0 10\n_ZN1B1gEv U\n_ZN1A1hEv U\n__gmon_start__ w\n\n"
                       "libx.a[b.o]:\n_ZN1A1hEv W 0 4\n_ZTV1A V 0 8\nqt_version_tag U 0 0\n"));
    EXPECT_EQ(archive.defined(), QSet<QString>({ "_ZN1A1fEv", "_ZN1A1hEv", "_ZTV1A" }));
    EXPECT_EQ(archive.needed(), QSet<QString>({ "_ZN1B1gEv", "qt_version_tag" }));
    const KvLibrarySymbols shared
        = KvLibrarySymbols::fromNm(QStringLiteral("Qt_5@@Qt_5 A 0 0\n_ZN1B1gEv@@Qt_5 T 10 4\n_ZN1B1kEv@Qt_5 T 20 4\n"));
    EXPECT_TRUE(shared.defined().contains(QStringLiteral("_ZN1B1kEv")));
    EXPECT_EQ(archive.neededOf(shared), QStringList { QStringLiteral("B::g()") });
}

TEST(KvLayerCheck, ReportsLinksToHigherLayersIncludedLayersNotLinkedAndQtWidgetsReachedWithoutLeave)
{
    // The graph as CMake draws it, with its legend; each case adds its links.
    const QString nodes = QStringLiteral("digraph \"x\" {\nnode [ fontsize = \"12\" ];\nsubgraph clusterLegend {\n"
                                         "  legendNode0 [ label = \"Executable\", shape = egg ];\n"
                                         "  legendNode1 -> legendNode4 [ label = \"Interface\", style = dashed ];\n}\n"
                                         "    \"node0\" [ label = \"kv_shell\", shape = octagon ];\n"
                                         "    \"node1\" [ label = \"kv_low\", shape = octagon ];\n"
                                         "    \"node2\" [ label = \"Qt5::Widgets\", shape = doubleoctagon ];\n"
                                         "    \"node3\" [ label = \"low_tool\", shape = egg ];\n"
                                         "    \"node4\" [ label = \"Qt5::moc\", shape = egg ];\n"
                                         "    \"node5\" [ label = \"/usr/lib/x86_64-linux-gnu/libQt5Widgets.so.5.15.8\", "
                                         "shape = septagon ];\n");
    // kv_low and the program low_tool are made in toolkit/low, kv_shell in shell. A windowed shell needs Qt Widgets,
    // links it and may.
    const QString windowedShellLinks = QStringLiteral("\"node0\" -> \"node2\"  // kv_shell -> Qt5::Widgets\n");
    const QString windowedShellEntry = QStringLiteral("kv_shell the main window\n");
    const char *lowToShell = "\"node1\" -> \"node0\"\n";
    const char *lowToWidgets = "\"node1\" -> \"node2\"\n";
    const char *includesShell = "#include \"shell/Base.h\"\n";
    const char *shellSymbol = "_ZN6Config4loadEv";
    const char *widgetSymbol = "_ZN7QWidget4showEv";
    const struct
    {
        const char *name;
        bool windowedShell;
        QString links; // the edges of the graph besides the windowed shell's
        const char *lowSource; // toolkit/low/Low.cpp
        const char *lowNeeds; // the symbols kv_low needs
        const char *widgetList; // the libraries besides a windowed shell that may reach Qt Widgets
        QStringList expected; // each violation must contain the text, in order
    } cases[] = {
        { "links what it includes", false, lowToShell, includesShell, shellSymbol, "", {} },
        { "a program of the layer links it",
          false,
          "\"node3\" -> \"node1\"\n\"node3\" -> \"node0\"\n",
          includesShell,
          "",
          "",
          {} },
        { "includes a lower layer it does not link",
          false,
          "",
          "#include \"toolkit/low/Low.h\"\n#include \"shell/Base.h\"\n",
          "",
          "",
          { "toolkit/low/CMakeLists.txt: links no library of shell, yet toolkit/low/Low.cpp:2 includes "
            "shell/Base.h" } },
        { "links a higher layer",
          false,
          "\"node0\" -> \"node1\"\n",
          "",
          "",
          "",
          { "shell/CMakeLists.txt: links kv_low of the higher layer toolkit/low" } },
        { "links Qt Widgets and needs none of it",
          false,
          QString::fromUtf8(lowToShell) + lowToWidgets,
          includesShell,
          shellSymbol,
          "",
          { "toolkit/low/CMakeLists.txt: kv_low reaches Qt Widgets, which no entry of widgets.txt allows it: through "
            "Qt5::Widgets, for none of its symbols" } },
        { "links Qt Widgets by its file",
          false,
          QString::fromUtf8(lowToShell) + "\"node1\" -> \"node5\"\n",
          includesShell,
          shellSymbol,
          "",
          { "toolkit/low/CMakeLists.txt: kv_low reaches Qt Widgets, which no entry of widgets.txt allows it: through "
            "Qt5::Widgets, for none of its symbols" } },
        { "needs Qt Widgets without linking it",
          false,
          "",
          "#include <QtWidgets/QWidget>\n",
          widgetSymbol,
          "",
          { "toolkit/low/CMakeLists.txt: kv_low needs Qt Widgets, for 1 of its symbols (QWidget::show()), yet reaches "
            "it through none of its links" } },
        { "needs Qt Widgets and is allowed to link it",
          false,
          QString::fromUtf8(lowToShell) + lowToWidgets,
          includesShell,
          widgetSymbol,
          "kv_low its own window\n",
          {} },
        // A library without windows that needs what a windowed library also has reaches Qt Widgets through it, by a
        // private link (dotted) too; a program, such as moc, is no way there.
        { "reaches Qt Widgets through another library",
          true,
          "\"node1\" -> \"node0\" [ style = dotted ]\n\"node1\" -> \"node4\"\n",
          includesShell,
          shellSymbol,
          "",
          { "toolkit/low/CMakeLists.txt: kv_low reaches Qt Widgets, which no entry of widgets.txt allows it: through "
            "kv_shell, for 1 of its symbols (Config::load())" } },
        { "allowed to reach Qt Widgets through another library",
          true,
          lowToShell,
          includesShell,
          shellSymbol,
          "kv_low the shell's window\n",
          {} },
        { "allowed through a library it needs nothing of",
          true,
          lowToShell,
          includesShell,
          "",
          "# comment\n\nkv_low the shell's window\n",
          { "widgets.txt:4: kv_low needs nothing on its way to Qt Widgets (through kv_shell, for none of its "
            "symbols); drop the links" } },
        { "allowed without a reason",
          true,
          lowToShell,
          includesShell,
          shellSymbol,
          "kv_low\n",
          { "widgets.txt:2: a library that reaches Qt Widgets needs its reason" } },
        { "allowed yet reaching no Qt Widgets",
          true,
          "",
          "",
          "",
          "kv_low a window\nkv_gone a window\n",
          { "widgets.txt:2: kv_low no longer reaches Qt Widgets; drop the entry",
            "widgets.txt:3: kv_gone is no library of the tree; drop the entry" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        writeLayeredTree(dir.path());
        writeFile(dir.path() + "/shell/CMakeLists.txt", "kv_add_subsystem(kv_shell)\n");
        writeFile(dir.path() + "/toolkit/low/CMakeLists.txt",
                  "kv_add_subsystem(kv_low)\nadd_executable(low_tool tool.cpp) # the layer's program\n");
        writeFile(dir.path() + "/toolkit/low/Low.cpp", c.lowSource);
        const QString widgetList = dir.path() + "/widgets.txt";
        writeFile(widgetList, ((c.windowedShell ? windowedShellEntry : QString()) + c.widgetList).toUtf8());
        const KvLinkGraph graph = KvLinkGraph::fromDot(nodes + (c.windowedShell ? windowedShellLinks : QString())
                                                       + c.links + QStringLiteral("}\n"));
        const QHash<QString, KvLibrarySymbols> symbols {
            { QStringLiteral("kv_shell"), symbolsOf(shellSymbol, c.windowedShell ? widgetSymbol : "") },
            { QStringLiteral("kv_low"), symbolsOf("_ZN3Low3runEv", c.lowNeeds) },
            { KvLayerCheck::qtWidgets(), symbolsOf(widgetSymbol, "") },
        };

        const QStringList problems = KvLayerCheck::linkViolations(dir.path(), graph, symbols, widgetList);
        ASSERT_EQ(problems.size(), c.expected.size()) << problems.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < problems.size(); ++i)
            EXPECT_TRUE(problems.at(i).contains(c.expected.at(i))) << problems.at(i).toStdString();
    }
}
