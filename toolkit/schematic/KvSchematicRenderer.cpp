#include "toolkit/schematic/KvSchematicRenderer.h"

#include "toolkit/schematic/KvSchematicStyles.h"
#include "toolkit/schematic/KvShapeKinds.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>

#include <cmath>
#include <unordered_map>

namespace orvia::config_toolkit::schematic {

namespace {

// Large enough for any label when its size is measured.
constexpr double textBoxSize = 100000;

// Start of a box of the given extent along one screen axis, aligned to the anchor by its code.
double alignedStart(int code, double anchor, double extent)
{
    if (code == 1)
        return anchor - extent / 2;
    if (code == 2)
        return anchor - extent;
    return anchor;
}

// An estimate of the room a text takes (its box length when known, else 0.6 of the font size per character of
// its longest line), so that the extent keeps headers and titles inside the picture.
QRectF textBox(const KvShapeText &text)
{
    const QStringList lines = QString::fromStdString(text.text).split(QLatin1Char('\n'));
    int longest = 0;
    for (const QString &line : lines)
        longest = std::max(longest, int(line.size()));
    const double length = text.boxLength > 0 ? text.boxLength : 0.6 * text.fontSize * longest;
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

// The text's box is aligned to the anchor along the screen's axes, also when the text is turned, so that a
// bottom-aligned upward label ends at its anchor and grows up from it.
void paintText(QPainter &painter, const KvShapeText &text, const KvShapeStyle &style)
{
    const QColor color = schematicColor(style.brushColor);
    if (!color.isValid() || text.fontSize <= 0)
        return;
    QFont font = painter.font();
    font.setPixelSize(std::max(1, int(std::lround(text.fontSize))));
    const QString lines = QString::fromStdString(text.text);
    QSizeF size = QFontMetricsF(font).boundingRect(QRectF(0, 0, textBoxSize, textBoxSize), 0, lines).size();
    // A label longer than its known box is drawn smaller so that it stays inside it.
    if (text.boxLength > 0 && size.width() > text.boxLength) {
        font.setPixelSize(std::max(1, int(font.pixelSize() * text.boxLength / size.width())));
        size = QFontMetricsF(font).boundingRect(QRectF(0, 0, textBoxSize, textBoxSize), 0, lines).size();
    }
    const bool turned = text.orientation == KvShapeText::BOTTOM_UP || text.orientation == KvShapeText::TOP_DOWN;
    const double screenWidth = turned ? size.height() : size.width();
    const double screenHeight = turned ? size.width() : size.height();
    const double left = alignedStart(text.horizontalAlignment, text.x, screenWidth);
    const double top = alignedStart(text.verticalAlignment, text.y, screenHeight);

    painter.save();
    painter.translate(left + screenWidth / 2, top + screenHeight / 2);
    if (text.orientation == KvShapeText::BOTTOM_UP)
        painter.rotate(-90);
    else if (text.orientation == KvShapeText::TOP_DOWN)
        painter.rotate(90);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()),
                     int(lineAlignment(text) | Qt::AlignVCenter), lines);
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

KvSchematicRenderer::KvSchematicRenderer(const KvSchematicData &data)
    : data(data)
    , box(extent(data.drawing))
{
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

QPointF KvSchematicRenderer::imagePoint(double x, double y) const
{
    return QPointF((x - box.left() + margin) * scale, (y - box.top() + margin) * scale);
}

QImage KvSchematicRenderer::render() const
{
    const int width = int(std::ceil((box.width() + 2 * margin) * scale));
    const int height = int(std::ceil((box.height() + 2 * margin) * scale));
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(Qt::white);

    std::unordered_map<std::string, const KvShapeStyleSet *> setsByName;
    for (const KvNamedStyleSet &set : data.styleSets)
        setsByName[set.name] = &set;

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    painter.translate(margin - box.left(), margin - box.top());
    for (const std::string &id : data.drawing.shapeOrder) {
        const KvShape *shape = data.drawing.shape(id);
        if (!shape)
            continue;
        const auto state = data.shapeStates.find(id);
        const auto set = state == data.shapeStates.end() ? setsByName.end() : setsByName.find(state->second);
        const KvShapeStyle &style = set == setsByName.end() ? emptyStyle() : set->second->styleNormal;
        painter.setPen(penOf(style));
        painter.setBrush(brushOf(style));
        switch (shape->type()) {
        case SHAPE_ELLIPSE:
            painter.drawEllipse(shapeBox(*shape));
            break;
        case SHAPE_ARC: {
            const auto &arc = static_cast<const KvShapeArc &>(*shape);
            painter.drawArc(shapeBox(*shape), int(std::lround(arc.startAngle * 16)),
                            int(std::lround(arc.spanAngle * 16)));
            break;
        }
        case SHAPE_POLYGON:
            painter.drawPolygon(polygonOf(static_cast<const KvShapePolyline &>(*shape).points));
            break;
        case SHAPE_POLYLINE:
            painter.drawPolyline(polygonOf(static_cast<const KvShapePolyline &>(*shape).points));
            break;
        case SHAPE_TEXT:
            if (drawTexts)
                paintText(painter, static_cast<const KvShapeText &>(*shape), style);
            break;
        case SHAPE_IMAGE:
            painter.drawRect(shapeBox(*shape));
            break;
        default:
            break;
        }
    }
    return image;
}

} // namespace orvia::config_toolkit::schematic
