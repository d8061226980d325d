/*
 * Draws one particular module whose pads lie on four nested rings of fixed size. groupRingPins
 * sorts the package's pins into one queue per ring, and buildRing puts each queue into drawing
 * order and throws when the counts do not match the tables. layout then walks the rings from the
 * outside in, and addRing lays each queue along its four sides. buildRing and addRing must keep
 * the same order of sides, because a pad's place follows only from its place in the queue.
 */
#include "toolkit/schematic/KvPinPackageGeneratorLBWA1UZ1GC.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace orvia::config_toolkit::schematic {

namespace {

// The module's rings, outermost first.
const char ringLetters[] = "ABCE";
// The corner pads of these rings come from the "D" positions, not from the ring's own letter.
const char cornerRingLetters[] = "ABC";
const char tallPadRingLetters[] = "C";
// Pins on one long and one short side, indexed like ringLetters and without corner pads. Ring A
// thus takes 2 * (15 + 14) = 58 pins of its own and 4 corners; ring E has nothing on its short
// sides.
constexpr int ringLongSidePins[] = { 15, 10, 6, 6 };
constexpr int ringShortSidePins[] = { 14, 9, 2, 0 };
constexpr int ringCount = 4;
constexpr double padWidth = 40;
constexpr double padHeight = 90;

// The ring must be 0 to 3: index 4 is the terminating zero of ringLetters, which strchr also
// finds.
bool hasCorners(int ring)
{
    return std::strchr(cornerRingLetters, ringLetters[ring]) != nullptr;
}

bool hasTallPads(int ring)
{
    return std::strchr(tallPadRingLetters, ringLetters[ring]) != nullptr;
}

} // namespace

KvPinPackageGeneratorLBWA1UZ1GC::~KvPinPackageGeneratorLBWA1UZ1GC() = default;

// A corner pad at each end belongs to the long side, so the four rings count 17, 12, 8 and 6.
int KvPinPackageGeneratorLBWA1UZ1GC::ringLongSideCount(int ring)
{
    return ringLongSidePins[ring] + (hasCorners(ring) ? 2 : 0);
}

// Each pad takes 60, and the last one needs no gap after it. addRing steps by the same 60.
int KvPinPackageGeneratorLBWA1UZ1GC::ringWidth(int ring)
{
    return 60 * ringLongSideCount(ring) - pinSpacing;
}

// The 180 is the two long rows of pads, 90 each. Between them lie the short side's pads with a gap
// before, between and after them; for ring C that is 3 gaps and 2 pads of 90.
int KvPinPackageGeneratorLBWA1UZ1GC::ringHeight(int ring)
{
    const int shortPins = ringShortSidePins[ring];
    return pinSpacing * (shortPins + 1) + 180 + shortPins * (hasTallPads(ring) ? 90 : 40);
}

// The curve starts at 30 where the flat part ends and falls from there: 10 characters give 27.99,
// 19 give 13.5.
double KvPinPackageGeneratorLBWA1UZ1GC::ringLabelFontSize(int n)
{
    if (n <= 9)
        return 30;
    const double over = n - 9;
    return std::max(0.04 * over * over - 2.05 * over + 30, 0.1);
}

// The queues hold pointers, not copies, so the package's pins must outlive them. Corner pins keep
// the order of the pin list, while the other groups are sorted.
std::map<char, KvPinPackageGeneratorLBWA1UZ1GC::PinQueue> KvPinPackageGeneratorLBWA1UZ1GC::groupRingPins() const
{
    std::map<char, PinQueue> groups;
    PinQueue corners;
    for (const KvPackagePin &pin : pinPackage->pins()) {
        if (pin.position.isEmpty())
            continue;
        // The limit of 128 lets the letter fit into a char unchanged. Pins under letters other
        // than the four rings' and "D" are grouped but not drawn.
        const QChar letter = pin.position.at(0);
        if (letter == QLatin1Char('D'))
            corners.push_back(&pin);
        else if (letter.unicode() < 128)
            groups[char(letter.unicode())].push_back(&pin);
    }
    for (auto &group : groups) {
        // Positions are compared as text, so "A02" comes before "A10", but "A10" before "A2".
        // Equal positions keep their order in the list.
        std::stable_sort(group.second.begin(), group.second.end(),
                         [](const KvPackagePin *a, const KvPackagePin *b) { return a->position < b->position; });
    }
    std::map<char, PinQueue> rings;
    // The rings share one corner queue, so they must be built outermost first: A, B and C take 4
    // pins each, and a thirteenth is reported below.
    for (int ring = 0; ring < ringCount; ++ring)
        rings[ringLetters[ring]] = buildRing(ring, groups[ringLetters[ring]], corners);
    if (!corners.empty())
        throw std::runtime_error("There are more corner pins than expected.");
    return rings;
}

// pins is a copy used up here, while corners is shared with the rings still to come. Each half is
// corner, long side, corner, short side; for ring A that makes 31 pins, 62 in all.
KvPinPackageGeneratorLBWA1UZ1GC::PinQueue KvPinPackageGeneratorLBWA1UZ1GC::buildRing(int ring, PinQueue pins,
                                                                                      PinQueue &corners)
{
    PinQueue sequence;
    for (int half = 0; half < 2; ++half) {
        takeCornerPin(ring, sequence, corners);
        takeSidePins(ringLongSidePins[ring], sequence, pins);
        takeCornerPin(ring, sequence, corners);
        takeSidePins(ringShortSidePins[ring], sequence, pins);
    }
    if (!pins.empty())
        throw std::runtime_error("The ring has more pins than expected.");
    return sequence;
}

void KvPinPackageGeneratorLBWA1UZ1GC::takeCornerPin(int ring, PinQueue &sequence, PinQueue &corners)
{
    if (!hasCorners(ring))
        return;
    if (corners.empty())
        throw std::runtime_error("The ring has fewer corner pins than expected.");
    sequence.push_back(corners.front());
    corners.pop_front();
}

void KvPinPackageGeneratorLBWA1UZ1GC::takeSidePins(int count, PinQueue &sequence, PinQueue &pins)
{
    for (int i = 0; i < count; ++i) {
        if (pins.empty())
            throw std::runtime_error("The ring has fewer pins than expected.");
        sequence.push_back(pins.front());
        pins.pop_front();
    }
}

std::unique_ptr<KvSchematicDrawing> KvPinPackageGeneratorLBWA1UZ1GC::layout()
{
    // Grouping comes first, so a package that does not fit throws before a shape is made.
    std::map<char, PinQueue> rings = groupRingPins();
    const int outlineWidth = ringWidth(0) + 120;
    const int outlineHeight = ringHeight(0) + 120;

    KvShapeList shapes;
    std::vector<KvSchematicComponent> components;
    shapes.push_back(addOutline(0, 0, outlineWidth, outlineHeight));
    shapes.push_back(addTitle(deviceName, outlineWidth / 2, outlineHeight + 20, KvShapeText::CENTER,
                              KvShapeText::TOP, KvShapeText::LEFT_RIGHT));
    addLegend(outlineWidth / 2, outlineHeight + 150, shapes);
    for (int ring = 0; ring < ringCount; ++ring)
        addRing(ring, rings[ringLetters[ring]], outlineWidth, outlineHeight, shapes, components);
    return std::make_unique<KvSchematicDrawing>(std::move(components), std::vector<KvSchematicWire>(),
                                                std::move(shapes));
}

void KvPinPackageGeneratorLBWA1UZ1GC::addRing(int ring, PinQueue sequence, int outlineWidth, int outlineHeight,
                                              KvShapeList &shapes, std::vector<KvSchematicComponent> &components)
{
    const int w = ringWidth(ring);
    const int h = ringHeight(ring);
    const double x0 = (outlineWidth - w) / 2;
    const double y0 = (outlineHeight - h) / 2;
    const double x1 = x0 + w;
    const double y1 = y0 + h;
    const bool tall = hasTallPads(ring);
    // q is a short-side pad's extent along that side and r its extent across it. Ring C's pads
    // stand upright there too, so the two swap.
    const double q = tall ? 90 : 40;
    const double r = tall ? 40 : 90;
    const int longCount = ringLongSideCount(ring);
    const int shortCount = ringShortSidePins[ring];
    // The path starts at the bottom right corner and runs clockwise: left along the bottom, up,
    // right along the top, and down. Each call removes its pins from sequence, so the calls cannot
    // be reordered. The offsets 20 and 45 are half a pad.
    addRingSide(longCount, true, sequence, { x1 - 20, y1 - 45 }, { -60, 0 }, shapes, components);
    // The 110 skips the corner pad's 90 and a gap of 20. Pads then follow at 60 apart, or at 110
    // in ring C.
    addRingSide(shortCount, tall, sequence, { x0 + r / 2, y1 - 110 - q / 2 }, { 0, -(20 + q) }, shapes, components);
    addRingSide(longCount, true, sequence, { x0 + 20, y0 + 45 }, { 60, 0 }, shapes, components);
    addRingSide(shortCount, tall, sequence, { x1 - r / 2, y0 + 110 + q / 2 }, { 0, 20 + q }, shapes, components);
}

void KvPinPackageGeneratorLBWA1UZ1GC::addRingSide(int count, bool upright, PinQueue &sequence, KvPoint centre,
                                                  KvPoint step, KvShapeList &shapes,
                                                  std::vector<KvSchematicComponent> &components)
{
    for (int i = 0; i < count && !sequence.empty(); ++i) {
        addRingPin(*sequence.front(), centre, upright, shapes, components);
        centre.x += step.x;
        centre.y += step.y;
        sequence.pop_front();
    }
}

void KvPinPackageGeneratorLBWA1UZ1GC::addRingPin(const KvPackagePin &pin, KvPoint centre, bool upright,
                                                 KvShapeList &shapes, std::vector<KvSchematicComponent> &components)
{
    // A pad that lies flat swaps its two sides, and its label is turned to run along the longer
    // one.
    const double width = upright ? padWidth : padHeight;
    const double height = upright ? padHeight : padWidth;
    auto pad = std::make_unique<KvShapePolygon>(nextShapeId(), pinTooltip(pin), 0, std::string(),
                                                centredRectangle(centre, width, height));
    applyPinStyles(pin, *pad);
    const std::string name = pin.name.toStdString();
    auto label = addLabel(name, ringLabelFontSize(pin.name.size()), centre.x, centre.y, KvShapeText::CENTER,
                          KvShapeText::MIDDLE, upright ? KvShapeText::BOTTOM_UP : KvShapeText::LEFT_RIGHT, 90);
    KvSchematicComponent component;
    component.id = nextShapeId();
    component.shapeIds = { pad->id, label->id };
    component.resources = pinResourceNames(pin);
    components.push_back(std::move(component));
    shapes.push_back(std::move(pad));
    shapes.push_back(std::move(label));
}

// Corners run around the outline from the smallest x and y: centre (100, 100) with 40 by 90 gives
// (80, 55), (80, 145), (120, 145), (120, 55).
std::vector<KvPoint> KvPinPackageGeneratorLBWA1UZ1GC::centredRectangle(KvPoint centre, double width, double height)
{
    return { { centre.x - width / 2, centre.y - height / 2 },
             { centre.x - width / 2, centre.y + height / 2 },
             { centre.x + width / 2, centre.y + height / 2 },
             { centre.x + width / 2, centre.y - height / 2 } };
}

} // namespace orvia::config_toolkit::schematic
