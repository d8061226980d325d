#include "base/KvOutOfMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#if defined(__unix__)
#include <unistd.h>
#endif

namespace orvia::config_toolkit {

namespace {

std::terminate_handler &previousTerminate()
{
    static std::terminate_handler previous = nullptr;
    return previous;
}

// The program the message names.
const char *&programOutOfMemory()
{
    static const char *program = "The program";
    return program;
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

void writeWithoutAllocating(const char *text)
{
#if defined(__unix__)
    // The stream functions may need memory of their own.
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text, std::strlen(text));
#else
    std::fputs(text, stderr);
#endif
}

// Writes the message without allocating and ends the run.
[[noreturn]] void endWithMessage()
{
    writeWithoutAllocating("Not enough memory: ");
    writeWithoutAllocating(programOutOfMemory());
    writeWithoutAllocating(" stopped before the run was done.\n");
    std::_Exit(1);
}

// Called where operator new finds no memory, before any exception is thrown: the toolkit's own code is not written
// to be unwound by one (an object half built in a constructor that threw is taken apart wrongly and crashes), so
// the run ends right there, on whichever thread ran out.
[[noreturn]] void outOfMemoryInNew()
{
    KvOutOfMemory::exit();
}

} // namespace

void KvOutOfMemory::install(const char *program)
{
    programOutOfMemory() = program;
    const std::terminate_handler previous = std::set_terminate(terminateRun);
    if (previous != terminateRun)
        previousTerminate() = previous;
    std::set_new_handler(outOfMemoryInNew);
}

void KvOutOfMemory::exit()
{
    std::fflush(stdout);
    endWithMessage();
}

} // namespace orvia::config_toolkit
