/*
 * Builds the sets of four looks and gives them an order and an equality. operator< lets a set be
 * the key of a std::map, where two sets are one key when neither sorts first. That test uses exact
 * widths, while operator== takes over the tolerance of the pens.
 */
#include "toolkit/schematic/KvShapeStyleSet.h"

#include <tuple>
#include <utility>

namespace orvia::config_toolkit::schematic {

KvShapeStyleSet::KvShapeStyleSet(KvShapeStyle normal, KvShapeStyle selected, KvShapeStyle error,
                                 KvShapeStyle selectable)
    : styleNormal(std::move(normal))
    , styleSelected(std::move(selected))
    , styleError(std::move(error))
    , styleSelectable(std::move(selectable))
{
}

// The normal style is copied twice rather than moved: the order in which arguments are evaluated
// is not fixed, and a move into one place could leave the other an emptied style.
KvShapeStyleSet::KvShapeStyleSet(KvShapeStyle normal, KvShapeStyle selected, KvShapeStyle error)
    : KvShapeStyleSet(normal, std::move(selected), std::move(error), normal)
{
}

KvShapeStyleSet KvShapeStyleSet::uniform(const KvShapeStyle &style)
{
    return KvShapeStyleSet(style, style, style, style);
}

bool KvShapeStyleSet::operator<(const KvShapeStyleSet &other) const
{
    // The first style that differs decides, so changing this sequence changes the sort order.
    return std::tie(styleError, styleNormal, styleSelected, styleSelectable)
        < std::tie(other.styleError, other.styleNormal, other.styleSelected, other.styleSelectable);
}

bool KvShapeStyleSet::operator==(const KvShapeStyleSet &other) const
{
    return styleNormal == other.styleNormal && styleSelected == other.styleSelected
        && styleError == other.styleError && styleSelectable == other.styleSelectable;
}

// The name takes no part in the inherited comparisons: sets with different names can be equal.
KvNamedStyleSet::KvNamedStyleSet(std::string name, KvShapeStyle normal, KvShapeStyle selected, KvShapeStyle error,
                                 KvShapeStyle selectable)
    : KvShapeStyleSet(std::move(normal), std::move(selected), std::move(error), std::move(selectable))
    , name(std::move(name))
{
}

KvNamedStyleSet::KvNamedStyleSet(std::string name, const KvShapeStyleSet &set)
    : KvShapeStyleSet(set)
    , name(std::move(name))
{
}

} // namespace orvia::config_toolkit::schematic
