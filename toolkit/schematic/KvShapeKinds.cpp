/*
 * Builds the drawable shapes, shifts them and checks their numbers. The constructors hand id,
 * tooltip, z-order and tags to the KvShape base and keep the geometry in public fields that can
 * change later. translate() adds an offset to positions in place and leaves sizes and angles
 * alone. hasFiniteGeometry() tests the fields as they stand at the call, so a translate() that
 * overflows shows only in a check made afterwards.
 */
#include "toolkit/schematic/KvShapeKinds.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace orvia::config_toolkit::schematic {

// Turns the circle into its bounding box and delegates to the box constructor: centre (10, 20)
// with r 5 becomes x 5, y 15, width 10, height 10. The radius itself is not kept.
KvShapeEllipse::KvShapeEllipse(std::string id, std::string tooltip, double zOrder, std::string tags,
                               KvPoint centre, double r)
    : KvShapeEllipse(std::move(id), std::move(tooltip), zOrder, std::move(tags), { centre.x - r, centre.y - r },
                     2 * r, 2 * r)
{
}

KvShapeEllipse::KvShapeEllipse(std::string id, std::string tooltip, double zOrder, std::string tags,
                               KvPoint topLeft, double width, double height)
    : KvShape(std::move(id), std::move(tooltip), zOrder, std::move(tags))
    , x(topLeft.x)
    , y(topLeft.y)
    , width(width)
    , height(height)
{
}

void KvShapeEllipse::translate(double dx, double dy)
{
    x += dx;
    y += dy;
}

KvShapeArc::KvShapeArc(std::string id, std::string tooltip, double zOrder, std::string tags, double x, double y,
                       double width, double height, double startAngle, double spanAngle)
    : KvShape(std::move(id), std::move(tooltip), zOrder, std::move(tags))
    , x(x)
    , y(y)
    , width(width)
    , height(height)
    , startAngle(startAngle)
    , spanAngle(spanAngle)
{
}

// The angles are relative to the ellipse's own box, so moving the corner of the box moves the arc
// without touching them.
void KvShapeArc::translate(double dx, double dy)
{
    x += dx;
    y += dy;
}

KvShapePolyline::KvShapePolyline(std::string id, std::string tooltip, double zOrder, std::string tags,
                                 std::vector<KvPoint> points)
    : KvShape(std::move(id), std::move(tooltip), zOrder, std::move(tags))
    , points(std::move(points))
{
}

void KvShapePolyline::translate(double dx, double dy)
{
    // A polyline has no separate origin, so every point moves by the same offset to keep the form.
    // KvShapePolygon inherits this.
    for (KvPoint &p : points) {
        p.x += dx;
        p.y += dy;
    }
}

KvShapeText::KvShapeText(std::string id, std::string tooltip, double zOrder, std::string tags, KvPoint anchor,
                         std::string text, int horizontalAlignment, int verticalAlignment, int orientation,
                         double fontSize, double boxLength)
    : KvShape(std::move(id), std::move(tooltip), zOrder, std::move(tags))
    , x(anchor.x)
    , y(anchor.y)
    , text(std::move(text))
    , horizontalAlignment(horizontalAlignment)
    , verticalAlignment(verticalAlignment)
    , orientation(orientation)
    , fontSize(fontSize)
    , boxLength(boxLength)
{
}

void KvShapeText::translate(double dx, double dy)
{
    x += dx;
    y += dy;
}

KvShapeImage::KvShapeImage(std::string id, std::string tooltip, double zOrder, std::string tags, std::string path,
                           double x, double y, double width, double height)
    : KvShape(std::move(id), std::move(tooltip), zOrder, std::move(tags))
    , path(std::move(path))
    , x(x)
    , y(y)
    , width(width)
    , height(height)
{
}

void KvShapeImage::translate(double dx, double dy)
{
    x += dx;
    y += dy;
}

namespace {

bool allFinite(std::initializer_list<double> values)
{
    // isfinite() rejects NaN as well as both infinities.
    return std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); });
}

} // namespace

bool hasFiniteGeometry(const KvShape &shape)
{
    if (const auto *ellipse = dynamic_cast<const KvShapeEllipse *>(&shape))
        return allFinite({ ellipse->x, ellipse->y, ellipse->width, ellipse->height });
    if (const auto *arc = dynamic_cast<const KvShapeArc *>(&shape))
        return allFinite({ arc->x, arc->y, arc->width, arc->height, arc->startAngle, arc->spanAngle });
    // A KvShapePolygon matches this cast too, as it derives from KvShapePolyline. An empty point
    // list passes, since all_of over nothing is true.
    if (const auto *line = dynamic_cast<const KvShapePolyline *>(&shape))
        return std::all_of(line->points.begin(), line->points.end(), [](const KvPoint &p) {
            return allFinite({ p.x, p.y });
        });
    if (const auto *text = dynamic_cast<const KvShapeText *>(&shape))
        return allFinite({ text->x, text->y, text->fontSize, text->boxLength });
    if (const auto *image = dynamic_cast<const KvShapeImage *>(&shape))
        return allFinite({ image->x, image->y, image->width, image->height });
    // A kind without a branch above passes unchecked, so a new shape class with numbers of its own
    // needs a branch here.
    return true;
}

} // namespace orvia::config_toolkit::schematic
