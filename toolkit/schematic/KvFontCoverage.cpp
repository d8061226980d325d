#include "toolkit/schematic/KvFontCoverage.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QSet>

#include <fontconfig/fontconfig.h>
#include <memory>

namespace orvia::config_toolkit::schematic {

namespace {

using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;
using FontSet = std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)>;
using CharSet = std::unique_ptr<FcCharSet, decltype(&FcCharSetDestroy)>;

// The fonts fontconfig offers for the font Qt chose, best first: that font itself, then those that stand in for it.
FontSet fontsFor(const QFont &font, FcCharSet **held)
{
    const QFontInfo chosen(font);
    const Pattern pattern(FcPatternCreate(), FcPatternDestroy);
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8 *>(chosen.family().toUtf8().constData()));
    if (!chosen.styleName().isEmpty())
        FcPatternAddString(pattern.get(), FC_STYLE,
                           reinterpret_cast<const FcChar8 *>(chosen.styleName().toUtf8().constData()));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    return FontSet(FcFontSort(nullptr, pattern.get(), FcTrue, held, &result), FcFontSetDestroy);
}

bool isLineBreak(char32_t character)
{
    return character == U'\n' || character == QChar::LineSeparator;
}

} // namespace

std::vector<char32_t> KvFontCoverage::lackedCharacters(const QFont &font, const QStringList &texts)
{
    FcCharSet *heldByAny = nullptr;
    const FontSet fonts = fontsFor(font, &heldByAny);
    const CharSet standIns(heldByAny, FcCharSetDestroy);
    FcCharSet *own = nullptr;
    if (fonts && fonts->nfont > 0)
        FcPatternGetCharSet(fonts->fonts[0], FC_CHARSET, 0, &own);
    // Qt takes a character from the font itself wherever the font maps it, and from the fonts standing in for it
    // only where it does not: the font's own map is asked alone.
    QFont alone = font;
    alone.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetricsF metrics(alone);
    const auto shows = [&](char32_t character) {
        if (metrics.inFontUcs4(character))
            return own && FcCharSetHasChar(own, character);
        return standIns && FcCharSetHasChar(standIns.get(), character);
    };
    std::vector<char32_t> lacked;
    QSet<char32_t> seen;
    for (const QString &text : texts) {
        for (const uint code : text.toUcs4()) {
            const char32_t character = code;
            if (isLineBreak(character) || seen.contains(character))
                continue;
            seen.insert(character);
            if (!shows(character))
                lacked.push_back(character);
        }
    }
    return lacked;
}

} // namespace orvia::config_toolkit::schematic
