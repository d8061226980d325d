/*
 * Registers the compiled-in resource bundles and supplies icons that read their images late. A
 * theme icon takes a lazy file icon as its fallback, which passes through lazyIcon() to the engine
 * that postpones the work.
 */
#include "resources/KvResources.h"

#include "resources/KvLazyIconEngine.h"

#include <QPainter>
#include <QPixmap>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerToolkitBundle()
{
    Q_INIT_RESOURCE(toolkit);
}

static void registerPlexaBundles()
{
    Q_INIT_RESOURCE(plexa_images);
    Q_INIT_RESOURCE(plexa_templates);
}

namespace orvia::config_toolkit {

void initToolkitResources()
{
    // The initialiser of a local static runs once, even when several threads make the first call
    // together.
    static const bool registered = [] {
        registerToolkitBundle();
        return true;
    }();
    Q_UNUSED(registered);
}

void initPlexaResources()
{
    static const bool registered = [] {
        registerPlexaBundles();
        return true;
    }();
    Q_UNUSED(registered);
}

QIcon toolkitThemeIcon(const char *theme, const char *resource)
{
    // The fallback opens its path only when needed, by which time the bundle must be registered.
    initToolkitResources();
    return QIcon::fromTheme(QString::fromLatin1(theme), lazyFileIcon(QString::fromLatin1(resource)));
}

QIcon lazyFileIcon(const QString &path)
{
    // The path is captured by value because the function outlives this call.
    return lazyIcon([path] { return QIcon(path); });
}

QIcon lazyIcon(std::function<QIcon()> make)
{
    return KvLazyIconEngine::icon(std::move(make));
}

const QIcon &warningIcon()
{
    static const QIcon icon = toolkitThemeIcon("dialog-warning", ":/images/warning");
    return icon;
}

QIcon fadedIcon(const QIcon &icon, int size)
{
    const QPixmap source = icon.pixmap(size, QIcon::Normal, QIcon::Off);
    // Sized from the pixmap received, which can be smaller than requested.
    QPixmap faded(source.size());
    faded.fill(Qt::transparent);
    {
        // The inner scope ends painting before the pixmap is handed to the icon.
        QPainter painter(&faded);
        painter.setOpacity(0.5);
        painter.drawPixmap(0, 0, source);
    }
    QIcon result;
    result.addPixmap(faded, QIcon::Disabled, QIcon::On);
    return result;
}

} // namespace orvia::config_toolkit
