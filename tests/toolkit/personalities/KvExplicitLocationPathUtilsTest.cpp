/*
 * Checks the lookup of library and tool folders named by a name and a version, and what is built
 * on it: the device database folder, the walk over content files and the parsing of folder names.
 * Matching folders are collected as candidates and the newest is chosen.
 * KvExplicitLocationPathUtils does this below its libraries and tools folders and remembers each
 * answer, so a tree has to be complete before the first lookup by an object.
 */
#include "toolkit/personalities/KvExplicitLocationPathUtils.h"

#include "tests/toolkit/personalities/KvContentTestSupport.h"
#include "toolkit/personalities/KvVersionedContent.h"

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::content;
using orvia::test::makeFolders;
using orvia::test::writeText;

namespace {

QString chosenName(const KvResultOrError<QDir> &result)
{
    // The prefix keeps a failure from passing as a folder name and puts the reason into the test
    // output.
    return result.isSuccess() ? result.value().dirName() : QStringLiteral("failure: ") + result.message();
}

} // namespace

TEST(KvExplicitLocationPathUtils, FindsNewestVersionedLibrary)
{
    const struct
    {
        QStringList folders;
        const char *name;
        const char *expected;
    } cases[] = {
        { { "lib-1.2", "lib-1.10", "lib-1.9.9" }, "lib", "lib-1.10" },
        { { "lib-1.2", "lib-1.2.0", "lib-1.2.0.0" }, "lib", "lib-1.2.0.0" },
        { { "lib-2", "lib-2.0.0.0.0", "lib-0.5" }, "lib", "lib-0.5" },
        { { "lib", "lib-0.0", "lib-0.0.0" }, "lib", "lib" },
        { { "lib", "lib-0.1" }, "lib", "lib-0.1" },
        { { "lib" }, "lib", "lib" },
        { { "Lib-1.0", "lib-0.9" }, "lib", "lib-0.9" },
        { { "a+b-1.0", "aab-2.0", "ab-3.0" }, "a+b", "a+b-1.0" },
        { { "libx-1.0", "lib-1.0x" }, "lib", nullptr },
        { {}, "lib", nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folders.join(QLatin1Char(' ')).toStdString());
        QTemporaryDir root;
        makeFolders(root, { QStringLiteral("libraries"), QStringLiteral("tools") });
        for (const QString &folder : c.folders)
            makeFolders(root, { QStringLiteral("libraries/") + folder });
        KvExplicitLocationPathUtils paths { QDir(root.path()) };
        const auto found = paths.findLibrary(QString::fromUtf8(c.name));
        if (c.expected) {
            EXPECT_EQ(chosenName(found), QString::fromUtf8(c.expected));
            EXPECT_TRUE(found.value().isAbsolute());
        } else {
            // The message names the folder that was searched, which is libraries below the root
            // and not the root itself.
            EXPECT_EQ(found.message(),
                      QStringLiteral("Did not find any content matching '%1' under '%2'")
                          .arg(QString::fromUtf8(c.name), root.filePath("libraries")));
        }
    }
}

TEST(KvExplicitLocationPathUtils, EqualVersionsKeepTheFirstListed)
{
    QTemporaryDir root;
    makeFolders(root, { QStringLiteral("lib-1.2"), QStringLiteral("lib-01.2") });
    // 1.2 and 01.2 parse to equal versions. The test does not assume which folder is listed first,
    // so the choice is compared with the first candidate and not with a fixed name.
    const auto candidates = versionedContentCandidates(QDir(root.path()), QStringLiteral("lib"));
    ASSERT_TRUE(candidates.isSuccess());
    ASSERT_EQ(candidates.value().size(), 2u);
    EXPECT_EQ(candidates.value()[0].version, candidates.value()[1].version);
    const auto chosen = selectNewestContent(QStringLiteral("lib"), QDir(root.path()), candidates.value());
    EXPECT_EQ(chosen.value().dirName(), candidates.value()[0].folder.dirName());
}

TEST(KvExplicitLocationPathUtils, VersionTooLargeForTheParserIsAFailure)
{
    QTemporaryDir root;
    // A number too large to parse is not skipped like a name that does not match: it fails the
    // whole lookup, although lib-1.0 is there.
    makeFolders(root, { QStringLiteral("lib-1.0"), QStringLiteral("lib-99999999999.0") });
    const auto found = findVersionedContent(QDir(root.path()), QStringLiteral("lib"));
    EXPECT_EQ(found.message(), QStringLiteral("Invalid version number: 99999999999.0"));
}

TEST(KvExplicitLocationPathUtils, RemembersFailuresAndSuccesses)
{
    QTemporaryDir root;
    makeFolders(root, { QStringLiteral("libraries/lib-1.0"), QStringLiteral("tools") });
    KvExplicitLocationPathUtils paths(QDir(root.filePath("libraries")), QDir(root.filePath("tools")), 1);
    EXPECT_EQ(paths.locationKind(), 1);
    // Asked before the tool exists, so that a failure is what gets remembered.
    EXPECT_TRUE(paths.findTool(QStringLiteral("tool")).isFailure());
    EXPECT_EQ(chosenName(paths.findLibrary(QStringLiteral("lib"))), QStringLiteral("lib-1.0"));

    makeFolders(root, { QStringLiteral("tools/tool-1.0"), QStringLiteral("libraries/lib-2.0") });
    // The folders exist now, but this object still gives its first answers, the failure as well as
    // the older lib-1.0. Code that adds content needs a new object to see it.
    EXPECT_TRUE(paths.findTool(QStringLiteral("tool")).isFailure());
    EXPECT_EQ(chosenName(paths.findLibrary(QStringLiteral("lib"))), QStringLiteral("lib-1.0"));

    KvExplicitLocationPathUtils fresh(QDir(root.filePath("libraries")), QDir(root.filePath("tools")), 1);
    EXPECT_EQ(chosenName(fresh.findTool(QStringLiteral("tool"))), QStringLiteral("tool-1.0"));
    EXPECT_EQ(chosenName(fresh.findLibrary(QStringLiteral("lib"))), QStringLiteral("lib-2.0"));
}

TEST(KvExplicitLocationPathUtils, DeviceDatabaseFolder)
{
    // The newest korpa library is chosen first. A folder named korpa inside it is then taken if
    // there is one, otherwise the library folder itself. The inner name is matched by letter case,
    // so Korpa does not count.
    const struct
    {
        QStringList folders;
        const char *expected;
    } cases[] = {
        { { "libraries/korpa-3.1/korpa", "libraries/korpa-2.0" }, "libraries/korpa-3.1/korpa" },
        { { "libraries/korpa-3.1/devices" }, "libraries/korpa-3.1" },
        { { "libraries/korpa-3.1/Korpa/devices" }, "libraries/korpa-3.1" },
        { { "libraries/other-1.0" }, nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folders.join(QLatin1Char(' ')).toStdString());
        QTemporaryDir root;
        makeFolders(root, c.folders);
        KvExplicitLocationPathUtils paths { QDir(root.path()) };
        const auto dir = paths.deviceDatabaseDir();
        if (c.expected)
            EXPECT_EQ(dir.value().absolutePath(), root.filePath(QString::fromUtf8(c.expected)));
        else
            EXPECT_EQ(dir.message(), paths.findLibrary(QStringLiteral("korpa")).message());
    }
}

TEST(KvExplicitLocationPathUtils, ExampleLibraryDeviceDatabase)
{
    KvExplicitLocationPathUtils paths { QDir(orvia::test::exampleLibraryRoot()) };
    // Kind 3 comes from the constructor that takes a single root; with separate folders the caller
    // passes the kind.
    EXPECT_EQ(paths.locationKind(), 3);
    const auto dir = paths.deviceDatabaseDir();
    ASSERT_TRUE(dir.isSuccess()) << dir.message().toStdString();
    EXPECT_EQ(dir.value().dirName(), QStringLiteral("korpa-1.0"));
    // The device walk enters only folders with an info.xml, so without this file it would find
    // nothing below devices.
    EXPECT_TRUE(dir.value().exists(QStringLiteral("devices/info.xml")));
}

TEST(KvExplicitLocationPathUtils, ForEachFileWalksContentFolders)
{
    // Only files are handed over, but a folder whose name ends in the extension is still entered:
    // sub.kvpersonality itself is missing from the result, while its m.kvPersonality is there. The
    // dot is part of the match, so xkvpersonality is left out and .kvpersonality is taken. In the
    // last row, a personalities folder directly below libraries hides the one in a-1.0.
    const struct
    {
        const char *label;
        QStringList files;
        const char *extension;
        QStringList expected;
    } cases[] = {
        { "every library's folder, sub-folders included",
          { "a-1.0/personalities/x.kvpersonality", "a-1.0/personalities/deep/y.kvpersonality",
            "b-2.0/personalities/z.kvpersonality", "b-2.0/personalities/z.kvmigration", "c-1.0/other/w.kvpersonality",
            "d-1.0/personalities/.hidden.kvpersonality" },
          "kvpersonality",
          { "a-1.0/personalities/deep/y.kvpersonality", "a-1.0/personalities/x.kvpersonality",
            "b-2.0/personalities/z.kvpersonality", "d-1.0/personalities/.hidden.kvpersonality" } },
        { "an empty extension takes every file",
          { "b-2.0/personalities/z.kvpersonality", "b-2.0/personalities/notes.txt" },
          "",
          { "b-2.0/personalities/notes.txt", "b-2.0/personalities/z.kvpersonality" } },
        { "the extension in any letter case, a bare extension, no longer names and no folder of that name",
          { "a-1.0/personalities/X.KVPERSONALITY", "a-1.0/personalities/.kvpersonality",
            "a-1.0/personalities/x.kvpersonality.bak", "a-1.0/personalities/xkvpersonality",
            "a-1.0/personalities/sub.kvpersonality/n.txt", "a-1.0/personalities/sub.kvpersonality/m.kvPersonality" },
          "kvpersonality",
          { "a-1.0/personalities/.kvpersonality", "a-1.0/personalities/X.KVPERSONALITY",
            "a-1.0/personalities/sub.kvpersonality/m.kvPersonality" } },
        { "an extension with wildcards is a name filter",
          { "a-1.0/personalities/x.kvpersonality", "a-1.0/personalities/y.kvmigration",
            "a-1.0/personalities/z.txt" },
          "kv*",
          { "a-1.0/personalities/x.kvpersonality", "a-1.0/personalities/y.kvmigration" } },
        { "a content folder of the libraries folder itself is the only one walked",
          { "personalities/top.kvpersonality", "a-1.0/personalities/x.kvpersonality" },
          "kvpersonality",
          { "personalities/top.kvpersonality" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir root;
        for (const QString &file : c.files)
            writeText(root, QStringLiteral("libraries/") + file, QStringLiteral("x"));
        KvExplicitLocationPathUtils paths { QDir(root.path()) };
        QStringList seen;
        paths.forEachFile(QStringLiteral("personalities"), QString::fromUtf8(c.extension), [&](const QFileInfo &file) {
            seen << QDir(root.filePath("libraries")).relativeFilePath(file.absoluteFilePath());
        });
        seen.sort();
        EXPECT_EQ(seen, c.expected);
    }
}

TEST(KvExplicitLocationPathUtils, ForEachFileOverMissingLibrariesCallsNothing)
{
    QTemporaryDir root;
    // Neither this root nor its libraries folder exists, and the walk is then empty instead of an
    // error.
    KvExplicitLocationPathUtils paths { QDir(root.filePath("nowhere")) };
    int calls = 0;
    paths.forEachFile(QStringLiteral("personalities"), QStringLiteral("kvpersonality"),
                      [&](const QFileInfo &) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(KvVersionedContent, LibraryNameOfAFile)
{
    QTemporaryDir root;
    KvExplicitLocationPathUtils paths { QDir(root.path()) };
    // Nothing is created here, so the answer comes from the path alone: it is the first folder
    // below libraries, with or without a version in its name.
    EXPECT_EQ(libraryNameOf(QFileInfo(root.filePath("libraries/lib-1.2/personalities/sub/t.kvpersonality")), paths),
              QStringLiteral("lib-1.2"));
    EXPECT_EQ(libraryNameOf(QFileInfo(root.filePath("libraries/personalities/t.kvpersonality")), paths),
              QStringLiteral("personalities"));
}

TEST(KvVersionedContent, ParsesContentItemNames)
{
    // The split is at the last dash, so a-b-1.0 gives a-b and 1.0. An empty name or a missing dash
    // breaks the naming rule, while abc-x splits well and then fails on its version.
    const struct
    {
        const char *item;
        const char *name;
        const char *version;
        const char *error;
    } cases[] = {
        { "abc-1.2.3", "abc", "1.2.3", nullptr },
        { "a-b-1.0", "a-b", "1.0", nullptr },
        { "-1.0", nullptr, nullptr, "The content item '-1.0' is not named by the rule '<name>-<ver>'" },
        { "abc", nullptr, nullptr, "The content item 'abc' is not named by the rule '<name>-<ver>'" },
        { "abc-x", nullptr, nullptr, "Invalid version number: x" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        const auto parsed = parseContentItemName(QString::fromUtf8(c.item));
        // A failed result has no value to read, so such a row ends once its message is checked.
        if (c.error) {
            EXPECT_EQ(parsed.message(), QString::fromUtf8(c.error));
            continue;
        }
        ASSERT_TRUE(parsed.isSuccess());
        EXPECT_EQ(parsed.value().first, QString::fromUtf8(c.name));
        EXPECT_EQ(parsed.value().second.toString(true), QString::fromUtf8(c.version));
    }
}
