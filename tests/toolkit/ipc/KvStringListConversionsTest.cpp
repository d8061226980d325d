/*
 * Checks that conversion between QStringList and a vector of std::string keeps order, empty
 * entries and non-ASCII UTF-8 text in both directions.
 */
#include "toolkit/ipc/KvStringListConversions.h"

#include <gtest/gtest.h>

namespace ipc = orvia::config::ipc;

TEST(KvStringListConversions, EmptyListsStayEmpty)
{
    EXPECT_TRUE(ipc::toStdStringVector(QStringList()).empty());
    EXPECT_TRUE(ipc::toQStringList({}).isEmpty());
}

TEST(KvStringListConversions, ConvertUtf8InOrder)
{
    // The literal breaks after \xb5 because a hex escape takes every hex digit that follows, so
    // the C would become part of it.
    const std::vector<std::string> strings = { "sense#MUX#0", "",
                                               "\xc2\xb5"
                                               "C \xe2\x82\xac",
                                               "a, b" };
    const QStringList list = ipc::toQStringList(strings);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0], QStringLiteral("sense#MUX#0"));
    EXPECT_EQ(list[1], QString());
    EXPECT_EQ(list[2], QStringLiteral(u"\u00b5C \u20ac"));
    EXPECT_EQ(list[3], QStringLiteral("a, b"));
    EXPECT_EQ(ipc::toStdStringVector(list), strings);
}
