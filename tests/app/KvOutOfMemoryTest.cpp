#include "base/KvOutOfMemory.h"

#include "tests/common/KvScopedVariable.h"
#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/design/KvBackendTestSupport.h"
#include "toolkit/expressions/IKvExprContext.h"
#include "toolkit/expressions/KvExprEval.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <new>
#include <optional>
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
            KvOutOfMemory::install("app_tests");
            std::thread([] { throw std::bad_alloc(); }).join();
        },
        ::testing::ExitedWithCode(1), "Not enough memory");
    EXPECT_EXIT(
        {
            KvOutOfMemory::install("app_tests");
            QTimer::singleShot(0, [] { throw std::bad_alloc(); });
            QCoreApplication::exec();
        },
        ::testing::ExitedWithCode(1), "Not enough memory");
    EXPECT_DEATH(
        {
            KvOutOfMemory::install("app_tests");
            std::thread([] { throw std::logic_error("other"); }).join();
        },
        "other");
}

// Memory that operator new cannot get ends the run where it ran out, before an exception unwinds code that is not
// written to be unwound by one: nothing the exception would pass on its way runs.
TEST(KvOutOfMemoryDeathTest, NewThatFindsNoMemoryEndsTheRunWhereItRanOut)
{
    if (orvia::test::underAddressSanitizer)
        GTEST_SKIP() << "the address sanitiser's operator new ends the run itself where memory is refused, without "
                        "calling the new handler";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            KvOutOfMemory::install("app_tests");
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

// Adds options of the address sanitiser for the death tests' children started while it lives: each is a new run of
// this program, which reads them as it starts. Without the sanitiser it does nothing.
class KvDeathTestSanitizerOptions
{
public:
    explicit KvDeathTestSanitizerOptions(const char *added)
    {
        if constexpr (orvia::test::underAddressSanitizer) {
            const char *name = "ASAN_OPTIONS";
            const QByteArray previous = qgetenv(name);
            m_options.emplace(name, (previous.isEmpty() ? QByteArray(added) : previous + ':' + added).constData());
        }
    }

private:
    std::optional<orvia::test::KvScopedVariable> m_options;
};

// An expression context that knows no names.
class KvNoNames : public orvia::config_toolkit::expressions::IKvExprContext
{
public:
    std::optional<orvia::config_toolkit::expressions::KvExprItem>
    lookupIdentifier(const orvia::config_toolkit::expressions::KvExprTypeMgr &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<orvia::config_toolkit::expressions::KvExprItem>
    callFunction(const orvia::config_toolkit::expressions::KvExprTypeMgr &, const QString &,
                 const std::vector<orvia::config_toolkit::expressions::KvExprItem> &) override
    {
        return std::nullopt;
    }
};

// Bounds the address space of the process to what it has mapped now and the given room more.
void limitAddressSpaceToRoomOf(std::size_t room)
{
    unsigned long pages = 0;
    if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    rlimit limit {};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = pages * static_cast<unsigned long>(sysconf(_SC_PAGESIZE)) + room;
    setrlimit(RLIMIT_AS, &limit);
}

} // namespace

// The expression scanner takes its buffers as operator new takes memory: where one is refused, the run ends saying
// so right there, before the scanner could be left half set up for the expressions after it.
TEST(KvOutOfMemoryDeathTest, ScannerThatFindsNoMemoryEndsTheRunWhereItRanOut)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Where the sanitiser's allocator refuses memory it returns none, as the C library does, instead of ending the
    // run with its own report.
    const KvDeathTestSanitizerOptions refusalsReturnNull("allocator_may_return_null=1");
    EXPECT_EXIT(
        {
            KvOutOfMemory::install("app_tests");
            // One name as long as the text: the scanner must hold it whole, in a buffer grown to about twice that.
            constexpr int length = 16 << 20;
            const QString text = QStringLiteral("`${") + QString(length, QLatin1Char('a')) + QStringLiteral("}`");
            KvNoNames names;
            limitAddressSpaceToRoomOf(std::size_t(length) + (std::size_t(8) << 20));
            try {
                orvia::config_toolkit::expressions::KvExprEval::evaluate(
                    names, text, orvia::config_toolkit::expressions::KvExprKind::INT64);
            } catch (...) {
                std::_Exit(7);
            }
            std::_Exit(0);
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
    // Refusals return no memory, as in the C library, and crashes are the system's: the sanitiser would otherwise end
    // the run at the refusal, or turn the crash into a report of its own and exit code 1.
    const KvDeathTestSanitizerOptions crashesStayCrashes("allocator_may_return_null=1:handle_segv=0:handle_sigbus=0");
    for (const int crash : { SIGSEGV, SIGBUS, SIGABRT }) {
        SCOPED_TRACE(crash);
        EXPECT_EXIT(
            {
                KvOutOfMemory::install("app_tests");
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
