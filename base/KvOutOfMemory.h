#pragma once

namespace orvia::config_toolkit {

// The end of a run that cannot get the memory it needs: "Not enough memory: <program> stopped …" on the standard
// error stream and exit code 1, from whichever thread ran out, instead of a crash. Where operator new finds no
// memory the run ends at once; a std::bad_alloc thrown otherwise (the toolkit's containers throw one themselves) ends
// it where nothing caught it. Memory refused to a C library is that library's to handle, and a crash stays a crash.
class KvOutOfMemory
{
public:
    // Makes operator new that finds no memory, and every std::bad_alloc that nothing catches, on any thread, end the
    // run so; the message names the program, whose name must outlive the run (a literal).
    static void install(const char *program);
    // Ends the run so; writes without allocating.
    [[noreturn]] static void exit();
};

} // namespace orvia::config_toolkit
