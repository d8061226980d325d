#pragma once

#include "toolkit/schematic/KvPinPackageSchematicGenerator.h"

namespace orvia::config_toolkit::schematic {

// A ball-grid package: one circle per pin with its name on it, column numbers above the body (numbered from the
// right), row codes to its right, the title and the legend below.
class KvPinPackageGeneratorGrid : public KvPinPackageSchematicGenerator
{
public:
    ~KvPinPackageGeneratorGrid() override;

    static double ballLabelFontSize(int n);

protected:
    std::unique_ptr<KvSchematicDrawing> layout() override;

private:
    void addGridFrame(KvShapeList &shapes, int width, int height);
    std::unique_ptr<KvShape> addGridHeaderText(const std::string &text, double x, double y, int horizontal,
                                               int vertical, int orientation);
    std::unique_ptr<KvShape> addBall(const KvPackagePin &pin, double x, double y, double radius);
    std::unique_ptr<KvShape> addBallLabel(const std::string &name, double x, double y, int horizontal,
                                          int vertical, int orientation, double boxLength);
};

} // namespace orvia::config_toolkit::schematic
