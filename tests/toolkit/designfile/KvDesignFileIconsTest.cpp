/*
 * Calls five icon accessors twice and expects the same object both times, so callers can keep the
 * reference, and checks that the icon is neither null nor empty when drawn at 16 pixels.
 */
#include "toolkit/designfile/KvDesignFileIcons.h"

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;

TEST(KvDesignFileIcons, EachIsBuiltOnceFromTheToolkitImages)
{
    const struct
    {
        const char *name;
        const QIcon &(*icon)();
    } cases[] = {
        { "info", infoIcon },           { "task", taskIcon },
        { "valid", validIcon },         { "constrained", constrainedIcon },
        { "preferred", preferredIcon },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QIcon &first = c.icon();
        EXPECT_EQ(&first, &c.icon());
        EXPECT_FALSE(first.isNull());
        EXPECT_FALSE(first.pixmap(16).isNull());
    }
}
