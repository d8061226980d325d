#include "app/KvOutOfMemory.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <thread>

using orvia::config_toolkit::KvOutOfMemory;

// Memory that runs out where nothing catches it ends the run with the message and exit code 1, on a worker thread
// as in the event loop; other failures are left as they were.
TEST(KvOutOfMemoryDeathTest, UncaughtBadAllocEndsTheRunWithTheMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            KvOutOfMemory::install();
            std::thread([] { throw std::bad_alloc(); }).join();
        },
        ::testing::ExitedWithCode(1), "Not enough memory");
    EXPECT_EXIT(
        {
            KvOutOfMemory::install();
            QTimer::singleShot(0, [] { throw std::bad_alloc(); });
            QCoreApplication::exec();
        },
        ::testing::ExitedWithCode(1), "Not enough memory");
    EXPECT_DEATH(
        {
            KvOutOfMemory::install();
            std::thread([] { throw std::logic_error("other"); }).join();
        },
        "other");
}
