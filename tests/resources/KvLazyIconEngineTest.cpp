/*
 * Checks an icon engine that puts off building its icon until something asks for it. The reference
 * is an icon made at once from the same file: both get the same questions, and their answers and
 * pixels must agree. Other tests count the builds, check the fallback of a theme icon and change a
 * copy.
 */
#include "resources/KvLazyIconEngine.h"
#include "resources/KvResources.h"

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;

namespace {

// Paints on a transparent 48 by 48 canvas and clips the rectangle to it, so images of two icons
// can be compared whole. A 64 by 64 rectangle at (3, 5) becomes 45 by 43.
QImage painted(const QIcon &icon, const QRect &rect, QIcon::Mode mode)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(0, 0, 48, 48).intersected(rect), Qt::AlignCenter, mode, QIcon::Off);
    painter.end();
    return image;
}

} // namespace

TEST(KvLazyIconEngine, BuildsNothingUntilAskedThenOnce)
{
    int builds = 0;
    // The icon made from this pointer owns the engine, so the pointer may be used only while that
    // icon or a copy of it lives.
    auto *engine = new KvLazyIconEngine([&builds] {
        ++builds;
        return QIcon(QStringLiteral(":/images/error"));
    });
    initToolkitResources();
    QIcon icon(engine);
    // Storing the icon in an action and reading it back only copies it, which must not count as
    // asking for it.
    QAction action(icon, QStringLiteral("Error"), nullptr);
    const QIcon copy = action.icon();
    EXPECT_EQ(builds, 0);
    EXPECT_FALSE(engine->isBuilt());

    // Whichever call first needs the real icon builds it; the next one has to reuse that build,
    // even though both go through a copy.
    EXPECT_FALSE(copy.isNull());
    EXPECT_FALSE(copy.pixmap(16).isNull());
    EXPECT_EQ(builds, 1);
}

// The lazy icon answers every question as the icon made at once from the same file does, in every mode,
// at sizes below, at and above the image's own, for painting into rectangles of any shape, and for a missing file.
TEST(KvLazyIconEngine, AnswersAsTheIconItBuilds)
{
    initToolkitResources();
    const QString paths[] = {QStringLiteral(":/images/error"), QStringLiteral(":/images/fix"),
                             QStringLiteral(":/images/no-such-image")};
    const QSize sizes[] = {{8, 8}, {16, 16}, {24, 24}, {64, 64}, {16, 32}, {40, 12}};
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        const QIcon eager(path);
        const QIcon lazy = lazyFileIcon(path);
        EXPECT_EQ(lazy.isNull(), eager.isNull());
        EXPECT_EQ(lazy.availableSizes(), eager.availableSizes());
        EXPECT_EQ(lazy.name(), eager.name());
        for (const QIcon::Mode mode : modes) {
            for (const QSize &size : sizes) {
                SCOPED_TRACE(QStringLiteral("mode %1 size %2x%3").arg(mode).arg(size.width()).arg(size.height())
                                 .toStdString());
                EXPECT_EQ(lazy.actualSize(size, mode), eager.actualSize(size, mode));
                const QPixmap lazyPixmap = lazy.pixmap(size, mode);
                const QPixmap eagerPixmap = eager.pixmap(size, mode);
                EXPECT_EQ(lazyPixmap.devicePixelRatio(), eagerPixmap.devicePixelRatio());
                EXPECT_EQ(lazyPixmap.toImage(), eagerPixmap.toImage());
                const QRect rect(QPoint(3, 5), size);
                EXPECT_EQ(painted(lazy, rect, mode), painted(eager, rect, mode));
            }
        }
    }
}

TEST(KvLazyIconEngine, ThemeIconFallsBackToTheBundledImage)
{
    initToolkitResources();
    // No theme has this name, so the second argument decides what is shown.
    const QIcon icon = toolkitThemeIcon("no-such-theme-icon-name", ":/images/warning");
    const QIcon eager(QStringLiteral(":/images/warning"));
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(16).toImage(), eager.pixmap(16).toImage());
}

// Adding to a copy of a lazy icon leaves the original as it was, built or not.
TEST(KvLazyIconEngine, CopiesDetachOnChange)
{
    initToolkitResources();
    const QIcon original = lazyFileIcon(QStringLiteral(":/images/error"));
    // As large as the size asked for below, so no scaling touches the corner pixel that is
    // compared.
    QPixmap red(32, 32);
    red.fill(Qt::red);
    // The unbuilt case has to come first: the pixmap checks at the end of a pass build the icon,
    // and it stays built for the next pass.
    for (const bool buildFirst : {false, true}) {
        SCOPED_TRACE(buildFirst);
        if (buildFirst)
            original.pixmap(16);
        QIcon changed = original;
        changed.addPixmap(red, QIcon::Disabled);
        EXPECT_EQ(changed.pixmap(QSize(32, 32), QIcon::Disabled).toImage().pixel(0, 0), QColor(Qt::red).rgb());
        EXPECT_NE(original.pixmap(QSize(32, 32), QIcon::Disabled).toImage().pixel(0, 0), QColor(Qt::red).rgb());
        EXPECT_EQ(original.availableSizes(), QIcon(QStringLiteral(":/images/error")).availableSizes());
    }
}
