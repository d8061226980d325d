#pragma once

#include "toolkit/schematic/KvShape.h"

#include <string>
#include <vector>

namespace orvia::config_toolkit::schematic {

// The shape kinds of a drawing; each is built from (id, tooltip, zOrder, tags) and its own values.

class KvShapeEllipse : public KvShape
{
public:
    KvShapeEllipse(std::string id, std::string tooltip, double zOrder, std::string tags, KvPoint centre, double r);
    KvShapeEllipse(std::string id, std::string tooltip, double zOrder, std::string tags, KvPoint topLeft,
                   double width, double height);
    void translate(double dx, double dy) override;
    int type() const override { return SHAPE_ELLIPSE; }

    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// An arc of the ellipse in (x, y, width, height), angles in degrees counter-clockwise.
class KvShapeArc : public KvShape
{
public:
    KvShapeArc(std::string id, std::string tooltip, double zOrder, std::string tags, double x, double y,
               double width, double height, double startAngle, double spanAngle);
    void translate(double dx, double dy) override;
    int type() const override { return SHAPE_ARC; }

    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double startAngle = 0;
    double spanAngle = 0;
};

class KvShapePolyline : public KvShape
{
public:
    KvShapePolyline(std::string id, std::string tooltip, double zOrder, std::string tags,
                    std::vector<KvPoint> points);
    void translate(double dx, double dy) override;
    int type() const override { return SHAPE_POLYLINE; }

    std::vector<KvPoint> points;
};

// A closed outline through the points.
class KvShapePolygon : public KvShapePolyline
{
public:
    using KvShapePolyline::KvShapePolyline;
    int type() const override { return SHAPE_POLYGON; }
};

class KvShapeText : public KvShape
{
public:
    enum HorizontalAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
    enum VerticalAlignment { TOP = 0, MIDDLE = 1, BOTTOM = 2 };
    enum Orientation { LEFT_RIGHT = 0, TOP_DOWN = 1, BOTTOM_UP = 2 };

    KvShapeText(std::string id, std::string tooltip, double zOrder, std::string tags, KvPoint anchor,
                std::string text, int horizontalAlignment, int verticalAlignment, int orientation, double fontSize,
                double boxLength);
    void translate(double dx, double dy) override;
    int type() const override { return SHAPE_TEXT; }

    double x = 0;
    double y = 0;
    std::string text;
    int horizontalAlignment = LEFT;
    int verticalAlignment = TOP;
    int orientation = LEFT_RIGHT;
    double fontSize = 0;
    // Length of the text's box along its reading direction; -1 when not known.
    double boxLength = -1;
};

// A picture from a file; nothing in the readers makes one, the writers and the renderer know it.
class KvShapeImage : public KvShape
{
public:
    KvShapeImage(std::string id, std::string tooltip, double zOrder, std::string tags, std::string path, double x,
                 double y, double width, double height);
    void translate(double dx, double dy) override;
    int type() const override { return SHAPE_IMAGE; }

    std::string path;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Whether every coordinate, size, angle and font size of the shape is a finite number, as a client can draw it.
bool hasFiniteGeometry(const KvShape &shape);

} // namespace orvia::config_toolkit::schematic
