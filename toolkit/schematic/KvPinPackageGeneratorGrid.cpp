/*
 * Draws a package whose pins sit in lettered rows and numbered columns. layout checks the counts,
 * adds frame, headings and legend, then turns each pin with a usable position into a circle, a
 * label and a component that ties their ids to the pin's resources. Headings and balls are placed
 * by the same pitch formulas, written out in both addGridFrame and layout, so a change to one
 * needs the same change in the other.
 */
#include "toolkit/schematic/KvPinPackageGeneratorGrid.h"

#include <QObject>
#include <QString>

#include <algorithm>
#include <array>

namespace orvia::config_toolkit::schematic {

namespace {

// One ball of diameter 80 (twice ballRadius) plus the gap to the next.
constexpr int pitch = pinSpacing + 80;
constexpr int bodyTop = 60;
constexpr double ballRadius = 40;
constexpr double ballLabelBox = 80;
constexpr double headerFontSize = 48;

// Row designators of ball-grid packages: I, O, Q, S, X and Z are left out.
const std::array<const char *, 40> &gridRowCodes()
{
    static const std::array<const char *, 40> codes
        = { "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "J",  "K",  "L",  "M",  "N",  "P",
            "R",  "T",  "U",  "V",  "W",  "Y",  "AA", "AB", "AC", "AD", "AE", "AF", "AG", "AH",
            "AJ", "AK", "AL", "AM", "AN", "AP", "AR", "AT", "AU", "AV", "AW", "AY" };
    return codes;
}

// Rows after the table's last are labelled by their number, so that every header row says something.
std::string rowCode(int row)
{
    // The row counts from 0: row 0 gives "A", row 39 gives "AY", and row 40, the first past the
    // table, gives "41".
    return row < int(gridRowCodes().size()) ? gridRowCodes()[row] : std::to_string(row + 1);
}

// Inverse of the table lookup in rowCode. The match is exact, including case, and a code that is
// not in the table gives -1.
int rowIndex(const QString &code)
{
    const auto &codes = gridRowCodes();
    const std::string wanted = code.toStdString();
    const auto found = std::find(codes.begin(), codes.end(), wanted);
    return found == codes.end() ? -1 : int(found - codes.begin());
}

// A name as it will be drawn, line breaks included, with the length measure that ballLabelFontSize
// turns into a font size.
struct BallLabel
{
    std::string text;
    int size = 0;
};

// Long names are broken after each underscore; the size counts the longest part plus one per line.
BallLabel ballLabel(const std::string &utf8)
{
    // Lengths are counted in UTF-8 bytes. A name of up to 10 bytes stays on one line even if it
    // has underscores.
    if (utf8.size() <= 10)
        return { utf8, int(utf8.size()) };
    BallLabel label;
    int longest = 0;
    int parts = 0;
    size_t start = 0;
    while (true) {
        const size_t end = utf8.find('_', start);
        const std::string part = utf8.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!label.text.empty())
            label.text += "_\n";
        label.text += part;
        longest = std::max(longest, int(part.size()));
        ++parts;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // "GPIO_12_ADC1" has 12 bytes and becomes "GPIO_", "12_" and "ADC1" on three lines; the
    // longest part is 4, so the size is 4 + 3 = 7.
    label.size = longest + parts;
    return label;
}

} // namespace

KvPinPackageGeneratorGrid::~KvPinPackageGeneratorGrid() = default;

// Up to size 5 the font stays at 22; beyond that it shrinks in inverse proportion, so 6 gives 20
// and 12 gives 10. The lower bound keeps the size above zero for very long names.
double KvPinPackageGeneratorGrid::ballLabelFontSize(int n)
{
    if (n <= 5)
        return 22;
    return std::max(120.0 / n, 0.1);
}

std::unique_ptr<KvSchematicDrawing> KvPinPackageGeneratorGrid::layout()
{
    const auto size = pinPackage->size();
    const QString package = pinPackage->name();
    // Both counts go through withinExtent before they are multiplied by pitch and before
    // addGridFrame, which reads the package size again and loops over it.
    const int columns = withinExtent(size.first, [&](qint64 limit) {
        return QObject::tr("The package '%1' has %2 columns; a drawing takes at most %3")
            .arg(package, QString::number(size.first), QString::number(limit));
    });
    const int rows = withinExtent(size.second, [&](qint64 limit) {
        return QObject::tr("The package '%1' has %2 rows; a drawing takes at most %3")
            .arg(package, QString::number(size.second), QString::number(limit));
    });
    // One gap more than there are balls, so the outer balls keep pinSpacing from both side edges.
    const int width = pitch * columns + pinSpacing;
    const int height = pitch * rows + pinSpacing;

    KvShapeList shapes;
    addGridFrame(shapes, width, height);
    addLegend(width / 2, height + 150, shapes);

    std::vector<KvSchematicComponent> components;
    for (const KvPackagePin &pin : pinPackage->pins()) {
        const QString &position = pin.position;
        if (position.size() < 2)
            continue;
        // A digit in second place means a one-letter row: "B12" splits into "B" and 12, "AA3" into
        // "AA" and 3. Looking at that second character is why shorter positions are skipped above.
        const QString code = position.at(1).isDigit() ? position.left(1) : position.left(2);
        const int row = rowIndex(code);
        bool ok = false;
        int column = position.mid(code.size()).toInt(&ok, 10);
        if (!ok)
            column = 0;
        // This column comes from the position text, not from the package size checked above, so it
        // needs its own check before it is multiplied.
        withinExtent(column, [&](qint64 limit) {
            return QObject::tr("The pin position '%1' of the package '%2' names column %3; a drawing takes at most "
                               "%4")
                .arg(position, package, QString::number(column), QString::number(limit));
        });
        // Columns are subtracted from the width because column 1 is the rightmost. The 40 is the
        // ball's radius, which leaves pinSpacing between that ball and the body's right edge.
        const double x = width - pitch * column + 40;
        const double y = pitch * row + 120;

        auto ball = addBall(pin, x, y, ballRadius);
        auto text = addBallLabel(pin.name.toStdString(), x, y, KvShapeText::CENTER, KvShapeText::MIDDLE,
                                 KvShapeText::LEFT_RIGHT, ballLabelBox);
        KvSchematicComponent component;
        component.id = nextShapeId();
        // The ids are read here because ball and text are moved into shapes below and are null
        // afterwards.
        component.shapeIds = { ball->id, text->id };
        component.resources = pinResourceNames(pin);
        components.push_back(std::move(component));
        shapes.push_back(std::move(ball));
        shapes.push_back(std::move(text));
    }
    return std::make_unique<KvSchematicDrawing>(std::move(components), std::vector<KvSchematicWire>(),
                                                std::move(shapes));
}

void KvPinPackageGeneratorGrid::addGridFrame(KvShapeList &shapes, int width, int height)
{
    const int columns = pinPackage->size().first;
    const int rows = pinPackage->size().second;
    // The body ends at bodyTop + height, which is height + 60, so the title starts 20 below it.
    shapes.push_back(addOutline(0, bodyTop, width, height));
    shapes.push_back(addTitle(deviceName, width / 2, height + 80, KvShapeText::CENTER, KvShapeText::TOP,
                              KvShapeText::LEFT_RIGHT));
    // The vertical position is the one layout gives the ball centres of that row, which keeps code
    // and balls in line.
    for (int row = 0; row < rows; ++row)
        shapes.push_back(addGridHeaderText(rowCode(row), width + 20, pitch * row + 120, KvShapeText::LEFT,
                                           KvShapeText::MIDDLE, KvShapeText::LEFT_RIGHT));
    // Columns count from 1, as in the pin positions, while rows count from 0. The text stands at
    // 40, above the body's top at 60.
    for (int column = 1; column <= columns; ++column)
        shapes.push_back(addGridHeaderText(std::to_string(column), width - pitch * column + 40, 40,
                                           KvShapeText::CENTER, KvShapeText::BOTTOM, KvShapeText::LEFT_RIGHT));
}

std::unique_ptr<KvShape> KvPinPackageGeneratorGrid::addGridHeaderText(const std::string &text, double x, double y,
                                                                      int horizontal, int vertical,
                                                                      int orientation)
{
    auto shape = std::make_unique<KvShapeText>(nextShapeId(), std::string(), 0, std::string(), KvPoint { x, y },
                                               text, horizontal, vertical, orientation, headerFontSize, -1);
    applyTitleStyles(*shape);
    return shape;
}

std::unique_ptr<KvShape> KvPinPackageGeneratorGrid::addBall(const KvPackagePin &pin, double x, double y,
                                                            double radius)
{
    auto ball = std::make_unique<KvShapeEllipse>(nextShapeId(), pinTooltip(pin), 0, std::string(),
                                                 KvPoint { x, y }, radius);
    applyPinStyles(pin, *ball);
    return ball;
}

std::unique_ptr<KvShape> KvPinPackageGeneratorGrid::addBallLabel(const std::string &name, double x, double y,
                                                                 int horizontal, int vertical, int orientation,
                                                                 double boxLength)
{
    // The name is broken into lines first, since the font size depends on the longest line and the
    // number of lines, not on the whole name.
    const BallLabel label = ballLabel(name);
    return addLabel(label.text, ballLabelFontSize(label.size), x, y, horizontal, vertical, orientation,
                    boxLength);
}

} // namespace orvia::config_toolkit::schematic
