#pragma once

#include "toolkit/schematic/KvShapeStyleSet.h"

#include <boost/container/small_vector.hpp>
#include <boost/noncopyable.hpp>

#include <memory>
#include <string>

namespace orvia::config_toolkit::schematic {

// A point of a drawing; y grows downwards.
struct KvPoint
{
    double x = 0;
    double y = 0;
};

// Kind codes of the shapes, as type() gives them and the JSON form names them.
enum KvShapeType { SHAPE_ELLIPSE = 0, SHAPE_ARC = 1, SHAPE_POLYGON = 2, SHAPE_POLYLINE = 3, SHAPE_TEXT = 4, SHAPE_IMAGE = 5 };

// A shape's look in one state. Sets never change once made, so shapes with the same look share one.
struct KvStateStyleSet
{
    std::string state;
    std::shared_ptr<const KvShapeStyleSet> set;
};

// One drawn shape with its look per state ("used", "unused", "parsed motif"). Shapes are shared, never copied.
class KvShape : private boost::noncopyable
{
public:
    KvShape(std::string id, std::string tooltip, double zOrder, std::string tags);
    virtual ~KvShape();
    virtual void translate(double dx, double dy) = 0;
    virtual int type() const = 0;

    void setStyleSet(const std::string &state, const KvShapeStyleSet &set);
    // Shares the set instead of copying it; a null set stands for the empty one.
    void setStyleSet(const std::string &state, std::shared_ptr<const KvShapeStyleSet> set);
    // The set stored under the state, or the empty set.
    const KvShapeStyleSet &styleSet(const std::string &state) const;
    // The shared set stored under the state, or null.
    std::shared_ptr<const KvShapeStyleSet> sharedStyleSet(const std::string &state) const;

    std::string id;
    std::string tooltip;
    double zOrder = 0;
    std::string tags;
    // One entry per state, in the order the states were first given; the three usual ones fit without a heap block.
    boost::container::small_vector<KvStateStyleSet, 3> stateStyles;
};

} // namespace orvia::config_toolkit::schematic
