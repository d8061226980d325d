#pragma once

#include <string>

namespace orvia::config_toolkit::schematic {

// An outline: a colour text ("0x" and six hex digits, empty for none) and a width.
struct KvShapePen
{
    std::string color;
    double width = 0;

    KvShapePen() = default;
    KvShapePen(std::string color, double width);

    // By colour (bytes as unsigned), then by width.
    bool operator<(const KvShapePen &other) const;
    // Colours equal and widths equal within a relative tolerance of 1e-12.
    bool operator==(const KvShapePen &other) const;
    bool operator!=(const KvShapePen &other) const { return !(*this == other); }
};

// A fill colour (for a text, the colour of its letters) and an outline.
struct KvShapeStyle
{
    std::string brushColor;
    KvShapePen pen;

    KvShapeStyle() = default;
    KvShapeStyle(std::string brushColor, KvShapePen pen);

    // By pen, then by brush colour.
    bool operator<(const KvShapeStyle &other) const;
    bool operator==(const KvShapeStyle &other) const;
    bool operator!=(const KvShapeStyle &other) const { return !(*this == other); }
};

// Two widths are equal when their difference times 10^12 is at most the smaller magnitude.
bool widthsEqual(double a, double b);

} // namespace orvia::config_toolkit::schematic
