#include "app/KvFontWarmUp.h"

#include "shell/KvSpareThread.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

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

// The font database's families and the application's font, with the fallback families its first text needs, are
// shared by every thread; the font engines themselves are not, so the window's thread still loads its own. Only the
// offscreen platform's fonts come from the font configuration alone: another platform's theme, which may give the
// application's font, is left to the window's thread.
void fillFontDatabase()
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return;
    (void)QFontDatabase().families();
    (void)QFontMetrics(QGuiApplication::font()).height();
}

} // namespace

KvFontWarmUp::KvFontWarmUp()
    : m_thread(KvSpareThread::start([this] { run(); }))
{
    if (!m_thread.joinable())
        m_configured = true;
}

KvFontWarmUp::~KvFontWarmUp()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_application == Application::Unknown)
            m_application = Application::Never;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void KvFontWarmUp::applicationReady()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_application = Application::Ready;
    }
    m_changed.notify_all();
}

void KvFontWarmUp::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_configured; });
}

void KvFontWarmUp::run()
{
    readFontConfiguration();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_configured = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_application != Application::Unknown; });
    if (m_application == Application::Never)
        return;
    lock.unlock();
    fillFontDatabase();
}

} // namespace orvia::config_toolkit
