#include "tests/common/KvTestSupport.h"
#include "tests/layers/KvLayerCheck.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using orvia::test::KvLayerCheck;
using orvia::test::writeFile;

namespace {

const QString kAllowList = QStringLiteral(KV_SOURCE_DIR "/tests/layers/allowed-upward-includes.txt");

// A tree of two toolkit layers over the shell; the tests folder is added conditionally and is no layer.
void writeLayeredTree(const QString &root)
{
    writeFile(root + "/CMakeLists.txt", "project(x)\nadd_subdirectory(shell)\nadd_subdirectory(toolkit)\n"
                                        "if(TESTS)\n    add_subdirectory(tests)\nendif()\n");
    writeFile(root + "/toolkit/CMakeLists.txt", "# lowest first\nkv_add_present_subdirectories(low high)\n");
    writeFile(root + "/shell/Base.h", "#pragma once\n");
    writeFile(root + "/toolkit/high/High.h", "#pragma once\n#include \"toolkit/low/Low.h\"\n#include \"shell/Base.h\"\n");
    writeFile(root + "/tests/toolkit/low/LowTest.cpp", "#include \"toolkit/high/High.h\"\n");
}

// The names of the installed Qt Widgets headers ("QWidget", "QMessageBox", ...).
QSet<QString> qtWidgetHeaders()
{
    QSet<QString> names;
    const QStringList entries = QDir(QStringLiteral(KV_QT_WIDGETS_INCLUDE_DIR)).entryList(QDir::Files);
    for (const QString &entry : entries) {
        if (entry.startsWith(QLatin1Char('Q')) && !entry.contains(QLatin1Char('.')))
            names.insert(entry);
    }
    return names;
}

} // namespace

TEST(KvLayerCheck, TheRepositoryIncludesUpwardOnlyWhereTheAllowListSaysWhy)
{
    const QStringList problems = KvLayerCheck::violations(QStringLiteral(KV_SOURCE_DIR), kAllowList);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

TEST(KvLayerCheck, TheRepositoryLinksWhatEachLayerIncludesAndNothingAbove)
{
    const QSet<QString> widgetHeaders = qtWidgetHeaders();
    ASSERT_TRUE(widgetHeaders.contains(QStringLiteral("QWidget"))) << KV_QT_WIDGETS_INCLUDE_DIR;
    const QStringList problems = KvLayerCheck::linkViolations(QStringLiteral(KV_SOURCE_DIR), widgetHeaders);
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

TEST(KvLayerCheck, ReportsLinksToHigherLayersAndIncludedLayersNotLinked)
{
    const struct
    {
        const char *name;
        const char *shellCMake;  // shell/CMakeLists.txt
        const char *lowCMake;    // toolkit/low/CMakeLists.txt
        const char *lowSource;   // toolkit/low/Low.cpp
        QStringList expected;    // each violation must contain the text, in order
    } cases[] = {
        {"links what it includes", "kv_add_subsystem(kv_shell LIBS Qt5::Core)\n",
         "kv_add_subsystem(kv_low LIBS kv_shell Qt5::Core)\n", "#include \"shell/Base.h\"\n", {}},
        {"a program of the layer links it", "add_library(kv_shell STATIC Base.h)\n",
         "add_library(kv_low STATIC Low.cpp)\nadd_executable(low_tool tool.cpp)\n"
         "target_link_libraries(low_tool\n    PRIVATE kv_low # the layer's library\n    kv_shell)\n",
         "#include \"shell/Base.h\"\n", {}},
        {"includes a lower layer it does not link", "kv_add_subsystem(kv_shell)\n", "kv_add_subsystem(kv_low)\n",
         "#include \"toolkit/low/Low.h\"\n#include \"shell/Base.h\"\n",
         {"toolkit/low/CMakeLists.txt: links no library of shell, yet toolkit/low/Low.cpp:2 includes shell/Base.h"}},
        {"links a higher layer", "kv_add_subsystem(kv_shell LIBS kv_low)\n", "kv_add_subsystem(kv_low LIBS kv_shell)\n",
         "#include \"shell/Base.h\"\n", {"shell/CMakeLists.txt: links kv_low of the higher layer toolkit/low"}},
        {"links Qt Widgets without naming a widget", "kv_add_subsystem(kv_shell)\n",
         "kv_add_subsystem(kv_low LIBS kv_shell Qt5::Widgets)\n", "#include \"shell/Base.h\"\n#include <QString>\n",
         {"toolkit/low/CMakeLists.txt: links Qt Widgets, yet includes no Qt Widgets header"}},
        {"names a widget without linking Qt Widgets", "kv_add_subsystem(kv_shell)\n",
         "kv_add_subsystem(kv_low LIBS kv_shell Qt5::Gui)\n",
         "#include \"shell/Base.h\"\n#include <QtWidgets/QWidget>\n",
         {"toolkit/low/CMakeLists.txt: links no Qt Widgets, yet toolkit/low/Low.cpp:2 includes <QWidget>"}},
        {"names a widget and links Qt Widgets", "kv_add_subsystem(kv_shell)\n",
         "kv_add_subsystem(kv_low LIBS kv_shell Qt5::Widgets)\n", "#include \"shell/Base.h\"\n#include <QWidget>\n",
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        writeLayeredTree(dir.path());
        writeFile(dir.path() + "/shell/CMakeLists.txt", c.shellCMake);
        writeFile(dir.path() + "/toolkit/low/CMakeLists.txt", c.lowCMake);
        writeFile(dir.path() + "/toolkit/low/Low.cpp", c.lowSource);

        const QStringList problems = KvLayerCheck::linkViolations(dir.path(), {QStringLiteral("QWidget")});
        ASSERT_EQ(problems.size(), c.expected.size()) << problems.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < problems.size(); ++i)
            EXPECT_TRUE(problems.at(i).contains(c.expected.at(i))) << problems.at(i).toStdString();
    }
}
