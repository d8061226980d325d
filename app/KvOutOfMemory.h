#pragma once

namespace orvia::config_toolkit {

// The end of a run that cannot get the memory it needs: "Not enough memory …" on the standard error stream and exit
// code 1, from whichever thread ran out, instead of a crash. Code that can go on without what it failed to get
// catches std::bad_alloc itself; this handles only what nothing caught.
class KvOutOfMemory
{
public:
    // Makes every std::bad_alloc that nothing catches, on any thread, end the run so.
    static void install();
    // Ends the run so; writes without allocating.
    [[noreturn]] static void exit();
};

} // namespace orvia::config_toolkit
