/*
 * Checks a combo box that widens its pop-up to the longest item, can ignore the mouse wheel and
 * can leave the icon out of its painting. The tests show real widgets, so they need a running
 * QApplication, and they read widths from the pop-up's view or pixels from a grabbed image.
 */
#include "shell/KvComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QWheelEvent>

#include <gtest/gtest.h>
#include <memory>

using namespace orvia::config_toolkit;

namespace {

const QString longItem = QStringLiteral("A very long item text that does not fit into a narrow box at all");

// Sends the event straight to the widget, aimed at its centre, and returns once it is handled, so
// the selection can be read right after. A delta of 120 is one notch; a negative one turns towards
// the next item.
void turnWheel(QWidget *widget, int delta)
{
    const QPointF position(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(position, widget->mapToGlobal(position.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Uses thresholds instead of pure red, so slight blending by the style does not hide the icon.
bool hasRedPixel(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor color = image.pixelColor(x, y);
            if (color.red() > 200 && color.green() < 60 && color.blue() < 60)
                return true;
        }
    }
    return false;
}

} // namespace

// The program runs on Fusion, whose pop-up Qt widens by itself; with the plain Windows style the list is only
// as wide as the box unless the box widens it.
TEST(KvComboBox, PopupShowsLongItemsInFull)
{
    for (const char *styleName : { "Fusion", "Windows" }) {
        SCOPED_TRACE(styleName);
        // A widget does not own the style set on it, so the style is declared before the box and
        // outlives it.
        const std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLatin1(styleName)));
        ASSERT_NE(style, nullptr);
        KvComboBox box;
        box.setStyle(style.get());
        box.addItem(QStringLiteral("A"));
        box.addItem(longItem);
        box.setFixedWidth(40);
        box.show();

        box.showPopup();
        // The viewport is the part that shows text; the view's own width would also count its
        // frame.
        EXPECT_GE(box.view()->viewport()->width(), box.fontMetrics().horizontalAdvance(longItem));
        EXPECT_EQ(box.view()->minimumWidth(), box.view()->sizeHintForColumn(0));
        box.hidePopup();
    }
}

TEST(KvComboBox, ItemsAddedJustBeforeOpeningAreMeasured)
{
    const std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Windows")));
    KvComboBox box;
    box.setStyle(style.get());
    EXPECT_EQ(box.sizeAdjustPolicy(), QComboBox::AdjustToContents);
    box.addItem(QStringLiteral("A"));
    box.setFixedWidth(40);
    int announced = 0;
    // The handler adds the long item while the pop-up is about to open. The widths below hold only
    // if the box measures its items after this signal.
    QObject::connect(&box, &KvComboBox::showingPopup, [&] {
        ++announced;
        box.addItem(longItem);
    });
    box.show();

    box.showPopup();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(box.view()->model()->rowCount(), 2);
    EXPECT_GE(box.view()->minimumWidth(), box.fontMetrics().horizontalAdvance(longItem));
    EXPECT_GE(box.view()->viewport()->width(), box.fontMetrics().horizontalAdvance(longItem));
    box.hidePopup();
}

TEST(KvComboBox, BlockedWheelLeavesTheSelection)
{
    KvComboBox box;
    box.addItems({ QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three") });
    box.setCurrentIndex(1);
    box.show();

    box.setWheelBlocked(true);
    turnWheel(&box, -120);
    turnWheel(&box, 120);
    EXPECT_EQ(box.currentIndex(), 1);

    box.setWheelBlocked(false);
    // The same turn now moves the selection from 1 to 2, which shows that these events do reach
    // the box.
    turnWheel(&box, -120);
    EXPECT_EQ(box.currentIndex(), 2);
}

TEST(KvComboBox, LabelPaintingLeavesOutTheIcon)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    KvComboBox box;
    box.addItem(QIcon(red), QStringLiteral("item"));
    box.resize(160, 30);

    // Finding the icon first proves that the search works, so finding none afterwards means
    // something.
    EXPECT_TRUE(hasRedPixel(box.grab().toImage()));
    box.setDefaultPainting(false);
    EXPECT_FALSE(hasRedPixel(box.grab().toImage()));
}
