#include "tests/layers/KvLayerCheck.h"

#include "tests/common/KvTestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using orvia::test::KvLayerCheck;
using orvia::test::KvLibrarySymbols;
using orvia::test::KvLinkGraph;
using orvia::test::readFile;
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

// What each target of this build links, as the build wrote it when it was generated. On failure the graph is empty and
// error says why.
KvLinkGraph repositoryLinkGraph(QString *error)
{
    const QByteArray lists = readFile(QStringLiteral(KV_LINK_LISTS));
    if (lists.isEmpty()) {
        *error = QStringLiteral("the build wrote no link lists at " KV_LINK_LISTS);
        return {};
    }
    return KvLinkGraph::fromLinkLists(lists, error);
}

// The symbols of every library the layers make, read from this build's archives, and Qt Widgets' exports: the files
// the link lists name.
QHash<QString, KvLibrarySymbols> repositorySymbols(const KvLinkGraph &graph, QStringList *errors)
{
    QHash<QString, KvLibrarySymbols> symbols;
    QString error;
    symbols.insert(
        KvLayerCheck::qtWidgets(),
        KvLibrarySymbols::ofFile(QStringLiteral(KV_NM), graph.fileOf(KvLayerCheck::qtWidgets()), true, &error));
    if (!error.isEmpty())
        *errors << error;
    const QHash<QString, QString> layerOf = KvLayerCheck::layerOfTargets(QStringLiteral(KV_SOURCE_DIR));
    for (auto it = layerOf.cbegin(); it != layerOf.cend(); ++it) {
        if (!graph.isStaticLibrary(it.key()))
            continue;
        error.clear();
        symbols.insert(it.key(),
                       KvLibrarySymbols::ofFile(QStringLiteral(KV_NM), graph.fileOf(it.key()), false, &error));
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

// Links as "<target>", "<library>" pairs.
using Links = std::vector<std::pair<const char *, const char *>>;

// The link lists as the build writes them for a tree of two static libraries, kv_shell and kv_low, the program
// low_tool and Qt's imported module and program, with the links given.
QByteArray linkListsOf(const Links &links)
{
    const std::pair<const char *, const char *> targets[] = {
        { "kv_shell", "STATIC_LIBRARY" }, { "kv_low", "STATIC_LIBRARY" }, { "Qt5::Widgets", "SHARED_LIBRARY" },
        { "low_tool", "EXECUTABLE" },     { "Qt5::moc", "EXECUTABLE" },
    };
    QJsonArray lists;
    for (const auto &[name, type] : targets) {
        QJsonArray named;
        for (const auto &[target, library] : links) {
            if (qstrcmp(target, name) == 0)
                named.append(QString::fromUtf8(library));
        }
        lists.append(QJsonObject { { QStringLiteral("name"), QString::fromUtf8(name) },
                                   { QStringLiteral("type"), QString::fromUtf8(type) },
                                   { QStringLiteral("links"), named } });
    }
    return QJsonDocument(QJsonObject { { QStringLiteral("targets"), lists } }).toJson();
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
    // The application object is a widgets application, and needs nothing of the shell's windows.
    EXPECT_FALSE(graph.reaches(QStringLiteral("kv_app"), QStringLiteral("kv_shell")));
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
    // kv_low and the program low_tool are made in toolkit/low, kv_shell in shell. A windowed shell needs Qt Widgets,
    // links it and may.
    const std::pair<const char *, const char *> windowedShellLink { "kv_shell", "Qt5::Widgets" };
    const QString windowedShellEntry = QStringLiteral("kv_shell the main window\n");
    const std::pair<const char *, const char *> lowToShell { "kv_low", "kv_shell" };
    const std::pair<const char *, const char *> lowToWidgets { "kv_low", "Qt5::Widgets" };
    const char *includesShell = "#include \"shell/Base.h\"\n";
    const char *shellSymbol = "_ZN6Config4loadEv";
    const char *widgetSymbol = "_ZN7QWidget4showEv";
    const struct
    {
        const char *name;
        bool windowedShell;
        Links links; // what the targets link besides the windowed shell
        const char *lowSource; // toolkit/low/Low.cpp
        const char *lowNeeds; // the symbols kv_low needs
        const char *widgetList; // the libraries besides a windowed shell that may reach Qt Widgets
        QStringList expected; // each violation must contain the text, in order
    } cases[] = {
        { "links what it includes", false, { lowToShell }, includesShell, shellSymbol, "", {} },
        { "a program of the layer links it",
          false,
          { { "low_tool", "kv_low" }, { "low_tool", "kv_shell" } },
          includesShell,
          "",
          "",
          {} },
        // The program's link covers the layer's includes, not the library's use of the shell.
        { "uses a library that only a program of its layer links",
          false,
          { { "low_tool", "kv_low" }, { "low_tool", "kv_shell" } },
          includesShell,
          shellSymbol,
          "",
          { "toolkit/low/CMakeLists.txt: kv_low needs kv_shell, for 1 of its symbols (Config::load()), yet does not "
            "link it" } },
        { "includes a lower layer it does not link",
          false,
          {},
          "#include \"toolkit/low/Low.h\"\n#include \"shell/Base.h\"\n",
          "",
          "",
          { "toolkit/low/CMakeLists.txt: links no library of shell, yet toolkit/low/Low.cpp:2 includes "
            "shell/Base.h" } },
        { "links a higher layer",
          false,
          { { "kv_shell", "kv_low" } },
          "",
          "",
          "",
          { "shell/CMakeLists.txt: links kv_low of the higher layer toolkit/low" } },
        { "links Qt Widgets and needs none of it",
          false,
          { lowToShell, lowToWidgets },
          includesShell,
          shellSymbol,
          "",
          { "toolkit/low/CMakeLists.txt: kv_low reaches Qt Widgets, which no entry of widgets.txt allows it: through "
            "Qt5::Widgets, for none of its symbols" } },
        { "links Qt Widgets by its file",
          false,
          { lowToShell, { "kv_low", "/usr/lib/x86_64-linux-gnu/libQt5Widgets.so.5.15.8" } },
          includesShell,
          shellSymbol,
          "",
          { "toolkit/low/CMakeLists.txt: kv_low reaches Qt Widgets, which no entry of widgets.txt allows it: through "
            "Qt5::Widgets, for none of its symbols" } },
        { "needs Qt Widgets without linking it",
          false,
          {},
          "#include <QtWidgets/QWidget>\n",
          widgetSymbol,
          "",
          { "toolkit/low/CMakeLists.txt: kv_low needs Qt Widgets, for 1 of its symbols (QWidget::show()), yet reaches "
            "it through none of its links" } },
        { "needs Qt Widgets and is allowed to link it",
          false,
          { lowToShell, lowToWidgets },
          includesShell,
          widgetSymbol,
          "kv_low its own window\n",
          {} },
        // A library without windows that needs what a windowed library also has reaches Qt Widgets through it; a
        // program, such as moc, is no way there.
        { "reaches Qt Widgets through another library",
          true,
          { lowToShell, { "kv_low", "Qt5::moc" } },
          includesShell,
          shellSymbol,
          "",
          { "toolkit/low/CMakeLists.txt: kv_low reaches Qt Widgets, which no entry of widgets.txt allows it: through "
            "kv_shell, for 1 of its symbols (Config::load())" } },
        { "allowed to reach Qt Widgets through another library",
          true,
          { lowToShell },
          includesShell,
          shellSymbol,
          "kv_low the shell's window\n",
          {} },
        { "allowed through a library it needs nothing of",
          true,
          { lowToShell },
          includesShell,
          "",
          "# comment\n\nkv_low the shell's window\n",
          { "widgets.txt:4: kv_low needs nothing on its way to Qt Widgets (through kv_shell, for none of its "
            "symbols); drop the links" } },
        { "allowed without a reason",
          true,
          { lowToShell },
          includesShell,
          shellSymbol,
          "kv_low\n",
          { "widgets.txt:2: a library that reaches Qt Widgets needs its reason" } },
        { "allowed yet reaching no Qt Widgets",
          true,
          {},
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
        Links links = c.links;
        if (c.windowedShell)
            links.push_back(windowedShellLink);
        QString error;
        const KvLinkGraph graph = KvLinkGraph::fromLinkLists(linkListsOf(links), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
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

// The lists the build writes hold, for every target of the tree and each imported target of its top folder, what its
// link lists name for itself and for its users, with the generator expressions evaluated for the build type, a
// library's file and a program's type; a custom target links nothing, and a link that another folder adds counts
// as any other.
TEST(KvLinkGraph, ReadsWhatEveryTargetLinksAsTheBuildWritesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("tree/CMakeLists.txt")),
              "cmake_minimum_required(VERSION 3.16)\nproject(fixture C)\n"
              "include(\"" KV_SOURCE_DIR "/cmake/KvLinkLists.cmake\")\n"
              "cmake_language(DEFER CALL kv_write_link_lists \"${CMAKE_BINARY_DIR}/link-lists.json\")\n"
              "add_library(widgets SHARED IMPORTED)\n"
              "set_target_properties(widgets PROPERTIES IMPORTED_LOCATION /opt/widgets/libwidgets.so\n"
              "    INTERFACE_LINK_LIBRARIES gui)\n"
              "add_subdirectory(low)\n"
              "add_executable(tool tool.c)\ntarget_link_libraries(tool PRIVATE kv_low)\n"
              "target_link_libraries(kv_low PRIVATE kv_added_above)\n"
              "add_custom_target(docs)\n");
    writeFile(dir.filePath(QStringLiteral("tree/low/CMakeLists.txt")),
              "add_library(kv_low STATIC low.c)\n"
              "target_link_libraries(kv_low PUBLIC widgets\n"
              "    PRIVATE kv_private $<$<CONFIG:Develop>:kv_develop_only> $<$<CONFIG:Debug>:kv_debug_only>\n"
              "        /opt/qt/libQt5Widgets.so.5\n"
              "    INTERFACE kv_for_users)\n");
    writeFile(dir.filePath(QStringLiteral("tree/low/low.c")), "int low(void) { return 1; }\n");
    writeFile(dir.filePath(QStringLiteral("tree/tool.c")), "int main(void) { return 0; }\n");
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(KV_CMAKE_COMMAND),
                { QStringLiteral("-S"), dir.filePath(QStringLiteral("tree")), QStringLiteral("-B"),
                  dir.filePath(QStringLiteral("build")), QStringLiteral("-G"), QStringLiteral(KV_CMAKE_GENERATOR),
                  QStringLiteral("-DCMAKE_C_COMPILER=" KV_C_COMPILER), QStringLiteral("-DCMAKE_BUILD_TYPE=Develop") });
    if (!cmake.waitForFinished(60000)) {
        cmake.kill();
        cmake.waitForFinished();
        FAIL() << "cmake did not end within a minute: " << cmake.readAll().toStdString();
    }
    ASSERT_EQ(cmake.exitCode(), 0) << cmake.readAll().toStdString();

    QString error;
    const KvLinkGraph graph
        = KvLinkGraph::fromLinkLists(readFile(dir.filePath(QStringLiteral("build/link-lists.json"))), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(graph.isStaticLibrary(QStringLiteral("kv_low")));
    EXPECT_EQ(graph.fileOf(QStringLiteral("kv_low")), dir.filePath(QStringLiteral("build/low/libkv_low.a")));
    const auto linksOf = [&graph](const char *target) {
        return graph.linksOf(QString::fromUtf8(target)).join(QStringLiteral(" ")).toStdString();
    };
    EXPECT_EQ(linksOf("kv_low"), "widgets kv_private kv_develop_only Qt5::Widgets kv_added_above kv_for_users");
    EXPECT_EQ(graph.fileOf(QStringLiteral("widgets")), QStringLiteral("/opt/widgets/libwidgets.so"));
    EXPECT_EQ(linksOf("widgets"), "gui");
    EXPECT_EQ(linksOf("tool"), "kv_low");
    EXPECT_FALSE(graph.isStaticLibrary(QStringLiteral("tool")));
    EXPECT_TRUE(graph.reaches(QStringLiteral("tool"), QStringLiteral("gui")));
    EXPECT_FALSE(graph.contains(QStringLiteral("docs")));
}

// An nm that does not end is stopped at the bound, and the check fails saying so instead of waiting for ever.
TEST(KvLayerCheck, AnNmThatDoesNotEndIsStoppedAtItsBound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString nm = dir.filePath(QStringLiteral("nm"));
    writeFile(nm, "#!/bin/sh\nexec sleep 60\n");
    ASSERT_TRUE(QFile::setPermissions(nm, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QString error;
    const KvLibrarySymbols symbols
        = KvLibrarySymbols::ofFile(nm, dir.filePath(QStringLiteral("libx.a")), false, &error, 300);
    EXPECT_TRUE(symbols.defined().isEmpty());
    EXPECT_TRUE(error.endsWith(QStringLiteral("libx.a did not end within 300 ms"))) << error.toStdString();
}
