/*
 * Checks that validation notices and the routing notices of several devices are joined into one
 * list, and that a notice is shown as its message followed by its owner in brackets.
 */
#include "toolkit/design/KvDesignNotices.h"

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw;
using personalities::KvDesignNotice;

namespace {

KvDesignNotice noticesTestNotice(const char *message, const char *owner)
{
    KvDesignNotice notice;
    notice.message = QString::fromUtf8(message);
    notice.ownerPathDisplay = QString::fromUtf8(owner);
    return notice;
}

} // namespace

TEST(KvDesignNotices, ValidationFirstThenEachDeviceRouting)
{
    // The middle device has no routing notices and adds nothing, so "r2" of the third device
    // directly follows "r0" of the first.
    const auto notices = KvDesignNotices::allNotices({ noticesTestNotice("v", "A") },
                                                     { { noticesTestNotice("r0", "B") }, {}, { noticesTestNotice("r2", "C") } });
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].message, QStringLiteral("v"));
    EXPECT_EQ(notices[1].message, QStringLiteral("r0"));
    EXPECT_EQ(notices[2].message, QStringLiteral("r2"));
    EXPECT_EQ(KvDesignNotices::noticeText(notices[0]), QStringLiteral("v (A)"));
}
