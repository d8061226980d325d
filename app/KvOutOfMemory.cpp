#include "app/KvOutOfMemory.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#if defined(__unix__)
#include <unistd.h>
#endif

// Allocations the system refused are counted where they are made, in the allocator's entry points, which the
// program's own definitions take over from the C library's (they call the library's own). Not in a build with the
// address sanitiser, which takes them over itself.
#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#if defined(__has_feature)
#if !__has_feature(address_sanitizer)
#define KV_COUNT_REFUSED_ALLOCATIONS 1
#endif
#else
#define KV_COUNT_REFUSED_ALLOCATIONS 1
#endif
#endif

#if defined(KV_COUNT_REFUSED_ALLOCATIONS)
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>

extern "C" {
void *__libc_malloc(std::size_t size) noexcept;
void *__libc_calloc(std::size_t count, std::size_t size) noexcept;
void *__libc_realloc(void *block, std::size_t size) noexcept;
void *__libc_memalign(std::size_t alignment, std::size_t size) noexcept;
}

namespace {

std::atomic<bool> allocationRefused { false };

void *counted(void *block)
{
    if (!block)
        allocationRefused.store(true, std::memory_order_relaxed);
    return block;
}

} // namespace

extern "C" {

void *malloc(std::size_t size) noexcept
{
    return counted(__libc_malloc(size));
}

void *calloc(std::size_t count, std::size_t size) noexcept
{
    return counted(__libc_calloc(count, size));
}

void *realloc(void *block, std::size_t size) noexcept
{
    // A block shrunk to nothing is freed, with no block returned: that is no refusal.
    void *const resized = __libc_realloc(block, size);
    return size == 0 ? resized : counted(resized);
}

// The aligned entry points: the slice allocators of the desktop libraries take their blocks here.
void *memalign(std::size_t alignment, std::size_t size) noexcept
{
    return counted(__libc_memalign(alignment, size));
}

void *aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    return counted(__libc_memalign(alignment, size));
}

int posix_memalign(void **block, std::size_t alignment, std::size_t size) noexcept
{
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0)
        return EINVAL;
    void *const aligned = counted(__libc_memalign(alignment, size));
    if (!aligned)
        return ENOMEM;
    *block = aligned;
    return 0;
}

} // extern "C"
#endif

namespace orvia::config_toolkit {

namespace {

std::terminate_handler &previousTerminate()
{
    static std::terminate_handler previous = nullptr;
    return previous;
}

bool isOutOfMemory(const std::exception_ptr &exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const std::bad_alloc &) {
        return true;
    } catch (...) {
        return false;
    }
}

// Called for an exception that nothing caught, whichever thread threw it.
[[noreturn]] void terminateRun()
{
    if (const std::exception_ptr exception = std::current_exception(); exception && isOutOfMemory(exception))
        KvOutOfMemory::exit();
    if (const std::terminate_handler previous = previousTerminate())
        previous();
    std::abort();
}

// Writes the message without allocating and ends the run.
[[noreturn]] void endWithMessage()
{
    static const char message[] = "Not enough memory: plexa-configurator stopped before the run was done.\n";
#if defined(__unix__)
    // The stream functions may need memory of their own.
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, message, sizeof message - 1);
#else
    std::fputs(message, stderr);
#endif
    std::_Exit(1);
}

#if defined(KV_COUNT_REFUSED_ALLOCATIONS)
// A library that does not check every allocation (the font configuration, an image decoder) crashes on the one the
// system refused, or aborts: after a refusal, that is the run running out of memory. Any other crash is left as it
// was: the handler is taken away as it runs and sends the signal again.
void crashedAfterRefusal(int crash)
{
    if (!allocationRefused.load(std::memory_order_relaxed)) {
        std::raise(crash); // delivered, with the system's own action, as the handler returns
        return;
    }
    // What the run printed goes out first, unless the crash came while the stream was being written.
    if (ftrylockfile(stdout) == 0) {
        fflush_unlocked(stdout);
        funlockfile(stdout);
    }
    endWithMessage();
}

void handleCrashesAfterRefusals()
{
    // The main thread's stack may be what could not grow: the handler runs on a stack of its own.
    static char handlerStack[64 * 1024];
    stack_t stack {};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof handlerStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = crashedAfterRefusal;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int crash : { SIGSEGV, SIGBUS, SIGABRT })
        sigaction(crash, &action, nullptr);
}
#endif

} // namespace

void KvOutOfMemory::install()
{
    const std::terminate_handler previous = std::set_terminate(terminateRun);
    if (previous != terminateRun)
        previousTerminate() = previous;
#if defined(KV_COUNT_REFUSED_ALLOCATIONS)
    handleCrashesAfterRefusals();
#endif
}

void KvOutOfMemory::exit()
{
    std::fflush(stdout);
    endWithMessage();
}

} // namespace orvia::config_toolkit
