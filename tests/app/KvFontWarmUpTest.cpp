#include "app/KvFontWarmUp.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include <gtest/gtest.h>

using orvia::config_toolkit::KvFontWarmUp;

// A run that ends before it announces its application (the command line's help, an error) must not wait on the
// font thread forever, nor let it touch the toolkit's fonts.
TEST(KvFontWarmUp, WarmUpNeverToldOfTheApplicationEndsWithoutIt)
{
    for (int i = 0; i < 3; ++i) {
        KvFontWarmUp fonts;
        if (i == 1)
            fonts.wait();
    }
}

// While the font thread fills the database, the window's thread builds widgets and measures text: both finish, and
// the application's font and its metrics are what they were.
TEST(KvFontWarmUp, WidgetsBuiltWhileTheDatabaseIsFilledMeasureAsBefore)
{
    const QFont font = QApplication::font();
    const int height = QFontMetrics(font).height();
    const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("Sensor rows"));
    for (int i = 0; i < 3; ++i) {
        KvFontWarmUp fonts;
        fonts.applicationReady();
        fonts.wait();
        QTableView table;
        QLabel label(QStringLiteral("Sensor rows"));
        EXPECT_GT(table.verticalHeader()->minimumSectionSize(), 0);
        EXPECT_EQ(label.fontMetrics().height(), height);
        EXPECT_EQ(label.fontMetrics().horizontalAdvance(label.text()), width);
    }
    EXPECT_EQ(QApplication::font(), font);
}
