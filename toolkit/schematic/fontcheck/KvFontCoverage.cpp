#include "toolkit/schematic/fontcheck/KvFontCoverage.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QSet>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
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

// Whether a glyph of that name is the letter or digit: its name is the letter itself, the digit's name, or its code
// ("uni0041", "u0041"), maybe with a suffix after a dot ("a.alt").
bool namesCharacter(QByteArray name, char32_t character)
{
    static const char *const digits[]
        = { "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine" };
    if (name.contains('.'))
        name.truncate(name.indexOf('.'));
    const QByteArray own = character >= U'0' && character <= U'9' ? QByteArray(digits[character - U'0'])
                                                                  : QByteArray(1, char(character));
    const QByteArray code = QByteArray::number(uint(character), 16).toUpper().rightJustified(4, '0');
    return name == own || name == "uni" + code || name == "u" + code;
}

bool isLetterOrDigit(char32_t character)
{
    return (character >= U'0' && character <= U'9') || (character >= U'A' && character <= U'Z')
        || (character >= U'a' && character <= U'z');
}

// The names of a font file's glyphs, where it names them. A font whose Unicode map gives the codes of letters and
// digits to glyphs of other characters (a symbol font in the OpenType form, whose map puts its symbols at the codes
// of the letters they stood for) holds the codes as fontconfig and Qt see it, but paints no letter: the glyphs'
// names tell.
class KvGlyphNames
{
public:
    explicit KvGlyphNames(FcPattern *font)
    {
        FcChar8 *file = nullptr;
        int index = 0;
        if (!font || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || FT_Init_FreeType(&m_library) != 0)
            return;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        if (FT_New_Face(m_library, reinterpret_cast<const char *>(file), index, &m_face) != 0
            || FT_Select_Charmap(m_face, FT_ENCODING_UNICODE) != 0 || !FT_HAS_GLYPH_NAMES(m_face)) {
            if (m_face)
                FT_Done_Face(m_face);
            m_face = nullptr;
        }
    }
    ~KvGlyphNames()
    {
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    KvGlyphNames(const KvGlyphNames &) = delete;
    KvGlyphNames &operator=(const KvGlyphNames &) = delete;

    // Whether the glyph the font gives a letter or digit is named as another character; false where the glyphs have
    // no names to tell.
    bool paintsOther(char32_t character) const
    {
        if (!m_face || !isLetterOrDigit(character))
            return false;
        char name[64] = {};
        const FT_UInt glyph = FT_Get_Char_Index(m_face, character);
        return glyph != 0 && FT_Get_Glyph_Name(m_face, glyph, name, sizeof name) == 0 && name[0] != 0
            && !namesCharacter(QByteArray(name), character);
    }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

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
    const KvGlyphNames names(fonts && fonts->nfont > 0 ? fonts->fonts[0] : nullptr);
    // Qt takes a character from the font itself wherever the font maps it, and from the fonts standing in for it
    // only where it does not: the font's own map is asked alone.
    QFont alone = font;
    alone.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetricsF metrics(alone);
    const auto shows = [&](char32_t character) {
        if (metrics.inFontUcs4(character))
            return own && FcCharSetHasChar(own, character) && !names.paintsOther(character);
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
