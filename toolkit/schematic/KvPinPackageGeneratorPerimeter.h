#pragma once

#include "toolkit/schematic/KvPinPackageSchematicGenerator.h"

namespace orvia::config_toolkit::schematic {

// A package with pins numbered around its edge, counter-clockwise from the top of the left side: the body with
// the title in it, a pin-1 marker, one rectangle per pin with its number and its name beside it, the legend below.
// Outer layouts put the pins outside the body, inner ones inside it.
class KvPinPackageGeneratorPerimeter : public KvPinPackageSchematicGenerator
{
public:
    ~KvPinPackageGeneratorPerimeter() override;

    static bool isInnerLayout(int layoutType);

protected:
    std::unique_ptr<KvSchematicDrawing> layout() override;

private:
    int rowLength() const;
    int columnLength() const;
    int bodyOffset() const;
    int bodyWidth() const;
    int bodyHeight() const;
    bool inner() const;
    std::unique_ptr<KvShape> addPinOneMarker(double x, double y, double radius);
    std::unique_ptr<KvShape> addPinRect(const KvPackagePin &pin, double x, double y, double width, double height);
    std::unique_ptr<KvShape> addPinName(const KvPackagePin &pin, double x, double y, int horizontal, int vertical,
                                        int orientation);
};

} // namespace orvia::config_toolkit::schematic
