#include "app/KvFontWarmUp.h"

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace orvia::config_toolkit {

namespace {

// The library's own initialisation, which the platform's font database would otherwise start at the first widget;
// later calls find it done. The platform, loaded later, links the library by the same name and so shares it.
void readFontConfiguration()
{
#if defined(__linux__)
    void *library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return;
    using Init = int (*)();
    if (const auto init = reinterpret_cast<Init>(dlsym(library, "FcInit")))
        init();
        // The handle stays open: the platform uses the library to the end of the process.
#endif
}

} // namespace

KvFontWarmUp::KvFontWarmUp()
    : m_thread(readFontConfiguration)
{
}

KvFontWarmUp::~KvFontWarmUp()
{
    wait();
}

void KvFontWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace orvia::config_toolkit
