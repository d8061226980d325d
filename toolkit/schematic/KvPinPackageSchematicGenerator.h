#pragma once

#include "toolkit/devicedb/KvPinPackage.h"
#include "toolkit/schematic/IKvSchematicGenerator.h"
#include "toolkit/schematic/KvShapeKinds.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvia::config_toolkit::schematic {

using devicedb::KvPinPackage;
using KvPackagePin = korpa_arch::KvHwPackagePin;
using KvShapeList = std::vector<std::unique_ptr<KvShape>>;

// The gap between neighbouring pins, and between the pins and the edge, that every package layout keeps.
constexpr int pinSpacing = 20;

// The common base of the package layouts: shape ids, pin colours, styles, tooltips and resource names, the
// outline, title, label and edge shapes and the legend. A layout only places shapes and builds the drawing.
class KvPinPackageSchematicGenerator : public IKvSchematicGenerator
{
public:
    KvPinPackageSchematicGenerator();
    ~KvPinPackageSchematicGenerator() override;

    // Stores the inputs, then draws the package and names the drawing's style sets. May throw (a layout's error,
    // an empty pin-resource function); the factory catches that.
    void initialise(const std::string &deviceName, const KvPinPackage *package,
                    std::function<std::string(int, int)> pinResourceName,
                    std::function<std::string(int)> portResourceName);

    const KvSchematicDrawing &schematic() const override;
    std::vector<KvNamedStyleSet> styleSets() const override;
    std::unordered_map<std::string, std::string>
    componentStates(const std::unordered_set<std::string> &inUse) const override;

    // Pin colouring, shared by the layouts and the legend.
    static std::string pinKindColor(int padType);
    static std::string pinKindLabel(int padType);
    static int padTypeRank(int padType);

protected:
    virtual std::unique_ptr<KvSchematicDrawing> layout() = 0;

    // Throws std::runtime_error once the drawing has used up the ids its limit allows.
    std::string nextShapeId();
    // The count or number from the package file when it lies within the package extent limit; else throws
    // std::runtime_error with the refusal's text for the limit (a sentence without its full stop), followed by
    // the limit's setting.
    static int withinExtent(int value, const std::function<QString(qint64 limit)> &refusal);
    std::string pinTooltip(const KvPackagePin &pin) const;
    std::vector<std::string> pinResourceNames(const KvPackagePin &pin) const;
    std::string pinColor(const KvPackagePin &pin) const;

    void applyPinStyles(const KvPackagePin &pin, KvShape &shape) const;
    void applyWhitePinStyles(const KvPackagePin &pin, KvShape &shape) const;
    static void applyLabelStyles(KvShape &shape);
    static void applyTitleStyles(KvShape &shape);
    static void applyOutlineStyles(KvShape &shape);
    static void applyLineStyles(KvShape &shape);

    std::unique_ptr<KvShape> addOutline(double x, double y, double width, double height);
    std::unique_ptr<KvShape> addTopEdge(double x, double y, double width);
    std::unique_ptr<KvShape> addRightEdge(double x, double y, double width, double height);
    std::unique_ptr<KvShape> addBottomEdge(double x, double y, double width, double height);
    std::unique_ptr<KvShape> addLeftEdge(double x, double y, double width, double height);
    std::unique_ptr<KvShape> addTitle(const std::string &title, double x, double y, int horizontal, int vertical,
                                      int orientation);
    std::unique_ptr<KvShape> addLabel(const std::string &text, double fontSize, double x, double y, int horizontal,
                                      int vertical, int orientation, double boxLength);
    void addLegend(double centreX, double topY, KvShapeList &shapes);
    void addLegendEntry(double x, double y, const KvShapeStyleSet &set, const std::string &label,
                        KvShapeList &shapes);
    std::map<KvShapeStyleSet, std::string> legendEntries() const;

    std::unique_ptr<KvShapePolyline> makeLine(KvPoint from, KvPoint to);

    std::string deviceName;
    const KvPinPackage *pinPackage = nullptr;
    std::function<std::string(int)> portResourceName;
    std::function<std::string(int, int)> portPinResourceName;
    std::unique_ptr<KvSchematicDrawing> drawing;
    std::map<KvShapeStyleSet, KvNamedStyleSet> styleTable;
    int shapeIdCounter = 0;
};

} // namespace orvia::config_toolkit::schematic
