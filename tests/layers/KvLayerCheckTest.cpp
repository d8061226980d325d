#include "tests/common/KvTestSupport.h"
#include "tests/layers/KvLayerCheck.h"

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

} // namespace

TEST(KvLayerCheck, TheRepositoryIncludesUpwardOnlyWhereTheAllowListSaysWhy)
{
    const QStringList problems = KvLayerCheck::violations(QStringLiteral(KV_SOURCE_DIR), kAllowList);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

TEST(KvLayerCheck, LayersFollowTheOrderInWhichTheBuildAddsThem)
{
    const QStringList layers = KvLayerCheck::layersOf(QStringLiteral(KV_SOURCE_DIR));
    const char *lowToHigh[] = {"shell", "toolkit/expressions", "toolkit/devicedb", "toolkit/personalities",
                               "toolkit/ipc", "toolkit/projmgmt", "toolkit/fitter", "toolkit/codegen",
                               "toolkit/schematic", "toolkit/design", "toolkit/designfile", "plexa/model",
                               "plexa/generation", "plexa/ui", "plexa/design", "app"};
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
