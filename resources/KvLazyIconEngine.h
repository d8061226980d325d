#pragma once

#include <QIcon>
#include <QIconEngine>

#include <functional>
#include <optional>

namespace orvia::config_toolkit {

// An icon engine that builds its icon the first time anything about it is asked: a pixmap, painting, its sizes,
// its name or whether it is null. Until then nothing is decoded or looked up, so an icon of a window that is
// never shown costs nothing. Once built, every question goes to the built icon. Icons are asked for pixmaps at
// the sizes the application asks them for (the application does not use high-DPI pixmaps); where it did,
// the scaled-pixmap question would be put to the built icon at the application's device pixel ratio.
class KvLazyIconEngine : public QIconEngine
{
public:
    explicit KvLazyIconEngine(std::function<QIcon()> make);

    // An icon whose engine builds it with the function when first needed.
    static QIcon icon(std::function<QIcon()> make);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override;
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine *clone() const override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override;
    QString iconName() const override;
    void virtual_hook(int id, void *data) override;

    // Whether the icon has been built (for tests).
    bool isBuilt() const { return m_icon.has_value(); }

private:
    QIcon &built() const;

    std::function<QIcon()> m_make;
    mutable std::optional<QIcon> m_icon;
};

} // namespace orvia::config_toolkit
