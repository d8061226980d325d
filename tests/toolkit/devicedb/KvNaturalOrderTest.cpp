#include "toolkit/devicedb/KvNaturalOrder.h"

#include <gtest/gtest.h>

using orvia::config_toolkit::devicedb::naturalCollator;

// Digit runs compare by value whatever the process locale, the C locale included.
TEST(KvNaturalOrder, ComparesDigitRunsByValue)
{
    const struct
    {
        const char *a;
        const char *b;
        int sign;
    } cases[] = {
        { "P2", "P10", -1 },
        { "P1[10]", "P1[9]", 1 },
        { "pin7", "pin7", 0 },
        { "a10", "b2", -1 },
    };
    for (const auto &c : cases) {
        const int compared = naturalCollator().compare(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        EXPECT_EQ((compared > 0) - (compared < 0), c.sign) << c.a << " " << c.b;
    }
}
