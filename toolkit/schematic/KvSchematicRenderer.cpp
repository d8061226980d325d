#include "toolkit/schematic/KvSchematicRenderer.h"

#include "base/KvSettingsStore.h"
#include "toolkit/schematic/KvPngEncoder.h"
#include "toolkit/schematic/KvSchematicStyles.h"
#include "toolkit/schematic/KvShapeKinds.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace orvia::config_toolkit::schematic {

// Where and how a text is painted: its lines, font, measured size and the box it takes on the screen.
struct KvRenderedText
{
    const KvShapeText *text = nullptr;
    QString lines;
    QFont font;
    QSizeF size;
    QRectF box;
    QColor color;
};

namespace {

// Large enough for any label when its size is measured.
constexpr double textBoxSize = 100000;

constexpr qint64 defaultMaxPixels = 25000000;

// Start of a box of the given extent along one screen axis, aligned to the anchor by its code.
double alignedStart(int code, double anchor, double extent)
{
    if (code == 1)
        return anchor - extent / 2;
    if (code == 2)
        return anchor - extent;
    return anchor;
}

// An estimate of the room a text takes (0.6 of the font size per character of its longest line, never more than
// its box length when that is known), so that the extent keeps headers and titles inside the picture and ends
// where the letters end, not where a long empty box would.
QRectF textBox(const KvShapeText &text)
{
    const QStringList lines = QString::fromStdString(text.text).split(QLatin1Char('\n'));
    int longest = 0;
    for (const QString &line : lines)
        longest = std::max(longest, int(line.size()));
    const double estimate = 0.6 * text.fontSize * longest;
    const double length = text.boxLength > 0 ? std::min(text.boxLength, estimate) : estimate;
    const double thickness = 1.2 * text.fontSize * lines.size();
    const bool turned = text.orientation == KvShapeText::BOTTOM_UP || text.orientation == KvShapeText::TOP_DOWN;
    const double width = turned ? thickness : length;
    const double height = turned ? length : thickness;
    return QRectF(alignedStart(text.horizontalAlignment, text.x, width),
                  alignedStart(text.verticalAlignment, text.y, height), width, height);
}

QRectF shapeBox(const KvShape &shape)
{
    switch (shape.type()) {
    case SHAPE_ELLIPSE: {
        const auto &e = static_cast<const KvShapeEllipse &>(shape);
        return QRectF(e.x, e.y, e.width, e.height);
    }
    case SHAPE_ARC: {
        const auto &a = static_cast<const KvShapeArc &>(shape);
        return QRectF(a.x, a.y, a.width, a.height);
    }
    case SHAPE_POLYGON:
    case SHAPE_POLYLINE: {
        QPolygonF polygon;
        for (const KvPoint &p : static_cast<const KvShapePolyline &>(shape).points)
            polygon << QPointF(p.x, p.y);
        return polygon.boundingRect();
    }
    case SHAPE_TEXT:
        return textBox(static_cast<const KvShapeText &>(shape));
    case SHAPE_IMAGE: {
        const auto &i = static_cast<const KvShapeImage &>(shape);
        return QRectF(i.x, i.y, i.width, i.height);
    }
    default:
        return QRectF();
    }
}

QPen penOf(const KvShapeStyle &style)
{
    const QColor color = schematicColor(style.pen.color);
    if (!color.isValid())
        return QPen(Qt::NoPen);
    QPen pen(color);
    pen.setWidthF(style.pen.width);
    pen.setCosmetic(style.pen.width <= 0);
    return pen;
}

QBrush brushOf(const KvShapeStyle &style)
{
    const QColor color = schematicColor(style.brushColor);
    return color.isValid() ? QBrush(color) : QBrush(Qt::NoBrush);
}

Qt::Alignment lineAlignment(const KvShapeText &text)
{
    if (text.horizontalAlignment == KvShapeText::CENTER)
        return Qt::AlignHCenter;
    return text.horizontalAlignment == KvShapeText::RIGHT ? Qt::AlignRight : Qt::AlignLeft;
}

bool isTurned(const KvShapeText &text)
{
    return text.orientation == KvShapeText::BOTTOM_UP || text.orientation == KvShapeText::TOP_DOWN;
}

void measure(KvRenderedText &layout, int pixelSize)
{
    layout.font.setPixelSize(std::max(1, pixelSize));
    layout.size
        = QFontMetricsF(layout.font).boundingRect(QRectF(0, 0, textBoxSize, textBoxSize), 0, layout.lines).size();
    const bool turned = isTurned(*layout.text);
    const double width = turned ? layout.size.height() : layout.size.width();
    const double height = turned ? layout.size.width() : layout.size.height();
    layout.box = QRectF(alignedStart(layout.text->horizontalAlignment, layout.text->x, width),
                        alignedStart(layout.text->verticalAlignment, layout.text->y, height), width, height);
}

// Where to break a name in two lines: after the underscore that leaves the two lines closest in length.
int balancedBreak(const QString &name)
{
    int best = -1;
    for (int at = name.indexOf(QLatin1Char('_')); at >= 0; at = name.indexOf(QLatin1Char('_'), at + 1)) {
        if (best < 0 || std::abs(name.size() - 2 * (at + 1)) < std::abs(name.size() - 2 * best))
            best = at + 1;
    }
    return best;
}

// A label longer than its known box is drawn smaller so that it stays inside it, but not below the legible size:
// there a name is broken after its underscores instead.
KvRenderedText layoutText(const KvShapeText &text, const QFont &base, int legible)
{
    KvRenderedText layout;
    layout.text = &text;
    layout.lines = QString::fromStdString(text.text);
    layout.font = base;
    const int pixelSize = std::max(1, int(std::lround(text.fontSize)));
    measure(layout, pixelSize);
    if (text.boxLength <= 0 || layout.size.width() <= text.boxLength)
        return layout;
    const int shrunk = int(pixelSize * text.boxLength / layout.size.width());
    const int smallest = std::min(pixelSize, legible);
    if (shrunk >= smallest || !layout.lines.contains(QLatin1Char('_')) || layout.lines.contains(QLatin1Char('\n'))) {
        measure(layout, std::max(shrunk, smallest));
        return layout;
    }
    layout.lines.insert(balancedBreak(layout.lines), QLatin1Char('\n'));
    measure(layout, smallest);
    return layout;
}

// Relative luminance of a colour, as contrast between two colours is judged.
double luminance(const QColor &color)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The letters' colour, or black or white, whichever reads better, where it is too faint on its background.
QColor legibleColor(const QColor &color, const QColor &background)
{
    constexpr double minimumContrast = 3;
    if (contrast(color, background) >= minimumContrast)
        return color;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrast(black, background) >= contrast(white, background) ? black : white;
}

// Paints the text around the painter's origin, where the centre of its box is to be.
void paintText(QPainter &painter, const KvRenderedText &layout)
{
    const KvShapeText &text = *layout.text;
    painter.save();
    if (text.orientation == KvShapeText::BOTTOM_UP)
        painter.rotate(-90);
    else if (text.orientation == KvShapeText::TOP_DOWN)
        painter.rotate(90);
    painter.setFont(layout.font);
    painter.setPen(layout.color);
    const QSizeF &size = layout.size;
    painter.drawText(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()),
                     int(lineAlignment(text) | Qt::AlignVCenter), layout.lines);
    painter.restore();
}

QPolygonF polygonOf(const std::vector<KvPoint> &points)
{
    QPolygonF polygon;
    for (const KvPoint &p : points)
        polygon << QPointF(p.x, p.y);
    return polygon;
}

} // namespace

QColor schematicColor(const std::string &text)
{
    if (text.size() != 8 || text.compare(0, 2, "0x") != 0)
        return QColor();
    bool ok = false;
    const uint rgb = QString::fromStdString(text.substr(2)).toUInt(&ok, 16);
    return ok ? QColor::fromRgb(QRgb(rgb)) : QColor();
}

const char *const KvSchematicRenderer::maxPixelsSetting = "KvSchematicRenderer/maxPixels";

KvSchematicRenderer::KvSchematicRenderer(const KvSchematicData &data)
    : data(data)
    , box(extent(data.drawing))
    , pixelCap(maxPixels())
{
}

qint64 KvSchematicRenderer::maxPixels()
{
    return positiveSetting(*openSettingsStore(), QLatin1String(maxPixelsSetting), defaultMaxPixels);
}

QRectF KvSchematicRenderer::extent(const KvSchematicDrawing &drawing)
{
    bool first = true;
    QRectF all;
    for (const std::string &id : drawing.shapeOrder) {
        const KvShape *shape = drawing.shape(id);
        if (!shape)
            continue;
        const QRectF r = shapeBox(*shape).normalized();
        if (!std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) || !std::isfinite(r.height()))
            continue;
        if (first) {
            all = QRectF(r.topLeft(), r.size());
            first = false;
        } else {
            all.setLeft(std::min(all.left(), r.left()));
            all.setTop(std::min(all.top(), r.top()));
            all.setRight(std::max(all.right(), r.right()));
            all.setBottom(std::max(all.bottom(), r.bottom()));
        }
    }
    return all;
}

namespace {

// A position in the picture on a grid of 1/256 of a pixel. Painters placed on it for the picture and moved by whole
// rows for a band compute the same pixels: each position a shape or letter lands on is then its position in the
// drawing, scaled, plus a number with few binary digits, a sum that moving by whole rows leaves exact, where the
// rounding of an arbitrary sum would change with the rows' number.
double onPixelGrid(double position)
{
    constexpr double steps = 256;
    return std::round(position * steps) / steps;
}

} // namespace

QPointF KvSchematicRenderer::origin() const
{
    return QPointF(onPixelGrid((margin - box.left()) * scale), onPixelGrid((margin - box.top()) * scale));
}

QPointF KvSchematicRenderer::imagePoint(double x, double y) const
{
    return QPointF(x * scale, y * scale) + origin();
}

namespace {

// A shape painted with a brush, and the brush's colour: what the letters over it are read against.
struct Fill
{
    const KvShape *shape;
    QColor color;
};

bool covers(const KvShape &shape, const QPointF &point)
{
    if (shape.type() == SHAPE_ELLIPSE) {
        const auto &e = static_cast<const KvShapeEllipse &>(shape);
        if (e.width <= 0 || e.height <= 0)
            return false;
        const double dx = (point.x() - (e.x + e.width / 2)) / (e.width / 2);
        const double dy = (point.y() - (e.y + e.height / 2)) / (e.height / 2);
        return dx * dx + dy * dy <= 1;
    }
    if (shape.type() == SHAPE_POLYGON)
        return polygonOf(static_cast<const KvShapePolyline &>(shape).points).containsPoint(point, Qt::OddEvenFill);
    return false;
}

// The colour under a point: the brush of the last filled shape painted there, else the white background.
QColor backgroundAt(const std::vector<Fill> &fills, const QPointF &point)
{
    for (auto fill = fills.rbegin(); fill != fills.rend(); ++fill) {
        if (covers(*fill->shape, point))
            return fill->color;
    }
    return QColor(Qt::white);
}

// The texts' boxes filed by the cells of a square grid, so that the texts a box may run over are looked for among
// those in the cells it covers instead of among all texts. A box over many cells (or not finite) is kept aside and
// looked at every time; a query over many cells looks at every text.
class TextBoxIndex
{
public:
    explicit TextBoxIndex(const std::vector<KvRenderedText> &layouts)
        : m_layouts(layouts)
        , m_cell(cellSize(layouts))
    {
        for (std::size_t i = 0; i < layouts.size(); ++i)
            insert(i);
    }

    void insert(std::size_t i)
    {
        forEachCell(m_layouts[i].box, [i](std::vector<std::size_t> &cell) { cell.push_back(i); });
    }
    // Takes the text out as filed under the box it had.
    void remove(std::size_t i, const QRectF &box)
    {
        forEachCell(box, [i](std::vector<std::size_t> &cell) { cell.erase(std::find(cell.begin(), cell.end(), i)); });
    }

    // Whether the test holds for a text whose box may meet the rectangle (every text meeting it among them).
    template<typename Test> bool anyNear(const QRectF &rect, Test &&test) const
    {
        for (const std::size_t i : m_aside) {
            if (test(i))
                return true;
        }
        CellRange range;
        if (!cellRange(rect, range)) {
            for (std::size_t i = 0; i < m_layouts.size(); ++i) {
                if (test(i))
                    return true;
            }
            return false;
        }
        for (qint64 x = range.left; x <= range.right; ++x) {
            for (qint64 y = range.top; y <= range.bottom; ++y) {
                const auto cell = m_cells.find(key(x, y));
                if (cell == m_cells.end())
                    continue;
                for (const std::size_t i : cell->second) {
                    if (test(i))
                        return true;
                }
            }
        }
        return false;
    }

private:
    struct CellRange
    {
        qint64 left, top, right, bottom;
    };
    static constexpr double maxCellsAcross = 8;
    static constexpr double maxCellIndex = 1e12;

    // About the size of a typical box, so that a box covers few cells and a cell holds few boxes.
    static double cellSize(const std::vector<KvRenderedText> &layouts)
    {
        std::vector<double> sizes;
        for (const KvRenderedText &layout : layouts) {
            const double size = std::max(std::abs(layout.box.width()), std::abs(layout.box.height()));
            if (std::isfinite(size))
                sizes.push_back(size);
        }
        if (sizes.empty())
            return 1;
        std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
        return std::max(1.0, sizes[sizes.size() / 2]);
    }
    static quint64 key(qint64 x, qint64 y) { return (quint64(x) << 32) ^ quint64(y); }

    // The cells the rectangle's closed area touches; false when they are too many or it is not finite.
    bool cellRange(const QRectF &rect, CellRange &range) const
    {
        const QRectF r = rect.normalized();
        const double left = std::floor(r.left() / m_cell);
        const double top = std::floor(r.top() / m_cell);
        const double right = std::floor(r.right() / m_cell);
        const double bottom = std::floor(r.bottom() / m_cell);
        for (const double index : { left, top, right, bottom }) {
            if (!std::isfinite(index) || std::abs(index) > maxCellIndex)
                return false;
        }
        if (right - left >= maxCellsAcross || bottom - top >= maxCellsAcross)
            return false;
        range = { qint64(left), qint64(top), qint64(right), qint64(bottom) };
        return true;
    }
    template<typename Change> void forEachCell(const QRectF &box, Change &&change)
    {
        CellRange range;
        if (!cellRange(box, range)) {
            change(m_aside);
            return;
        }
        for (qint64 x = range.left; x <= range.right; ++x) {
            for (qint64 y = range.top; y <= range.bottom; ++y)
                change(m_cells[key(x, y)]);
        }
    }

    const std::vector<KvRenderedText> &m_layouts;
    const double m_cell;
    std::unordered_map<quint64, std::vector<std::size_t>> m_cells;
    std::vector<std::size_t> m_aside;
};

// Whether the text, with a little room around it, runs over another text no larger than itself: of two texts in
// each other's way, the larger gives way.
bool overlapsAnother(std::size_t index, const std::vector<KvRenderedText> &layouts, const TextBoxIndex &boxes)
{
    const KvRenderedText &layout = layouts[index];
    const double room = 0.3 * layout.font.pixelSize();
    const QRectF padded = layout.box.adjusted(-room, -room, room, room);
    return boxes.anyNear(padded, [&](std::size_t i) {
        const KvRenderedText &other = layouts[i];
        return i != index && other.font.pixelSize() <= layout.font.pixelSize() && padded.intersects(other.box);
    });
}

// Rows of the picture that a piece of a thin line spans at most. Qt's raster engine steps a line of at most a pixel
// along its rows from where it starts, and where the image's edge cuts the line it starts stepping there instead,
// so that a band would place the rest of the line a shade or a pixel off: lines are painted in pieces, and a band
// paints the rows around it that hold every piece reaching into it.
constexpr double pieceRows = 64;

// Whether the raster engine steps lines of the pen itself, as it does for a pen of at most a pixel (a little more,
// so that rounding in its scale never leaves such a pen out).
bool isThin(const QPen &pen, double scale)
{
    return pen.style() != Qt::NoPen && (pen.isCosmetic() || pen.widthF() * scale <= 1.01);
}

// Where a point of the drawing lands in the picture.
struct PicturePlacement
{
    double scale;
    QPointF origin;

    QPointF toPicture(const QPointF &point) const { return point * scale + origin; }
    QPointF toDrawing(const QPointF &point) const { return (point - origin) / scale; }
};

// The line with points added on each slanted segment that spans more than pieceRows rows of the picture, so that no
// piece spans more. Each added point lies on a row of the picture (on a column, for a segment nearer to level), a
// little past it, where the raster engine's stepping of the pieces meets without a lighter dot.
QPolygonF inPieces(const QPolygonF &line, const PicturePlacement &placement)
{
    if (line.isEmpty())
        return line;
    QPolygonF pieces;
    pieces << line.first();
    for (int i = 1; i < line.size(); ++i) {
        const QPointF from = placement.toPicture(line[i - 1]);
        const QPointF to = placement.toPicture(line[i]);
        const double dx = to.x() - from.x();
        const double dy = to.y() - from.y();
        if (std::isfinite(dx) && std::isfinite(dy) && dx != 0 && std::abs(dy) > pieceRows) {
            const bool steep = std::abs(dy) >= std::abs(dx);
            const double start = steep ? from.y() : from.x();
            const double span = steep ? dy : dx;
            const int count = int(std::ceil(std::abs(dy) / pieceRows));
            for (int k = 1; k < count; ++k) {
                const double at = std::floor(start + span * k / count) + 1.0 / 1024;
                const double t = (at - start) / span;
                const QPointF point = steep ? QPointF(from.x() + dx * t, at) : QPointF(at, from.y() + dy * t);
                pieces << placement.toDrawing(point);
            }
        }
        pieces << line[i];
    }
    return pieces;
}

// Appends the cubic curve from the path's current point, halved until each half spans at most pieceRows rows of
// the picture.
void addCubicInPieces(QPainterPath &path, const QPointF &c1, const QPointF &c2, const QPointF &end, double scale,
                      int depth = 0)
{
    const QPointF start = path.currentPosition();
    const double top = std::min({ start.y(), c1.y(), c2.y(), end.y() });
    const double bottom = std::max({ start.y(), c1.y(), c2.y(), end.y() });
    constexpr int maxDepth = 24;
    if (!((bottom - top) * scale > pieceRows) || depth >= maxDepth) {
        path.cubicTo(c1, c2, end);
        return;
    }
    const QPointF a = (start + c1) / 2;
    const QPointF b = (c1 + c2) / 2;
    const QPointF c = (c2 + end) / 2;
    const QPointF ab = (a + b) / 2;
    const QPointF bc = (b + c) / 2;
    const QPointF middle = (ab + bc) / 2;
    addCubicInPieces(path, a, ab, middle, scale, depth + 1);
    addCubicInPieces(path, bc, c, end, scale, depth + 1);
}

// The path with each cubic curve in pieces that span at most pieceRows rows of the picture.
QPainterPath inPieces(const QPainterPath &curve, double scale)
{
    QPainterPath pieces;
    for (int i = 0; i < curve.elementCount(); ++i) {
        const QPainterPath::Element e = curve.elementAt(i);
        if (e.isMoveTo()) {
            pieces.moveTo(e);
        } else if (e.isLineTo()) {
            pieces.lineTo(e);
        } else if (e.isCurveTo() && i + 2 < curve.elementCount()) {
            addCubicInPieces(pieces, e, curve.elementAt(i + 1), curve.elementAt(i + 2), scale);
            i += 2;
        }
    }
    return pieces;
}

void paintShape(QPainter &painter, const KvShape &shape, const KvShapeStyle &style, const PicturePlacement &placement)
{
    const QPen pen = penOf(style);
    const bool thin = isThin(pen, placement.scale);
    painter.setPen(pen);
    painter.setBrush(brushOf(style));
    switch (shape.type()) {
    case SHAPE_ELLIPSE: {
        if (!thin) {
            painter.drawEllipse(shapeBox(shape));
            break;
        }
        const QRectF box = shapeBox(shape).normalized();
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(box);
        QPainterPath outline;
        outline.addEllipse(box);
        painter.strokePath(inPieces(outline, placement.scale), pen);
        break;
    }
    case SHAPE_ARC: {
        const auto &arc = static_cast<const KvShapeArc &>(shape);
        const int start = int(std::lround(arc.startAngle * 16));
        const int span = int(std::lround(arc.spanAngle * 16));
        if (!thin) {
            painter.drawArc(shapeBox(shape), start, span);
            break;
        }
        // As QPainter::drawArc() makes the curve, in pieces.
        const QRectF box = shapeBox(shape).normalized();
        QPainterPath outline;
        outline.arcMoveTo(box, start / 16.0);
        outline.arcTo(box, start / 16.0, span / 16.0);
        painter.strokePath(inPieces(outline, placement.scale), pen);
        break;
    }
    case SHAPE_POLYGON: {
        const QPolygonF polygon = polygonOf(static_cast<const KvShapePolyline &>(shape).points);
        if (!thin || polygon.isEmpty()) {
            painter.drawPolygon(polygon);
            break;
        }
        // The fill as it is, then the outline, closed, in pieces: the order QPainter::drawPolygon() paints them in.
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(polygon);
        painter.setPen(pen);
        QPolygonF outline = polygon;
        outline << polygon.first();
        painter.drawPolyline(inPieces(outline, placement));
        break;
    }
    case SHAPE_POLYLINE: {
        const QPolygonF line = polygonOf(static_cast<const KvShapePolyline &>(shape).points);
        painter.drawPolyline(thin ? inPieces(line, placement) : line);
        break;
    }
    case SHAPE_IMAGE:
        painter.drawRect(shapeBox(shape));
        break;
    default:
        break;
    }
}

std::vector<KvRenderedText> layoutTexts(const std::vector<std::pair<const KvShapeText *, QColor>> &texts,
                                        const std::vector<Fill> &fills, const QFont &base, double scale)
{
    // Letters below about fourteen pixels in the picture are hard to read.
    const int legible = std::max(1, int(std::lround(14 / scale)));
    std::vector<KvRenderedText> layouts;
    layouts.reserve(texts.size());
    for (const auto &entry : texts) {
        layouts.push_back(layoutText(*entry.first, base, legible));
        layouts.back().color = legibleColor(entry.second, backgroundAt(fills, layouts.back().box.center()));
    }
    // A text without a box of its own (a title) is made smaller until it no longer runs over other texts.
    TextBoxIndex boxes(layouts);
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        KvRenderedText &layout = layouts[i];
        if (layout.text->boxLength > 0)
            continue;
        while (layout.font.pixelSize() > legible && overlapsAnother(i, layouts, boxes)) {
            const QRectF filed = layout.box;
            measure(layout, std::max(legible, int(layout.font.pixelSize() * 0.9)));
            boxes.remove(i, filed);
            boxes.insert(i);
        }
    }
    return layouts;
}

} // namespace

const KvShapeStyle &KvSchematicRenderer::normalStyle(const std::string &shapeId) const
{
    const auto state = data.shapeStates.find(shapeId);
    if (state == data.shapeStates.end())
        return emptyStyle();
    for (const KvNamedStyleSet &set : data.styleSets) {
        if (set.name == state->second)
            return set.styleNormal;
    }
    return emptyStyle();
}

std::vector<KvRenderedText> KvSchematicRenderer::layOutTexts(const QFont &base) const
{
    std::vector<Fill> fills;
    std::vector<std::pair<const KvShapeText *, QColor>> texts;
    for (const std::string &id : data.drawing.shapeOrder) {
        const KvShape *shape = data.drawing.shape(id);
        if (!shape)
            continue;
        const QColor color = schematicColor(normalStyle(id).brushColor);
        if (!color.isValid())
            continue;
        if (shape->type() != SHAPE_TEXT)
            fills.push_back(Fill { shape, color });
        else if (static_cast<const KvShapeText *>(shape)->fontSize > 0)
            texts.emplace_back(static_cast<const KvShapeText *>(shape), color);
    }
    return layoutTexts(texts, fills, base, scale);
}

std::vector<KvRenderedText> KvSchematicRenderer::layOutTexts() const
{
    return layOutTexts(textFont());
}

QFont KvSchematicRenderer::textFont()
{
    // The font a painter starts with on any picture: every image has the same resolution.
    QImage probe(1, 1, QImage::Format_RGB32);
    return QPainter(&probe).font();
}

bool KvSchematicRenderer::canPaintTexts()
{
    const QFontMetricsF metrics(textFont());
    const QString sample = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return std::any_of(sample.begin(), sample.end(), [&metrics](QChar letter) { return metrics.inFont(letter); });
}

std::vector<KvRenderedText> KvSchematicRenderer::paintedTexts() const
{
    return drawTexts ? layOutTexts() : std::vector<KvRenderedText>();
}

QStringList KvSchematicRenderer::texts() const
{
    QStringList texts;
    for (const KvRenderedText &layout : paintedTexts())
        texts << layout.lines;
    return texts;
}

std::map<std::string, QRectF> KvSchematicRenderer::textBoxes() const
{
    std::map<std::string, QRectF> boxes;
    for (const KvRenderedText &layout : layOutTexts())
        boxes[layout.text->id] = layout.box;
    return boxes;
}

namespace {

// The picture's pixels along one side, at least one.
double pixelsAcross(double extent, double scale)
{
    return std::max(1.0, std::ceil((extent + 2 * KvSchematicRenderer::margin) * scale));
}

} // namespace

KvError KvSchematicRenderer::checkSize() const
{
    const double width = pixelsAcross(box.width(), scale);
    const double height = pixelsAcross(box.height(), scale);
    if (!(std::isfinite(width) && std::isfinite(height) && width * height <= double(pixelCap)))
        return KvError(QCoreApplication::translate("KvSchematicRenderer",
                                                   "The picture of the drawing would be %1 by %2 pixels, more than the "
                                                   "%3 allowed (the setting \"%4\").")
                           .arg(width, 0, 'f', 0)
                           .arg(height, 0, 'f', 0)
                           .arg(pixelCap)
                           .arg(QLatin1String(maxPixelsSetting)));
    // Qt's raster engine paints nothing past 32,767 pixels along either side of an image.
    constexpr double maxSide = 32767;
    if (width > maxSide || height > maxSide)
        return KvError(QCoreApplication::translate("KvSchematicRenderer",
                                                   "The picture of the drawing would be %1 by %2 pixels, more than the "
                                                   "%3 a side may have.")
                           .arg(width, 0, 'f', 0)
                           .arg(height, 0, 'f', 0)
                           .arg(maxSide, 0, 'f', 0));
    return KvError::success();
}

QSize KvSchematicRenderer::pixelSize() const
{
    return QSize(int(pixelsAcross(box.width(), scale)), int(pixelsAcross(box.height(), scale)));
}

namespace {

// Rows of the picture, from the top one to the one past the bottom.
struct RowSpan
{
    double top;
    double bottom;

    // False only for rows wholly above or below the others (true for spans that are not numbers).
    bool meets(double first, double last) const { return !(bottom <= first || top >= last); }
};

// The rows a box of the drawing takes in the picture, with room around it.
RowSpan rowsOf(const QRectF &box, double scale, double originY, double room)
{
    return { originY + box.top() * scale - room, originY + box.bottom() * scale + room };
}

// The rows a shape may paint: its box with room for the pen (as penOf() makes it, whatever its colour).
RowSpan shapeRows(const KvShape &shape, const KvShapeStyle &style, double scale, double originY)
{
    const double penWidth = style.pen.width <= 0 ? 1 : style.pen.width * scale;
    return rowsOf(shapeBox(shape).normalized(), scale, originY, penWidth + 2);
}

// The rows a text's letters may take: its box with room for letters that reach a little past it.
RowSpan textRows(const KvRenderedText &layout, double scale, double originY)
{
    return rowsOf(layout.box, scale, originY, layout.font.pixelSize() * scale + 2);
}

} // namespace

void KvSchematicRenderer::paint(QImage &image, int top, const std::vector<KvRenderedText> &texts) const
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QPointF at = origin();
    painter.translate(at.x(), at.y() - top);
    painter.scale(scale, scale);
    const PicturePlacement placement { scale, at };
    // A band paints only what may reach into its rows, which leaves every pixel as it is.
    const double first = top;
    const double last = top + image.height();
    for (const std::string &id : data.drawing.shapeOrder) {
        const KvShape *shape = data.drawing.shape(id);
        if (!shape || shape->type() == SHAPE_TEXT)
            continue;
        const KvShapeStyle &style = normalStyle(id);
        if (shapeRows(*shape, style, scale, at.y()).meets(first, last))
            paintShape(painter, *shape, style, placement);
    }
    // Texts go above every shape, so that a label is never hidden under a filled frame drawn after it.
    for (const KvRenderedText &layout : texts) {
        if (!textRows(layout, scale, at.y()).meets(first, last))
            continue;
        const QPointF centre = layout.box.center();
        painter.resetTransform();
        painter.translate(onPixelGrid(at.x() + centre.x() * scale), onPixelGrid(at.y() + centre.y() * scale) - top);
        painter.scale(scale, scale);
        paintText(painter, layout);
    }
}

namespace {

// Rows painted above and below the rows a band keeps, at the least: every piece of a thin line that reaches into
// the kept rows lies whole within them, clear of the image's edge.
constexpr int bandReach = int(pieceRows) + 4;

// The rows a band of the picture keeps and the rows it is painted with.
struct Band
{
    int top;
    int rows;
    int paintedTop;
    int paintedRows;
};

// Bands of the given rows down a picture of the given height. Each is painted with bandReach rows around it, and
// with every text that reaches into it whole: the raster engine places letters from points inside the text's box,
// and rounds a point above an image's top row otherwise than the same point inside it. (The reach alone holds the
// letters Qt paints from its images of letters, at most 64 pixels, in the fonts at hand; the texts' rows keep that
// true for any font.)
std::vector<Band> bandsOf(int height, int rows, const std::vector<KvRenderedText> &texts, double scale, double originY)
{
    std::vector<RowSpan> textSpans;
    textSpans.reserve(texts.size());
    for (const KvRenderedText &layout : texts)
        textSpans.push_back(textRows(layout, scale, originY));
    std::vector<Band> bands;
    for (int top = 0; top < height; top += rows) {
        const int kept = std::min(rows, height - top);
        double first = top - bandReach;
        double last = top + kept + bandReach;
        for (const RowSpan &text : textSpans) {
            if (text.meets(top, top + kept)) {
                first = std::min(first, text.top);
                last = std::max(last, text.bottom);
            }
        }
        const int paintedTop = int(std::max(0.0, std::floor(first)));
        const int paintedBottom = int(std::min(double(height), std::ceil(last)));
        bands.push_back({ top, kept, paintedTop, paintedBottom - paintedTop });
    }
    return bands;
}

} // namespace

QImage KvSchematicRenderer::render() const
{
    if (checkSize().isFailure())
        return QImage();
    QImage image(pixelSize(), QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    image.fill(Qt::white);
    paint(image, 0, paintedTexts());
    return image;
}

QByteArray KvSchematicRenderer::renderPng() const
{
    if (checkSize().isFailure())
        return QByteArray();
    const QSize size = pixelSize();
    // About two million pixels kept a band (8 MiB), in one image reused for every band instead of the system handing
    // out fresh memory for a whole picture, which costs more than the painting itself near the bound. A picture that
    // bands with the rows painted around them would not make smaller is painted whole.
    constexpr int bandPixels = 1 << 21;
    const int rows = std::clamp(bandRows > 0 ? bandRows : bandPixels / size.width(), 1, size.height());
    const std::vector<KvRenderedText> texts = paintedTexts();
    std::vector<Band> bands = bandsOf(size.height(), rows, texts, scale, origin().y());
    int painted = 0;
    for (const Band &band : bands)
        painted = std::max(painted, band.paintedRows);
    if (painted >= size.height()) {
        bands = { Band { 0, size.height(), 0, size.height() } };
        painted = size.height();
    }
    QImage image(size.width(), painted, QImage::Format_RGB32);
    if (image.isNull())
        return QByteArray();
    KvPngEncoder encoder(size.width(), size.height());
    for (const Band &band : bands) {
        // A band painted with more rows than it needs takes them below, or above at the picture's bottom, so that
        // its image never reaches past the picture's edge.
        const int paintedTop = std::min(band.paintedTop, size.height() - painted);
        const int first = band.top - paintedTop;
        // Only the kept rows start white: painting over a pixel never reads another, so the rows around them may
        // hold what the band before left.
        for (int row = first; row < first + band.rows; ++row)
            std::fill_n(reinterpret_cast<QRgb *>(image.scanLine(row)), size.width(), QRgb(0xffffffff));
        paint(image, paintedTop, texts);
        for (int row = first; row < first + band.rows; ++row)
            encoder.addRow(reinterpret_cast<const QRgb *>(image.constScanLine(row)));
    }
    return encoder.finish();
}

QByteArray KvSchematicRenderer::png(const QImage &picture)
{
    if (picture.isNull())
        return QByteArray();
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    KvPngEncoder encoder(pixels.width(), pixels.height());
    for (int row = 0; row < pixels.height(); ++row)
        encoder.addRow(reinterpret_cast<const QRgb *>(pixels.constScanLine(row)));
    return encoder.finish();
}

} // namespace orvia::config_toolkit::schematic
