/*
 * Checks KvVersion and KvError through their public calls. Texts go through fromString(), whose
 * result carries a code, a message and, on success, a version; the later tests build versions
 * directly to check printing, ordering and masking. The KvError tests cover the same code and
 * message pair on its own, so the parse test relies on what they pin: 0 with "Success!" for
 * success, and -1 as the code of a plain failure.
 */
#include "base/KvVersion.h"

#include <gtest/gtest.h>
#include <new>

using namespace orvia::config_toolkit;

TEST(KvVersion, ParsesAndRejects)
{
    // A row with an error text expects a failure, and its four numbers are then not looked at. In
    // the other rows -1 stands for a component the text leaves out, so "2" gives 2, 0, -1, -1: the
    // minor number becomes 0, while patch and build stay absent.
    const struct
    {
        const char *text;
        int major, minor, patch, build;
        const char *error;
    } cases[] = {
        { " 2.0 ", 2, 0, -1, -1, nullptr },
        { "2", 2, 0, -1, -1, nullptr },
        { "2.0.0.1483", 2, 0, 0, 1483, nullptr },
        { "-1.3", -1, 3, -1, -1, nullptr },
        { "", 0, 0, 0, 0, "String version is empty" },
        { "   ", 0, 0, 0, 0, "String version is empty" },
        { "1..2", 0, 0, 0, 0, "Invalid version number: 1..2" },
        { " 1.2. ", 0, 0, 0, 0, "Invalid version number: 1.2." },
        { "1.2.3.4.5", 0, 0, 0, 0, "Invalid version number: 1.2.3.4.5" },
        { "1.x", 0, 0, 0, 0, "Invalid version number: 1.x" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = KvVersion::fromString(QString::fromUtf8(c.text));
        if (c.error) {
            EXPECT_EQ(result.code, -1);
            EXPECT_FALSE(result.hasValue());
            EXPECT_EQ(result.message().toStdString(), c.error);
            EXPECT_THROW(result.value(), std::runtime_error);
        } else {
            ASSERT_TRUE(result.hasValue());
            EXPECT_EQ(result.code, 0);
            EXPECT_EQ(result.message(), QStringLiteral("Success!"));
            EXPECT_EQ(result.value(), KvVersion(c.major, c.minor, c.patch, c.build));
        }
    }
}

TEST(KvVersion, FormatsFullAndShort)
{
    EXPECT_EQ(KvVersion(2, 0, 0, 1483).toString(true), QStringLiteral("2.0.0.1483"));
    EXPECT_EQ(KvVersion(2, 0, 0, 1483).toString(false), QStringLiteral("2.0"));
    // An absent patch ends the text even though a build of 7 is set; printing the build alone
    // would make it look like the patch.
    EXPECT_EQ(KvVersion(2, 0, -1, 7).toString(true), QStringLiteral("2.0"));
    EXPECT_EQ(KvVersion(1, 5, 3, -1).toString(true), QStringLiteral("1.5.3"));
}

TEST(KvVersion, OrdersComponentByComponent)
{
    // An absent component ranks below 0, so 1.2 comes before 1.2.0 and the two are not equal.
    EXPECT_LT(KvVersion(1, 2), KvVersion(1, 2, 0));
    EXPECT_GT(KvVersion(3, 0), KvVersion(2, 9, 9, 9));
    EXPECT_FALSE(KvVersion(1, 2, 3) < KvVersion(1, 2, 3));
    EXPECT_FALSE(KvVersion(1, 2, 3) > KvVersion(1, 2, 3));
    EXPECT_LE(KvVersion(1, 2, 3), KvVersion(1, 2, 3));
    EXPECT_GE(KvVersion(1, 2, 3), KvVersion(1, 2, 3));
}

TEST(KvVersion, MaskingComparesOnlyTheGivenComponents)
{
    const KvVersion limit(1, 2);
    EXPECT_EQ(KvVersion::maskedBy(limit, KvVersion(1, 2, 5, 10)), KvVersion(1, 2));
    EXPECT_FALSE(KvVersion::maskedBy(limit, KvVersion(1, 2, 5, 10)) > limit);
    EXPECT_TRUE(KvVersion::maskedBy(limit, KvVersion(1, 3, 0, 0)) > limit);
}

TEST(KvError, SuccessFailureAndEquality)
{
    EXPECT_EQ(KvError::success().code, 0);
    EXPECT_EQ(KvError::success().message(), QStringLiteral("Success!"));
    // With one argument only %1 is filled in; a place marker without an argument stays in the
    // message as written.
    EXPECT_EQ(KvError::failure(QStringLiteral("a %2 %1"), QStringLiteral("x")).message(), QStringLiteral("a %2 x"));
    EXPECT_EQ(KvError::failure(QStringLiteral("%2-%1"), QStringLiteral("x"), QStringLiteral("y")).message(),
              QStringLiteral("y-x"));
    EXPECT_EQ(KvError::fromException(std::runtime_error("\xc3\xa9"), 7), KvError(7, QStringLiteral("\u00e9")));
    EXPECT_NE(KvError(-1, QStringLiteral("a")), KvError(-1, QStringLiteral("b")));
    EXPECT_EQ(KvError(QStringLiteral("m")).code, -1);
    // Memory that ran out is no error to report ("std::bad_alloc") and go on from: it goes on up.
    EXPECT_THROW(KvError::fromException(std::bad_alloc()), std::bad_alloc);
    // std::bad_array_new_length derives from std::bad_alloc, so it has to be passed on as well,
    // whatever code is given.
    EXPECT_THROW(KvError::fromException(std::bad_array_new_length(), 3), std::bad_alloc);
}
