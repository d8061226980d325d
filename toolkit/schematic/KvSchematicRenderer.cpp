#include "toolkit/schematic/KvSchematicRenderer.h"

#include "toolkit/schematic/KvSchematicStyles.h"
#include "toolkit/schematic/KvShapeKinds.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <unordered_map>

namespace orvia::config_toolkit::schematic {

namespace {

// Large enough for any label, so that Qt's alignment inside it places the text against the anchor.
constexpr double textBoxSize = 100000;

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
    case SHAPE_TEXT: {
        const auto &t = static_cast<const KvShapeText &>(shape);
        return QRectF(t.x, t.y, 0, 0);
    }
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

Qt::Alignment textAlignment(const KvShapeText &text)
{
    Qt::Alignment alignment = text.horizontalAlignment == KvShapeText::CENTER ? Qt::AlignHCenter
        : text.horizontalAlignment == KvShapeText::RIGHT                      ? Qt::AlignRight
                                                                              : Qt::AlignLeft;
    alignment |= text.verticalAlignment == KvShapeText::MIDDLE ? Qt::AlignVCenter
        : text.verticalAlignment == KvShapeText::BOTTOM        ? Qt::AlignBottom
                                                               : Qt::AlignTop;
    return alignment;
}

// The box whose matching edge or centre lies on the anchor (the origin after the painter is moved there).
QRectF alignedBox(const KvShapeText &text)
{
    const double x = text.horizontalAlignment == KvShapeText::CENTER ? -textBoxSize / 2
        : text.horizontalAlignment == KvShapeText::RIGHT             ? -textBoxSize
                                                                     : 0;
    const double y = text.verticalAlignment == KvShapeText::MIDDLE ? -textBoxSize / 2
        : text.verticalAlignment == KvShapeText::BOTTOM            ? -textBoxSize
                                                                   : 0;
    return QRectF(x, y, textBoxSize, textBoxSize);
}

void paintText(QPainter &painter, const KvShapeText &text, const KvShapeStyle &style)
{
    const QColor color = schematicColor(style.brushColor);
    if (!color.isValid() || text.fontSize <= 0)
        return;
    painter.save();
    painter.translate(text.x, text.y);
    if (text.orientation == KvShapeText::BOTTOM_UP)
        painter.rotate(-90);
    else if (text.orientation == KvShapeText::TOP_DOWN)
        painter.rotate(90);
    QFont font = painter.font();
    font.setPixelSize(std::max(1, int(std::lround(text.fontSize))));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(alignedBox(text), int(textAlignment(text)), QString::fromStdString(text.text));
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
