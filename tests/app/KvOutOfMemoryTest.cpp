#include "app/KvOutOfMemory.h"

#include "tests/toolkit/design/KvBackendTestSupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdint>
#include <cstdlib>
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

// Memory that operator new cannot get ends the run where it ran out, before an exception unwinds code that is not
// written to be unwound by one: nothing the exception would pass on its way runs.
TEST(KvOutOfMemoryDeathTest, NewThatFindsNoMemoryEndsTheRunWhereItRanOut)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            KvOutOfMemory::install();
            std::thread([] {
                try {
                    // Called by name: a new-expression whose block is not used may be left out.
                    volatile std::size_t tooMuch = SIZE_MAX / 4;
                    ::operator delete(::operator new(tooMuch));
                } catch (...) {
                    std::_Exit(7);
                }
            }).join();
        },
        ::testing::ExitedWithCode(1), "Not enough memory");
}

namespace {

// An allocation the system refuses, whatever it allows, checked and handled as a careful caller does; the size is
// hidden from the compiler, which could otherwise leave the call out.
void refuseAnAllocation()
{
    volatile std::size_t tooMuch = SIZE_MAX / 2;
    void *block = nullptr;
    if (posix_memalign(&block, 64, tooMuch) == 0)
        std::free(block);
    std::free(std::malloc(tooMuch));
}

} // namespace

// A refused allocation that its caller handled says nothing about a later crash: an assertion or a bad pointer stays
// the crash it is, with its signal and core dump, and is never reported as memory that ran out.
TEST(KvOutOfMemoryDeathTest, CrashAfterARefusedAllocationStaysACrash)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int crash : { SIGSEGV, SIGBUS, SIGABRT }) {
        SCOPED_TRACE(crash);
        EXPECT_EXIT(
            {
                KvOutOfMemory::install();
                refuseAnAllocation();
                std::raise(crash);
            },
            ::testing::KilledBySignal(crash), "");
    }
}

// Memory that runs out while the backend service opens or creates a design is no failure of the design: it goes on
// up to the run's handler, which ends the run saying so, instead of becoming the design's error message.
TEST(KvOutOfMemory, BackendServicePassesMemoryThatRanOutOn)
{
    orvia::test::KvBackendTestBed bed;
    bed.factory.outOfMemory = true;
    const auto handler = bed.handler();
    orvia::config::ipc::KvErr result;
    const QString created = bed.folder.filePath(QStringLiteral("new.orvia"));
    EXPECT_THROW(handler->createDesign(result, { "TVK52A-32QFN" }, created.toStdString()), std::bad_alloc);
    const QString copy = bed.copyDesign(QStringLiteral("touch-board.orvia"), QStringLiteral("open.orvia"));
    EXPECT_THROW(handler->openDesign(result, copy.toStdString()), std::bad_alloc);
}
