#include "base/KvRunLimits.h"

#include "base/KvOutOfMemory.h"

#include <QtGlobal>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <limits>

#if defined(__linux__)
#include <sys/resource.h>
#endif
#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace orvia::config_toolkit {

namespace {

// The limit on open files in force once raised, where it is below what a run needs, as far as the system allows and
// at most to 1024.
long raiseOpenFilesLimit()
{
#if defined(__linux__)
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return KvRunLimits::minimumOpenFiles;
    if (limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<long>::max();
    if (limit.rlim_cur < rlim_t(KvRunLimits::minimumOpenFiles)) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 1024);
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0 || getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 0;
    }
    return static_cast<long>(std::min<rlim_t>(limit.rlim_cur, rlim_t(std::numeric_limits<long>::max())));
#else
    return KvRunLimits::minimumOpenFiles;
#endif
}

} // namespace

void KvRunLimits::prepare(const char *program)
{
    KvOutOfMemory::install(program);
#if defined(SIGXFSZ)
    std::signal(SIGXFSZ, SIG_IGN);
#endif
#if defined(__linux__) && defined(__GLIBC__)
    // Every thread that allocates may otherwise get an arena of its own, each taking 64 MiB of address space ahead:
    // a few threads would take more than the whole run uses.
    if (addressSpaceIsBounded())
        mallopt(M_ARENA_MAX, 1);
#endif
}

bool KvRunLimits::addressSpaceIsBounded()
{
#if defined(__linux__) && defined(__GLIBC__)
    for (const int resource : { RLIMIT_AS, RLIMIT_DATA }) {
        rlimit limit {};
        if (getrlimit(resource, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY)
            return true;
    }
    std::FILE *accounting = std::fopen("/proc/sys/vm/overcommit_memory", "r");
    if (!accounting)
        return false;
    const int mode = std::fgetc(accounting);
    std::fclose(accounting);
    return mode == '2';
#else
    return false;
#endif
}

bool KvRunLimits::hasAddressSpaceRoom(std::size_t room)
{
#if defined(__linux__) && defined(__GLIBC__)
    // A mapping that reserves nothing still counts against the limit: refused, the room is not there.
    rlimit limit {};
    if (room == 0 || getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return true;
    void *const block = mmap(nullptr, room, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        return false;
    munmap(block, room);
#else
    Q_UNUSED(room)
#endif
    return true;
}

bool KvRunLimits::fitOpenFiles(const char *program)
{
    const long openFiles = raiseOpenFilesLimit();
    if (openFiles >= minimumOpenFiles)
        return true;
    std::fprintf(stderr, "Too few open files allowed: %s needs %ld, the limit is %ld.\n", program, minimumOpenFiles,
                 openFiles);
    return false;
}

} // namespace orvia::config_toolkit
