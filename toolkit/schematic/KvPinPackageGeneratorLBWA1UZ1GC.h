#pragma once

#include "toolkit/schematic/KvPinPackageSchematicGenerator.h"

#include <deque>
#include <map>

namespace orvia::config_toolkit::schematic {

// The ring module "LBWA1UZ1GC": pads on four nested rectangular rings A, B, C and E ("D" positions are the
// corner pads of A, B and C), each ring centred in the outline, the title and legend below. Pins that do not fit
// the module's known ring sizes stop the layout with a std::runtime_error.
class KvPinPackageGeneratorLBWA1UZ1GC : public KvPinPackageSchematicGenerator
{
public:
    ~KvPinPackageGeneratorLBWA1UZ1GC() override;

    static int ringLongSideCount(int ring);
    static int ringWidth(int ring);
    static int ringHeight(int ring);
    static double ringLabelFontSize(int n);

protected:
    std::unique_ptr<KvSchematicDrawing> layout() override;

private:
    using PinQueue = std::deque<const KvPackagePin *>;

    std::map<char, PinQueue> groupRingPins() const;
    static PinQueue buildRing(int ring, PinQueue pins, PinQueue &corners);
    static void takeCornerPin(int ring, PinQueue &sequence, PinQueue &corners);
    static void takeSidePins(int count, PinQueue &sequence, PinQueue &pins);
    void addRing(int ring, PinQueue sequence, int outlineWidth, int outlineHeight, KvShapeList &shapes,
                 std::vector<KvSchematicComponent> &components);
    void addRingSide(int count, bool upright, PinQueue &sequence, KvPoint centre, KvPoint step,
                     KvShapeList &shapes, std::vector<KvSchematicComponent> &components);
    void addRingPin(const KvPackagePin &pin, KvPoint centre, bool upright, KvShapeList &shapes,
                    std::vector<KvSchematicComponent> &components);
    static std::vector<KvPoint> centredRectangle(KvPoint centre, double width, double height);
};

} // namespace orvia::config_toolkit::schematic
