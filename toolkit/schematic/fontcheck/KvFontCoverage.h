#pragma once

#include <QFont>
#include <QStringList>

#include <vector>

namespace orvia::config_toolkit::schematic {

// Which characters a font paints as themselves, as fontconfig, the font library Qt draws on, tells what each font
// holds. A character the font maps is painted from it, and shows only where the font holds it: a symbol font also
// maps the letters it lacks, to symbols of its own, and Qt paints them so; in the OpenType form its Unicode map gives
// the letters' codes to those symbols, which fontconfig counts as held, and only the glyphs' names tell a letter
// from its symbol. A character the font does not map is painted from the first font that stands in for it and has
// it, and shows where one of them holds it.
class KvFontCoverage
{
public:
    // The characters of the texts that the font does not paint as themselves, each once, in the order the texts
    // first have them; line breaks, which are not painted, are left out. Needs a QGuiApplication.
    static std::vector<char32_t> lackedCharacters(const QFont &font, const QStringList &texts);
};

} // namespace orvia::config_toolkit::schematic
