/*
 * Checks how the tools folder is found by going up from a start folder, and the wording of the
 * error that belongs to it.
 */
#include "toolkit/design/KvToolsDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(KvToolsDirectory, FindsTheNearestFolderNamedAfterATwoPartVersion)
{
    QTemporaryDir root;
    // Paths are compared as text, so the base is made canonical in case the temporary folder is
    // reached through a symbolic link.
    const QString base = QDir(root.path()).canonicalPath();
    // With nested tools folders the inner one wins. One number (tools_2), three numbers
    // (tools_2.1.3) and a capital T are refused. The stop folder ends the search: from
    // tools_2.1/bin/x with the stop tools_2.1/bin, the folder tools_2.1 is not reached.
    const struct
    {
        const char *start;
        const char *stop;
        const char *found;
    } cases[] = {
        { "tools_2.1", "", "tools_2.1" },
        { "tools_2.1/bin/x", "", "tools_2.1" },
        { "tools_2.1/tools_3.0/bin", "", "tools_2.1/tools_3.0" },
        { "tools_2/bin", "", nullptr },
        { "tools_2.1.3/bin", "", nullptr },
        { "Tools_2.1/bin", "", nullptr },
        { "tools_2.1/bin", "tools_2.1/bin", nullptr },
        { "tools_2.1/bin/x", "tools_2.1/bin", nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        const QString start = base + QLatin1Char('/') + QString::fromUtf8(c.start);
        // Folders of earlier cases stay under the same root, so tools_2/bin must find nothing
        // although tools_2.1 lies beside tools_2.
        QDir().mkpath(start);
        const QString stop = *c.stop ? base + QLatin1Char('/') + QString::fromUtf8(c.stop) : QString();
        const QString expected = c.found ? base + QLatin1Char('/') + QString::fromUtf8(c.found) : QString();
        EXPECT_EQ(orvia::config_toolkit::findToolsDirectory(start, stop), expected);
    }
}

TEST(KvToolsDirectory, StartsAtTheProgramsOwnFolderAndNamesItInTheError)
{
    // The test program does not run below a tools folder.
    EXPECT_EQ(orvia::config_toolkit::findToolsDirectory(QString(), QString()), QString());
    EXPECT_TRUE(orvia::config_toolkit::toolsDirectoryError().contains(QCoreApplication::applicationDirPath()));
}

// The fixed text stays as it is, and the option that gives the tools folder follows it.
TEST(KvToolsDirectory, ErrorNamesTheToolsOptionAfterTheFixedText)
{
    const QString error = orvia::config_toolkit::toolsDirectoryError();
    EXPECT_TRUE(error.startsWith(QStringLiteral("The current executing tool is expected to be run from a "
                                                "sub-directory of 'tools_#.#'.")));
    EXPECT_TRUE(error.endsWith(QStringLiteral("Either reinstall the tools or specify a custom path on the command "
                                              "line.\nOn a program built from source, give the tools folder with "
                                              "--tools <folder>.")))
        << error.toStdString();
}

} // namespace
