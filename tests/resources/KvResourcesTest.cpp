/*
 * Checks that the images and the version text compiled into the two Qt resource bundles can be
 * found and decoded, and that the icon helpers give usable icons. Tests that read a bundled path
 * first call the init function of its bundle. The two path tables serve the tests by name and also
 * give the least number of files that a walk over the image folder must meet.
 */
#include "resources/KvResources.h"

#include "tests/common/KvTestSupport.h"

#include <QDirIterator>
#include <QIcon>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>
#include <iterator>

using namespace orvia::config_toolkit;

namespace {

// The image paths the program asks for by name, in the toolkit's bundle and in the tool's.
const char *const toolkitImages[] = {
    ":/images/error",  ":/images/warning",  ":/images/info",  ":/images/task",      ":/images/fix",
    ":/images/import", ":/images/export",   ":/images/new",   ":/images/open",      ":/images/save",
    ":/images/clear",  ":/images/ellipsis", ":/images/valid", ":/images/preferred", ":/images/constrained",
};

const char *const plexaImages[] = {
    ":/images/plexa.ico",
    ":/images/Button.png",
    ":/images/LinearSlider.png",
    ":/images/RadialSlider.png",
    ":/images/MatrixButtons.png",
    ":/images/Touchpad.png",
    ":/images/Proximity.png",
    ":/images/AddWidget.png",
    ":/images/MoveUp.png",
    ":/images/MoveDown.png",
    ":/images/Delete.png",
    ":/images/help",
    ":/images/lock",
    ":/images/VarnelLogo.jpg",
};

// QImage proves that the file decodes. An icon may be non-null for a file that cannot be read, so
// its list of sizes is checked as well.
void expectLoads(const QString &path)
{
    SCOPED_TRACE(path.toStdString());
    EXPECT_FALSE(QImage(path).isNull());
    const QIcon icon(path);
    EXPECT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.availableSizes().isEmpty());
}

} // namespace

TEST(KvResources, ToolkitImagesLoad)
{
    initToolkitResources();
    for (const char *path : toolkitImages)
        expectLoads(QString::fromLatin1(path));
}

TEST(KvResources, PlexaImagesLoad)
{
    initPlexaResources();
    for (const char *path : plexaImages)
        expectLoads(QString::fromLatin1(path));
}

TEST(KvResources, EveryBundledImageLoads)
{
    initToolkitResources();
    initPlexaResources();
    int count = 0;
    // next() in the body moves the iterator and the loop header only counts. The walk does not
    // enter subfolders. With 15 toolkit paths and 14 tool paths, at least 29 entries must turn up.
    for (QDirIterator it(QStringLiteral(":/images")); it.hasNext(); ++count)
        expectLoads(it.next());
    EXPECT_GE(count, int(std::size(toolkitImages) + std::size(plexaImages)));
}

TEST(KvResources, ApplicationIconIsAWindowsIconWithSmallSizes)
{
    initPlexaResources();
    QImageReader reader(QStringLiteral(":/images/plexa.ico"));
    EXPECT_EQ(reader.format(), QByteArray("ico"));
    EXPECT_GT(reader.imageCount(), 1);
    const QList<QSize> sizes = QIcon(QStringLiteral(":/images/plexa.ico")).availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
}

TEST(KvResources, VersionTextHasItsTwoLines)
{
    initToolkitResources();
    EXPECT_EQ(orvia::test::readFile(QStringLiteral(":/resources/version.txt")),
              QByteArray("Version=1.0.0\nQualifier=0\n"));
}

TEST(KvResources, WarningIconIsNeverNull)
{
    // No init function is called first, so run alone this shows that the caller need not do it.
    EXPECT_FALSE(warningIcon().isNull());
}

TEST(KvResources, FadedIconHalvesOpacityForDisabledOnState)
{
    initToolkitResources();
    const QIcon source(QStringLiteral(":/images/error"));
    const QIcon faded = fadedIcon(source, 16);
    const QImage before = source.pixmap(16, QIcon::Normal, QIcon::Off).toImage();
    const QImage after = faded.pixmap(16, QIcon::Disabled, QIcon::On).toImage();
    // Stops here on a mismatch, as the pixel positions below would no longer correspond.
    ASSERT_EQ(after.size(), before.size());
    const QPoint centre(8, 8);
    // Half of the opacity is only known if the source pixel is fully opaque: 255 / 2 is about 128,
    // and a rounding difference of 2 is allowed.
    ASSERT_EQ(qAlpha(before.pixel(centre)), 255);
    EXPECT_NEAR(qAlpha(after.pixel(centre)), 128, 2);
}
