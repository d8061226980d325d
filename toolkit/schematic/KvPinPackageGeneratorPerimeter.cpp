/*
 * Draws a package whose pins are numbered around its four sides. layout derives the body's place
 * and size from the pin counts, then finds each pin's side from its number and adds a rectangle, a
 * number, a name and a component for it. Pin rectangles have the same coordinates in both layout
 * kinds; only the body moves, so that its edge meets either their inner or their outer ends.
 * Lengths from rowLength and columnLength therefore anchor the right and bottom pins as well as
 * the body.
 */
#include "toolkit/schematic/KvPinPackageGeneratorPerimeter.h"

#include <QObject>

namespace orvia::config_toolkit::schematic {

namespace {

// A pin is 50 wide along its side, followed by the gap.
constexpr int pinPitch = pinSpacing + 50;
constexpr int margin = pinSpacing + 80;
constexpr double pinFontSize = 30;
constexpr double pinNumberBox = 80;

// Where one pin goes: its rectangle, how its number is turned, and where and how its name is written.
struct PinPlace
{
    int x, y, width, height;
    int numberOrientation;
    int nameX, nameY;
    int nameHorizontal, nameVertical, nameOrientation;
};

} // namespace

KvPinPackageGeneratorPerimeter::~KvPinPackageGeneratorPerimeter() = default;

// Only 0 and 2 mean pins outside the body; every other value counts as inner.
bool KvPinPackageGeneratorPerimeter::isInnerLayout(int layoutType)
{
    return layoutType != 0 && layoutType != 2;
}

bool KvPinPackageGeneratorPerimeter::inner() const
{
    return isInnerLayout(int(pinPackage->layout()));
}

// The starting offsets 350 and -200 in layout are measured against this length and columnLength,
// so the 480 cannot change without them.
int KvPinPackageGeneratorPerimeter::rowLength() const
{
    return pinPitch * pinPackage->size().first + 480;
}

int KvPinPackageGeneratorPerimeter::columnLength() const
{
    return pinPitch * pinPackage->size().second + 480;
}

// Pins on the left span 20 to 100. A body starting at 20 encloses them, one starting at 100 only
// touches their ends.
int KvPinPackageGeneratorPerimeter::bodyOffset() const
{
    return inner() ? 20 : 100;
}

// An inner body is wider by one pin length of 80 on each side.
int KvPinPackageGeneratorPerimeter::bodyWidth() const
{
    return rowLength() + (inner() ? 160 : 0);
}

int KvPinPackageGeneratorPerimeter::bodyHeight() const
{
    return columnLength() + (inner() ? 160 : 0);
}

std::unique_ptr<KvSchematicDrawing> KvPinPackageGeneratorPerimeter::layout()
{
    const QString package = pinPackage->name();
    // Both side counts are checked before the length methods multiply them by the pitch.
    for (const int side : { pinPackage->size().first, pinPackage->size().second }) {
        withinExtent(side, [&](qint64 limit) {
            return QObject::tr("The package '%1' has %2 pins along a side; a drawing takes at most %3")
                .arg(package, QString::number(side), QString::number(limit));
        });
    }
    const int d = bodyOffset();
    const int e = bodyWidth();
    const int f = bodyHeight();
    const int rows = rowLength();
    const int columns = columnLength();
    const int nh = pinPackage->size().first;
    const int nv = pinPackage->size().second;

    KvShapeList shapes;
    // Outer pins reach 80 below the body, so the legend moves further down for them.
    addLegend(d + e / 2, d + f + 40 + (inner() ? 0 : 160), shapes);
    shapes.push_back(addOutline(d, d, e, f));
    shapes.push_back(addTitle(deviceName, d + e / 2, d + f / 2, KvShapeText::CENTER, KvShapeText::MIDDLE,
                              KvShapeText::LEFT_RIGHT));
    shapes.push_back(addPinOneMarker(d + 50, d + 50, 10));

    // First pin number of the bottom, right and top sides. With 3 pins on each vertical and 2 on
    // each horizontal side these are 4, 6 and 9: pins 1 to 3 are on the left, 4 and 5 at the
    // bottom, 6 to 8 on the right, 9 and 10 on top.
    const int s1 = nv + 1;
    const int s2 = s1 + nh;
    const int s3 = s2 + nv;
    std::vector<KvSchematicComponent> components;
    // Names wait here until every rectangle and number is in shapes, so they come after all of
    // them in the list.
    KvShapeList names;
    for (const KvPackagePin &pin : pinPackage->pins()) {
        if (pin.position.isEmpty())
            continue;
        bool ok = false;
        int u = pin.position.toInt(&ok, 10);
        if (!ok)
            u = 0;
        // The number comes from the position text and may exceed the side counts checked above, so
        // it is checked before it is multiplied.
        withinExtent(u, [&](qint64 limit) {
            return QObject::tr("The pin position '%1' of the package '%2' names pin %3; a drawing takes at most %4")
                .arg(pin.position, package, QString::number(u), QString::number(limit));
        });
        PinPlace p {};
        // Left pins run downwards and bottom ones to the right; the right side then runs upwards
        // and the top to the left, which is why those two subtract the pitch. Names stand on the
        // inward side of their pins in both layout kinds.
        if (u < s1) {
            const int y = 350 + pinPitch * (u - 1);
            p = { 20, y, 80, 50, KvShapeText::LEFT_RIGHT, 120, y + 25, 0, 1, 0 };
        } else if (u < s2) {
            const int x = 350 + pinPitch * (u - s1);
            p = { x, columns + 100, 50, 80, KvShapeText::BOTTOM_UP, x + 25, columns + 80, 1, 2, 2 };
        } else if (u < s3) {
            const int y = columns - 200 - pinPitch * (u - s2);
            p = { rows + margin, y, 80, 50, KvShapeText::LEFT_RIGHT, rows + 80, y + 25, 2, 1, 0 };
        } else {
            const int x = rows - 200 - pinPitch * (u - s3);
            p = { x, 20, 50, 80, KvShapeText::BOTTOM_UP, x + 25, 120, 1, 0, 2 };
        }
        auto rect = addPinRect(pin, p.x, p.y, p.width, p.height);
        // The number shown is position2, while position alone decides where the pin goes. Dividing
        // by 2.0 keeps the centre exact.
        auto number = addLabel(pin.position2.toStdString(), pinFontSize, p.x + p.width / 2.0,
                               p.y + p.height / 2.0, KvShapeText::CENTER, KvShapeText::MIDDLE, p.numberOrientation,
                               pinNumberBox);
        auto name = addPinName(pin, p.nameX, p.nameY, p.nameHorizontal, p.nameVertical, p.nameOrientation);
        KvSchematicComponent component;
        component.id = nextShapeId();
        // All three ids must be read before the shapes are moved away below.
        component.shapeIds = { rect->id, number->id, name->id };
        component.resources = pinResourceNames(pin);
        components.push_back(std::move(component));
        shapes.push_back(std::move(rect));
        shapes.push_back(std::move(number));
        names.push_back(std::move(name));
    }
    for (auto &name : names)
        shapes.push_back(std::move(name));
    shapes.push_back(addTopEdge(d, d, e));
    shapes.push_back(addRightEdge(d, d, e, f));
    shapes.push_back(addBottomEdge(d, d, e, f));
    shapes.push_back(addLeftEdge(d, d, e, f));
    return std::make_unique<KvSchematicDrawing>(std::move(components), std::vector<KvSchematicWire>(),
                                                std::move(shapes));
}

std::unique_ptr<KvShape> KvPinPackageGeneratorPerimeter::addPinOneMarker(double x, double y, double radius)
{
    auto marker = std::make_unique<KvShapeEllipse>(nextShapeId(), std::string(), 0, std::string(),
                                                   KvPoint { x, y }, radius);
    applyTitleStyles(*marker);
    return marker;
}

// Here x and y are the rectangle's corner with the smallest coordinates, not its centre.
std::unique_ptr<KvShape> KvPinPackageGeneratorPerimeter::addPinRect(const KvPackagePin &pin, double x, double y,
                                                                    double width, double height)
{
    auto rect = std::make_unique<KvShapePolygon>(
        nextShapeId(), pinTooltip(pin), 0, std::string(),
        std::vector<KvPoint> { { x, y }, { x + width, y }, { x + width, y + height }, { x, y + height } });
    applyPinStyles(pin, *rect);
    return rect;
}

// The font stays at pinFontSize however long the name is.
std::unique_ptr<KvShape> KvPinPackageGeneratorPerimeter::addPinName(const KvPackagePin &pin, double x, double y,
                                                                    int horizontal, int vertical, int orientation)
{
    auto name = std::make_unique<KvShapeText>(nextShapeId(), std::string(), 0, std::string(), KvPoint { x, y },
                                              pin.name.toStdString(), horizontal, vertical, orientation,
                                              pinFontSize, -1);
    applyLabelStyles(*name);
    return name;
}

} // namespace orvia::config_toolkit::schematic
