#include "base/KvVersionInfo.h"

#include "tests/common/KvTestSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;

TEST(KvVersionInfo, ReadsTheToolkitResource)
{
    const KvVersionInfo info;
    EXPECT_EQ(info.version(), KvVersion(1, 0, 0, -1));
    EXPECT_EQ(info.value(QStringLiteral("Qualifier")), QStringLiteral("0"));
    EXPECT_TRUE(info.value(QStringLiteral("Missing")).isNull());
    EXPECT_EQ(KvVersionInfo::suiteName(), QStringLiteral("Orviakit"));
    EXPECT_EQ(KvVersionInfo::ideName(), QStringLiteral("Orviakit IDE"));
    EXPECT_EQ(KvVersionInfo::noticeFirstYear(), 2017);
    EXPECT_EQ(KvVersionInfo::noticeLastYear(), 2019);
}

TEST(KvVersionInfo, ReadsKeyValueLines)
{
    // The first of two equal keys wins. A value ends at a second equals sign, so "2.1=ignored" is
    // read as 2.1.
    const struct
    {
        const char *content;
        KvVersion version;
    } cases[] = {
        { "Version=1.2.3\nVersion=4.5\n", KvVersion(1, 2, 3) },
        { "Version=not a version\n", KvVersion(0, 0, 0, 0) },
        { "Qualifier=1\n", KvVersion(0, 0, 0, 0) },
        { "Version=2.1=ignored\r\n", KvVersion(2, 1) },
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("version.txt"));
    // All cases rewrite one path, so content read for an earlier case must not be reused.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        orvia::test::writeFile(path, c.content);
        EXPECT_EQ(KvVersionInfo(path).version(), c.version);
    }

    orvia::test::writeFile(path, "Name=first\nName=second\nFlag\nPair=a=b\n");
    const KvVersionInfo info(path);
    EXPECT_EQ(info.value(QStringLiteral("Name")), QStringLiteral("first"));
    EXPECT_EQ(info.value(QStringLiteral("Pair")), QStringLiteral("a"));
    // A key without an equals sign is present with an empty value, while an absent key gives a
    // null string. Callers can tell them apart only with isNull.
    EXPECT_FALSE(info.value(QStringLiteral("Flag")).isNull());
    EXPECT_TRUE(info.value(QStringLiteral("Flag")).isEmpty());

    const KvVersionInfo missing(dir.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(missing.version(), KvVersion(0, 0, 0, 0));
    EXPECT_TRUE(missing.value(QStringLiteral("Version")).isNull());
}

TEST(KvVersionInfo, ApplicationNameAndVersion)
{
    // These are preconditions, and a failure here points to the program's setup and not to the
    // function tested below.
    ASSERT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Plexa Configurator"));
    ASSERT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("2.0.0.1483"));
    EXPECT_EQ(applicationNameAndVersion(), QStringLiteral("Plexa Configurator 2.0.0.1483"));
}
