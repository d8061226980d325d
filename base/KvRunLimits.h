#pragma once

#include <cstddef>

namespace orvia::config_toolkit {

// How a program meets the limits a shared machine may set on its process: it ends with exit code 1 and a message
// naming the cause, never on a signal.
class KvRunLimits
{
public:
    // Call first in main, before any thread starts. Memory that runs out ends the run with the message of
    // KvOutOfMemory, naming the program (a literal); a write that meets the limit on file sizes fails with its
    // reason, and the writer keeps the old file, instead of the signal that would end the run without a word; and
    // the heap keeps within the address space the system allows.
    static void prepare(const char *program);
    // Whether the system bounds the address space the process may take, or counts every writable mapping against the
    // memory it has (strict overcommit): then address space taken ahead can make a run fail that would fit without it.
    static bool addressSpaceIsBounded();
    // Whether the address space the system allows the process still holds room bytes; true where it is not bounded.
    // The libraries a run sets up crash, rather than fail, where memory runs out then: a run checks first that the
    // room they take at least is there.
    static bool hasAddressSpaceRoom(std::size_t room);

    // The open files a run needs at least: the libraries it loads crash, rather than fail, when they run out while
    // they set up, and the walks and readers of the device library would take a folder or file they could not open
    // for one that is not there.
    static constexpr long minimumOpenFiles = 64;
    // Raises the process's limit on open files towards what the system allows when it is below minimumOpenFiles.
    // False when even that is too few: the program (a literal) has then said so on the error stream, and must end
    // with exit code 1 before it opens anything.
    static bool fitOpenFiles(const char *program);
};

} // namespace orvia::config_toolkit
