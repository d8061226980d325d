#include "base/KvProcessEnd.h"

#include <QCoreApplication>
#include <QVariant>

#include <gtest/gtest.h>

using orvia::config_toolkit::KvProcessEnd;

namespace {

// Counts its destructions.
struct KvKeptProbe
{
    explicit KvKeptProbe(int &destroyed)
        : destroyed(destroyed)
    {
    }
    ~KvKeptProbe() { ++destroyed; }
    int &destroyed;
};

} // namespace

// The closing mark is the application's own property; what is kept is never taken apart, and nothing is kept of an
// empty pointer.
TEST(KvProcessEnd, KeptObjectsOutliveTheirOwnersAndTheMarkFollowsTheProperty)
{
    EXPECT_FALSE(KvProcessEnd::applicationIsClosing());
    QCoreApplication::instance()->setProperty("isClosing", true);
    EXPECT_TRUE(KvProcessEnd::applicationIsClosing());
    QCoreApplication::instance()->setProperty("isClosing", QVariant());
    EXPECT_FALSE(KvProcessEnd::applicationIsClosing());

    static int destroyed = 0;
    {
        auto probe = std::make_unique<KvKeptProbe>(destroyed);
        KvProcessEnd::keep(std::move(probe));
        EXPECT_EQ(probe, nullptr);
        KvProcessEnd::keep(std::unique_ptr<KvKeptProbe>());
    }
    EXPECT_EQ(destroyed, 0);
}
