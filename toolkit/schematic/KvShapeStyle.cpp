/*
 * Orders and compares outlines and the styles built on them. operator< uses exact widths, while
 * operator== goes through widthsEqual() and accepts a tiny difference. Two pens can thus be equal
 * and still sort apart, as separate keys of a sorted container.
 */
#include "toolkit/schematic/KvShapeStyle.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvia::config_toolkit::schematic {

bool widthsEqual(double a, double b)
{
    // The tolerance scales with the widths: 2 and 2.000000000001 give about 1 <= 2 and are equal.
    // Zero equals only zero, as the smaller magnitude is then 0.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

KvShapePen::KvShapePen(std::string color, double width)
    : color(std::move(color))
    , width(width)
{
}

// std::string compares as unsigned bytes through char_traits<char>::compare, and a prefix sorts first.
bool KvShapePen::operator<(const KvShapePen &other) const
{
    if (color != other.color)
        return color < other.color;
    return width < other.width;
}

bool KvShapePen::operator==(const KvShapePen &other) const
{
    return color == other.color && widthsEqual(width, other.width);
}

KvShapeStyle::KvShapeStyle(std::string brushColor, KvShapePen pen)
    : brushColor(std::move(brushColor))
    , pen(std::move(pen))
{
}

bool KvShapeStyle::operator<(const KvShapeStyle &other) const
{
    if (pen < other.pen)
        return true;
    if (other.pen < pen)
        return false;
    // Neither pen sorts before the other here, so the fill decides.
    return brushColor < other.brushColor;
}

bool KvShapeStyle::operator==(const KvShapeStyle &other) const
{
    return brushColor == other.brushColor && pen == other.pen;
}

} // namespace orvia::config_toolkit::schematic
