#include "toolkit/schematic/fontcheck/KvFontCoverage.h"

#include "toolkit/schematic/KvSchematicRenderer.h"

#include <gtest/gtest.h>

using namespace orvia::config_toolkit::schematic;

// Each character the texts have is looked at once, in the order they first have it: those the font shows pass, a
// character no font holds is lacked once however often it is written, and the line break of a text in two lines,
// which is not painted and which no font holds, is never counted as lacking.
TEST(KvFontCoverage, NamesEachCharacterNoFontHoldsOnceInTheOrderTheTextsHaveIt)
{
    // Characters of the last private use plane, which no font of the system's holds.
    const char32_t unheld[] = { U'\U0010FFFD', U'\U0010FFFC' };
    const QString first = QString::fromUcs4(&unheld[0], 1);
    const QString second = QString::fromUcs4(&unheld[1], 1);
    const QStringList texts { QStringLiteral("P0[1]\nSense_pin_0"), second + QStringLiteral(" x ") + first,
                              first + QStringLiteral("\nGPIO") };
    const QFont font = KvSchematicRenderer::textFont();
    const std::vector<char32_t> expected { unheld[1], unheld[0] };
    EXPECT_EQ(KvFontCoverage::lackedCharacters(font, texts), expected);
    EXPECT_EQ(KvFontCoverage::lackedCharacters(font, { texts[0], QStringLiteral("\nGPIO") }), std::vector<char32_t>());
}
