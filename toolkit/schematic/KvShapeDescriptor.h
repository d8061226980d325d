#pragma once

#include "toolkit/schematic/KvShapeKinds.h"

#include <QHash>
#include <QString>

#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::schematic {

// Rectangle of a drawn area.
struct KvRect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// What the shape-file reader learns about one shape element while it is open; a builder of its kind turns it
// into a shape when the element ends.
class KvShapeDescriptor
{
public:
    KvShapeDescriptor(QString id, QString owner, QString kind, double zOrder, QString component);

    void addPoint(KvPoint point, bool solderDot);
    // A colour of three comma-separated decimals, stored as "0x" hex under the fill or outline, whichever is the
    // target; the target is cleared either way.
    void setColor(const QString &color);
    // An instance's "name", a wire's "effectiveName", else empty.
    QString name() const;
    KvShapeStyleSet styleSet() const;
    QString property(const QString &key) const;
    double numberProperty(const QString &key) const;

    std::unique_ptr<KvShape> buildLine();
    std::unique_ptr<KvShape> buildClosedShape();
    // These four need a first point and throw std::out_of_range without one.
    std::unique_ptr<KvShape> buildRectangle();
    std::unique_ptr<KvShape> buildEllipse();
    std::unique_ptr<KvShape> buildArc();
    // Empty when "Text" or "Font" is not set.
    std::unique_ptr<KvShape> buildText();
    void includePoint(KvPoint point);

    QString id;
    QString owner;
    QString kind;
    double zOrder = 0;
    QString component;
    QString tags;
    std::vector<KvPoint> points;
    std::vector<KvPoint> solderDots;
    std::unordered_map<QString, QString> properties;
    double minX = std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    bool hasOutline = false;
    bool hasFill = false;

private:
    const KvPoint &firstPoint() const;
    std::string stdId() const;
    std::string stdOwner() const;
    std::string stdTags() const;
};

// A number as a drawing file writes it. A text that is not a number reads as 0, and so does one whose value is
// not finite ("inf", "nan", "1e400"): the drawing holds finite numbers only.
double drawingNumber(const QString &text);

// The rectangle of the whole ellipse that an arc drawn in (x, y, w, h) from start over sweep lies on. An arc
// whose angle range collapses (sweep 0 or 360) has no finite ellipse and keeps its drawn box.
KvRect arcBoundingRect(double x, double y, double w, double h, double start, double sweep);
KvPoint textAnchor(KvPoint corner, bool vertical, int horizontal, int vertical_, double boxHeight, double boxWidth);
double parseFontSize(const QString &font);
int parseHorizontalAlignment(const QString &text);
int parseVerticalAlignment(const QString &text);

} // namespace orvia::config_toolkit::schematic
