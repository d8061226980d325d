/*
 * Builds the picture of a chip package from a subclass's layout and tells which style each shape
 * shows. initialise() stores the inputs, runs layout() and names the style sets of the result; the
 * const queries then read that drawing and its style table. While layout() runs, it makes shapes
 * with the protected helpers, which take ids from one counter and attach style sets for the used
 * and unused states. Pins and legend entries get their colours from the same pad type mapping, so
 * the two have to change together.
 */
#include "toolkit/schematic/KvPinPackageSchematicGenerator.h"

#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/schematic/KvSchematicStyles.h"

#include <QObject>

#include <cstdlib>
#include <set>
#include <stdexcept>

namespace orvia::config_toolkit::schematic {

namespace {

std::string translated(const char *text)
{
    return QObject::tr(text).toStdString();
}

// Legend geometry: three columns, a 690-wide frame centred on the legend's x, one 55-high row per started row.
constexpr int legendColumns = 3;
// Three columns of 230 make the frame's 690, twice legendHalfWidth; a change to the pitch or the
// column count needs the half width changed too.
constexpr double legendColumnPitch = 230;
constexpr double legendRowPitch = 55;
constexpr double legendHalfWidth = 345;
// Half of legendRowPitch, so that an entry's y is the middle of its row and not the top.
constexpr double legendFirstRow = 27.5;
constexpr double legendCircleOffset = 35;
constexpr double legendTextOffset = 70;
constexpr double legendCircleRadius = 15;
constexpr double legendFontSize = 30;
constexpr double titleFontSize = 48;

KvShapeStyle pinStyle(const std::string &brush, const KvShapePen &pen)
{
    return KvShapeStyle(brush, pen);
}

KvShapeStyleSet usedPinSet()
{
    const KvShapeStyle green = pinStyle(colorGreen(), penBlack());
    return KvShapeStyleSet(green, green, errorStyle(), green);
}

} // namespace

KvPinPackageSchematicGenerator::KvPinPackageSchematicGenerator() = default;
KvPinPackageSchematicGenerator::~KvPinPackageSchematicGenerator() = default;

// The inputs are stored first because the helpers called from layout() read them. The package is
// neither copied nor owned, so it must stay alive while the generator uses it. Drawing happens
// here and not in the constructor, where a virtual call would not reach the subclass. If layout()
// throws on the first call, drawing stays null and schematic() returns its empty drawing.
void KvPinPackageSchematicGenerator::initialise(const std::string &name, const KvPinPackage *package,
                                                std::function<std::string(int, int)> pinResourceName,
                                                std::function<std::string(int)> portResource)
{
    deviceName = name;
    pinPackage = package;
    portPinResourceName = std::move(pinResourceName);
    portResourceName = std::move(portResource);
    drawing = layout();
    // The layout's result is dereferenced here, so it must not be null. Naming waits for the
    // finished drawing, since the table holds just the sets attached by then.
    styleTable = nameStyleSets(*drawing);
}

const KvSchematicDrawing &KvPinPackageSchematicGenerator::schematic() const
{
    static const KvSchematicDrawing empty;
    return drawing ? *drawing : empty;
}

// The map's order is also the order in which nameStyleSets() numbered the sets, so the one at
// index 2 is named "2".
std::vector<KvNamedStyleSet> KvPinPackageSchematicGenerator::styleSets() const
{
    std::vector<KvNamedStyleSet> sets;
    sets.reserve(styleTable.size());
    for (const auto &entry : styleTable)
        sets.push_back(entry.second);
    return sets;
}

// Maps shape ids to style set names in two passes: all shapes as unused, then the shapes of
// components in use on top of that. A name in inUse that no component lists has no effect.
std::unordered_map<std::string, std::string>
KvPinPackageSchematicGenerator::componentStates(const std::unordered_set<std::string> &inUse) const
{
    std::unordered_map<std::string, std::string> states;
    const KvSchematicDrawing &picture = schematic();
    auto mark = [&](const std::string &id, const char *state) {
        const KvShape *shape = picture.shape(id);
        if (!shape)
            return;
        // When the table has no set for the state, the entry written by the first pass stays.
        const auto found = styleTable.find(shape->styleSet(state));
        if (found != styleTable.end())
            states[id] = found->second.name;
    };
    for (const std::string &id : picture.shapeOrder)
        mark(id, stateUnused);
    for (const KvSchematicComponent &component : picture.components) {
        for (const std::string &resource : component.resources) {
            // One resource in use is enough: a component with resources A and B is shown as used
            // when inUse holds just B.
            if (inUse.count(resource) == 0)
                continue;
            for (const std::string &id : component.shapeIds)
                mark(id, stateUsed);
        }
    }
    return states;
}

// Any value outside 0 to 4, negative ones included, is white. The groups must match those of
// pinKindLabel(), because legendEntries() keeps one label per colour.
std::string KvPinPackageSchematicGenerator::pinKindColor(int padType)
{
    if (padType == 0 || padType == 1)
        return colorLightGrey();
    if (padType == 2 || padType == 3)
        return colorOrange();
    if (padType == 4)
        return colorYellow();
    return colorWhite();
}

std::string KvPinPackageSchematicGenerator::pinKindLabel(int padType)
{
    if (padType == 0 || padType == 1)
        return translated("Power");
    if (padType == 2 || padType == 3)
        return translated("Dedicated");
    if (padType == 4)
        return translated("SenseIO");
    return translated("GPIO");
}

// A lower rank wins in pinColor(). Types outside 0 to 12 rank 2, level with 2 and 3 and ahead of 4
// to 12.
int KvPinPackageSchematicGenerator::padTypeRank(int padType)
{
    if (padType == 0 || padType == 1)
        return 1;
    if (padType == 2 || padType == 3)
        return 2;
    if (padType == 4)
        return 3;
    if (padType >= 5 && padType <= 12)
        return 4;
    return 2;
}

// Ids are decimal numbers counted from 0. With a limit of 3 the calls give "0", "1" and "2", and
// the fourth throws before the counter moves.
std::string KvPinPackageSchematicGenerator::nextShapeId()
{
    const qint64 limit = devicedb::KvDeviceDbLimits::current().maxDrawingShapes;
    if (shapeIdCounter >= limit)
        throw std::runtime_error(
            devicedb::KvDeviceDbLimits::refusal(QObject::tr("The drawing of the package '%1' has more than %2 shapes, "
                                                            "components and wires")
                                                    .arg(pinPackage ? pinPackage->name() : QString())
                                                    .arg(limit),
                                                devicedb::KvDeviceDbLimits::settingName("maxDrawingShapes"))
                .toStdString());
    return std::to_string(shapeIdCounter++);
}

int KvPinPackageSchematicGenerator::withinExtent(int value, const std::function<QString(qint64)> &refusal)
{
    // Coordinates are products of these numbers and the pin pitch; bounded, none of them can overflow.
    const qint64 limit = devicedb::KvDeviceDbLimits::current().maxPackageExtent;
    // Widened before the absolute value is taken, as that of the smallest int does not fit an int.
    // The limit itself is accepted on both sides of zero, and the refusal text is built only for a
    // value beyond it.
    if (std::llabs(qint64(value)) > limit)
        throw std::runtime_error(devicedb::KvDeviceDbLimits::refusal(
                                     refusal(limit), devicedb::KvDeviceDbLimits::settingName("maxPackageExtent"))
                                     .toStdString());
    return value;
}

std::string KvPinPackageSchematicGenerator::pinTooltip(const KvPackagePin &pin) const
{
    QString tooltip = pin.name + QLatin1Char('\n');
    for (const auto &function : pinPackage->padFunctions(pin))
        tooltip += function.connection.toStringWithIndex() + QLatin1Char('\n');
    return tooltip.toStdString();
}

// Calls the function given to initialise() once per port pin. A pin without any gives an empty
// list, and a component with no resources stays unused in componentStates().
std::vector<std::string> KvPinPackageSchematicGenerator::pinResourceNames(const KvPackagePin &pin) const
{
    std::vector<std::string> names;
    for (const auto &port : pinPackage->portPins(pin))
        names.push_back(portPinResourceName(port.first, port.second));
    return names;
}

// A pin may have several pad types and shows the colour of the one with the lowest rank; at equal
// rank the smaller type number stays. Types 4 and 7 rank 3 and 4, so type 4 is picked and the pin
// is yellow. A pin without types is black.
std::string KvPinPackageSchematicGenerator::pinColor(const KvPackagePin &pin) const
{
    const std::set<int> types = pinPackage->padTypes(pin);
    if (types.empty())
        return colorBlack();
    int picked = *types.begin();
    for (int type : types) {
        if (padTypeRank(type) < padTypeRank(picked))
            picked = type;
    }
    return pinKindColor(picked);
}

// The fill tells the pin's kind while it is unused, with a grey outline that turns black on
// selection; a used pin is green whatever its kind.
void KvPinPackageSchematicGenerator::applyPinStyles(const KvPackagePin &pin, KvShape &shape) const
{
    const std::string color = pinColor(pin);
    shape.setStyleSet(stateUsed, usedPinSet());
    shape.setStyleSet(stateUnused,
                      KvShapeStyleSet(pinStyle(color, penGrey()), pinStyle(color, penBlack()), errorStyle()));
}

void KvPinPackageSchematicGenerator::applyWhitePinStyles(const KvPackagePin &, KvShape &shape) const
{
    shape.setStyleSet(stateUsed, usedPinSet());
    shape.setStyleSet(stateUnused, KvShapeStyleSet(pinStyle(colorWhite(), penNone()),
                                                   pinStyle(colorWhite(), penBlack()), errorStyle()));
}

void KvPinPackageSchematicGenerator::applyLabelStyles(KvShape &shape)
{
    shape.setStyleSet(stateUsed, KvShapeStyleSet::uniform(blackFillStyle()));
    shape.setStyleSet(stateUnused, KvShapeStyleSet::uniform(greyFillStyle()));
}

void KvPinPackageSchematicGenerator::applyTitleStyles(KvShape &shape)
{
    shape.setStyleSet(stateUnused, KvShapeStyleSet::uniform(blackFillStyle()));
}

void KvPinPackageSchematicGenerator::applyOutlineStyles(KvShape &shape)
{
    shape.setStyleSet(stateUnused, KvShapeStyleSet::uniform(KvShapeStyle(colorWhite(), penBlack())));
}

void KvPinPackageSchematicGenerator::applyLineStyles(KvShape &shape)
{
    shape.setStyleSet(stateUnused, KvShapeStyleSet::uniform(KvShapeStyle(colorNone(), penBlack())));
}

std::unique_ptr<KvShape> KvPinPackageSchematicGenerator::addOutline(double x, double y, double width,
                                                                    double height)
{
    auto outline = std::make_unique<KvShapePolygon>(
        nextShapeId(), std::string(), 0, std::string(),
        std::vector<KvPoint> { { x, y }, { x + width, y }, { x + width, y + height }, { x, y + height } });
    applyOutlineStyles(*outline);
    return outline;
}

std::unique_ptr<KvShapePolyline> KvPinPackageSchematicGenerator::makeLine(KvPoint from, KvPoint to)
{
    auto line = std::make_unique<KvShapePolyline>(nextShapeId(), std::string(), 0, std::string(),
                                                  std::vector<KvPoint> { from, to });
    applyLineStyles(*line);
    return line;
}

// The four edge functions draw single sides of the box that addOutline() draws whole, each
// starting where the one before ends: top to the right, right side down, bottom to the left, left
// side up.
std::unique_ptr<KvShape> KvPinPackageSchematicGenerator::addTopEdge(double x, double y, double width)
{
    return makeLine({ x, y }, { x + width, y });
}

std::unique_ptr<KvShape> KvPinPackageSchematicGenerator::addRightEdge(double x, double y, double width,
                                                                      double height)
{
    return makeLine({ x + width, y }, { x + width, y + height });
}

std::unique_ptr<KvShape> KvPinPackageSchematicGenerator::addBottomEdge(double x, double y, double width,
                                                                       double height)
{
    return makeLine({ x + width, y + height }, { x, y + height });
}

std::unique_ptr<KvShape> KvPinPackageSchematicGenerator::addLeftEdge(double x, double y, double width,
                                                                     double height)
{
    return makeLine({ x, y + height }, { x, y });
}

std::unique_ptr<KvShape> KvPinPackageSchematicGenerator::addTitle(const std::string &title, double x, double y,
                                                                  int horizontal, int vertical, int orientation)
{
    const std::string text = title + " (" + pinPackage->name().toStdString() + ")";
    auto shape = std::make_unique<KvShapeText>(nextShapeId(), std::string(), 0, std::string(), KvPoint { x, y },
                                               text, horizontal, vertical, orientation, titleFontSize, -1);
    applyTitleStyles(*shape);
    return shape;
}

std::unique_ptr<KvShape> KvPinPackageSchematicGenerator::addLabel(const std::string &text, double fontSize,
                                                                  double x, double y, int horizontal, int vertical,
                                                                  int orientation, double boxLength)
{
    auto shape = std::make_unique<KvShapeText>(nextShapeId(), std::string(), 0, std::string(), KvPoint { x, y },
                                               text, horizontal, vertical, orientation, fontSize, boxLength);
    applyLabelStyles(*shape);
    return shape;
}

// The style set is the key, so entries come out in the order of the sets, not of the add() calls,
// and a second label for an equal set replaces the first. Pad types 0, 1 and 4 plus a pin without
// types give Assigned, Power, SenseIO, No Connect and Error.
std::map<KvShapeStyleSet, std::string> KvPinPackageSchematicGenerator::legendEntries() const
{
    std::map<KvShapeStyleSet, std::string> entries;
    auto add = [&](const KvShapeStyle &style, const std::string &label) {
        entries[KvShapeStyleSet::uniform(style)] = label;
    };
    add(KvShapeStyle(colorGreen(), penGrey()), "Assigned");

    std::set<int> padTypes;
    std::string noConnectColor;
    bool hasNoConnect = false;
    for (const KvPackagePin &pin : pinPackage->pins()) {
        const std::set<int> types = pinPackage->padTypes(pin);
        if (!types.empty()) {
            padTypes.insert(types.begin(), types.end());
        } else if (!hasNoConnect) {
            hasNoConnect = true;
            noConnectColor = pinColor(pin);
        }
    }
    std::set<std::string> usedColors;
    for (int type : padTypes) {
        const std::string color = pinKindColor(type);
        // Types that share a colour share a label, so the first stands for its group: 0 and 1 make
        // one Power entry.
        if (usedColors.insert(color).second)
            add(KvShapeStyle(color, penGrey()), pinKindLabel(type));
    }
    if (hasNoConnect)
        add(KvShapeStyle(noConnectColor, penGrey()), translated("No Connect"));
    add(errorStyle(), translated("Error"));
    return entries;
}

void KvPinPackageSchematicGenerator::addLegend(double centreX, double topY, KvShapeList &shapes)
{
    int count = 0;
    for (const auto &entry : legendEntries()) {
        // Entries fill each row from the left. With centreX 400 the fifth entry has count 4, so
        // column 1 and row 1: x is 230 + 55 = 285 and y is topY + 27.5 + 55. The row number relies
        // on integer division.
        const double x = (count % legendColumns) * legendColumnPitch + (centreX - legendHalfWidth);
        const double y = topY + legendFirstRow + (count / legendColumns) * legendRowPitch;
        addLegendEntry(x, y, entry.first, entry.second, shapes);
        ++count;
    }
    // Reckoned from the last entry's index: three entries give 2 / 3 = 0 and a height of 55, where
    // 3 / 3 would add an empty row. Five entries give 110.
    const double bottom = topY + legendRowPitch + ((count - 1) / legendColumns) * legendRowPitch;
    auto frame = std::make_unique<KvShapePolygon>(nextShapeId(), std::string(), 0, std::string(),
                                                  std::vector<KvPoint> { { centreX - legendHalfWidth, topY },
                                                                         { centreX + legendHalfWidth, topY },
                                                                         { centreX + legendHalfWidth, bottom },
                                                                         { centreX - legendHalfWidth, bottom } });
    // The frame goes in after the entries it surrounds, so it has no fill that could cover them.
    applyLineStyles(*frame);
    shapes.push_back(std::move(frame));
}

void KvPinPackageSchematicGenerator::addLegendEntry(double x, double y, const KvShapeStyleSet &set,
                                                    const std::string &label, KvShapeList &shapes)
{
    auto circle = std::make_unique<KvShapeEllipse>(nextShapeId(), std::string(), 0, std::string(),
                                                   KvPoint { x + legendCircleOffset, y }, legendCircleRadius);
    circle->setStyleSet(stateUnused, set);
    shapes.push_back(std::move(circle));
    auto text = std::make_unique<KvShapeText>(nextShapeId(), std::string(), 0, std::string(),
                                              KvPoint { x + legendTextOffset, y }, label, KvShapeText::LEFT,
                                              KvShapeText::MIDDLE, KvShapeText::LEFT_RIGHT, legendFontSize, -1);
    applyTitleStyles(*text);
    shapes.push_back(std::move(text));
}

} // namespace orvia::config_toolkit::schematic
