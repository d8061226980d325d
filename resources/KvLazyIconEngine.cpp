/*
 * Stands in for an icon that is expensive to make. Requests for pixmaps, sizes, the name or
 * nullness pass through built(), which runs the stored function on first use and keeps its result;
 * key() and clone() leave an unbuilt icon unbuilt.
 */
#include "resources/KvLazyIconEngine.h"

#include <QGuiApplication>
#include <QPainter>

namespace orvia::config_toolkit {

KvLazyIconEngine::KvLazyIconEngine(std::function<QIcon()> make)
    : m_make(std::move(make))
{
}

QIcon KvLazyIconEngine::icon(std::function<QIcon()> make)
{
    return QIcon(new KvLazyIconEngine(std::move(make)));
}

// Const because const queries such as iconName() need it too, hence the mutable member. The test
// is whether a value is held, not whether the icon is null, so a function that returns a null icon
// is not run again.
QIcon &KvLazyIconEngine::built() const
{
    if (!m_icon)
        m_icon = m_make();
    return *m_icon;
}

// QIcon::paint has already placed the rectangle by actualSize, so the built icon's engine paints into it as
// given: the same as asking it for a pixmap of the rectangle's size and drawing that.
void KvLazyIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    painter->drawPixmap(rect, built().pixmap(rect.size(), mode, state));
}

QSize KvLazyIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return built().actualSize(size, mode, state);
}

QPixmap KvLazyIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return built().pixmap(size, mode, state);
}

// Building comes first, so the addition joins the made icon instead of being lost when the
// function runs later.
void KvLazyIconEngine::addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state)
{
    built().addPixmap(pixmap, mode, state);
}

void KvLazyIconEngine::addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    built().addFile(fileName, size, mode, state);
}

QString KvLazyIconEngine::key() const
{
    return QStringLiteral("KvLazyIconEngine");
}

QIconEngine *KvLazyIconEngine::clone() const
{
    // A copy of an unbuilt engine will run the function for itself; a copy of a built one starts
    // from the finished icon.
    auto *copy = new KvLazyIconEngine(m_make);
    copy->m_icon = m_icon;
    return copy;
}

QList<QSize> KvLazyIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) const
{
    return built().availableSizes(mode, state);
}

QString KvLazyIconEngine::iconName() const
{
    return built().name();
}

void KvLazyIconEngine::virtual_hook(int id, void *data)
{
    switch (id) {
    case IsNullHook:
        *static_cast<bool *>(data) = built().isNull();
        return;
    case ScaledPixmapHook: {
        auto &argument = *static_cast<ScaledPixmapArgument *>(data);
        // The requested size is in device pixels, while QIcon::pixmap applies the device pixel
        // ratio itself. A request for 64x64 at scale 2 is therefore passed on as 32x32.
        argument.pixmap = built().pixmap(argument.size / argument.scale, argument.mode, argument.state);
        return;
    }
    default:
        QIconEngine::virtual_hook(id, data);
    }
}

} // namespace orvia::config_toolkit
