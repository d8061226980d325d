#pragma once

#include "toolkit/schematic/KvShapeStyleSet.h"

#include <boost/noncopyable.hpp>

#include <string>
#include <unordered_map>

namespace orvia::config_toolkit::schematic {

// A point of a drawing; y grows downwards.
struct KvPoint
{
    double x = 0;
    double y = 0;
};

// Kind codes of the shapes, as type() gives them and the JSON form names them.
enum KvShapeType { SHAPE_ELLIPSE = 0, SHAPE_ARC = 1, SHAPE_POLYGON = 2, SHAPE_POLYLINE = 3, SHAPE_TEXT = 4, SHAPE_IMAGE = 5 };

// One drawn shape with its look per state ("used", "unused", "parsed motif"). Shapes are shared, never copied.
class KvShape : private boost::noncopyable
{
public:
    KvShape(std::string id, std::string tooltip, double zOrder, std::string tags);
    virtual ~KvShape();
    virtual void translate(double dx, double dy) = 0;
    virtual int type() const = 0;

    void setStyleSet(const std::string &state, const KvShapeStyleSet &set);
    // The set stored under the state, or the empty set.
    const KvShapeStyleSet &styleSet(const std::string &state) const;

    std::string id;
    std::string tooltip;
    double zOrder = 0;
    std::string tags;
    std::unordered_map<std::string, KvShapeStyleSet> stateStyles;
};

} // namespace orvia::config_toolkit::schematic
