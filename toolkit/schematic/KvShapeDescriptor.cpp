/*
 * Turns the points and text properties gathered for one drawing element into a shape and its
 * style. The reader fills the descriptor first, then calls the builder for its kind, which parses
 * the property texts and works out the geometry. Builders may lower minX and minY on the way, and
 * the reader merges these to find the drawing's origin. Colours depend on order: a fill or outline
 * flag must be set before setColor, which uses it up.
 */
#include "toolkit/schematic/KvShapeDescriptor.h"

#include "toolkit/schematic/KvSchematicStyles.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace orvia::config_toolkit::schematic {

namespace {

const double pi = std::acos(-1.0);

double radians(double degrees)
{
    return degrees * pi / 180;
}

// Shifts a by whole turns until it lies within 180 degrees of ref: 350 against 0 becomes -10. The
// loops step one turn at a time, so arcBoundingRect first brings its angles into 0 to 360. NaN
// fails both comparisons and passes through, so an overflowed angle ends in that function's
// fallback.
double unwrapAngle(double a, double ref)
{
    while (a < ref - 180)
        a += 360;
    while (a > ref + 180)
        a -= 360;
    return a;
}

double nearestAngle(double lo, double hi, double target)
{
    const double d = unwrapAngle(lo, target);
    const double e = unwrapAngle(hi, target);
    if (d <= target && target <= e)
        return target;
    return std::abs(e - target) > std::abs(d - target) ? lo : hi;
}

// fmod keeps the sign of its input, so a turn is added before the second fmod: -90 gives 270 and
// 450 gives 90.
double normalisedAngle(double a)
{
    return std::fmod(std::fmod(a, 360) + 360, 360);
}

// The codes are those of the alignment parsers: 0 keeps the near edge, 1 takes the middle and 2
// the far edge. With value 10 and extent 40 that is 10, 30 and 50.
double alignOffset(int code, double value, double extent)
{
    if (code == 1)
        return value + extent / 2;
    if (code == 2)
        return value + extent;
    return value;
}

QString hexByte(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
}

} // namespace

KvShapeDescriptor::KvShapeDescriptor(QString id, QString owner, QString kind, double zOrder, QString component)
    : id(std::move(id))
    , owner(std::move(owner))
    , kind(std::move(kind))
    , zOrder(zOrder)
    , component(std::move(component))
{
}

void KvShapeDescriptor::addPoint(KvPoint point, bool solderDot)
{
    points.push_back(point);
    if (solderDot)
        solderDots.push_back(point);
}

namespace {

// "0x" and the three decimals in hex, or empty when the text does not hold three.
QString hexColor(const QString &color)
{
    // Empty parts are dropped before counting. "255,50,10" becomes 0xff320a, and a part that is no
    // number counts as 0.
    const QStringList parts = color.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return QString();
    return QStringLiteral("0x") + hexByte(parts[0].trimmed().toInt(nullptr, 10))
        + hexByte(parts[1].trimmed().toInt(nullptr, 10)) + hexByte(parts[2].trimmed().toInt(nullptr, 10));
}

// A file names few colours many times over, so each thread keeps the ones it has converted.
QString cachedHexColor(const QString &color)
{
    thread_local QHash<QString, QString> converted;
    const auto found = converted.constFind(color);
    if (found != converted.constEnd())
        return found.value();
    // The whole cache is dropped at 4096 entries to bound its memory. A text that gives no colour
    // is cached too, as an empty result.
    if (converted.size() >= 4096)
        converted.clear();
    const QString text = hexColor(color);
    converted.insert(color, text);
    return text;
}

} // namespace

void KvShapeDescriptor::setColor(const QString &color)
{
    const QString text = cachedHexColor(color);
    if (!text.isEmpty()) {
        // Fill wins when both flags are set, as after an Outline without a brush that is followed
        // by a Fill. Text that is no colour leaves the earlier property as it was.
        if (hasFill)
            properties[QStringLiteral("fillcolor")] = text;
        else if (hasOutline)
            properties[QStringLiteral("outlinecolor")] = text;
    }
    hasFill = false;
    hasOutline = false;
}

QString KvShapeDescriptor::property(const QString &key) const
{
    const auto found = properties.find(key);
    return found == properties.end() ? QString() : found->second;
}

double KvShapeDescriptor::numberProperty(const QString &key) const
{
    return drawingNumber(property(key));
}

QString KvShapeDescriptor::name() const
{
    if (kind == QLatin1String("Instance"))
        return property(QStringLiteral("name"));
    if (kind == QLatin1String("Wire"))
        return property(QStringLiteral("effectiveName"));
    return QString();
}

KvShapeStyleSet KvShapeDescriptor::styleSet() const
{
    const QString fill = property(QStringLiteral("fillcolor"));
    const QString outline = property(QStringLiteral("outlinecolor"));
    const QString weight = property(QStringLiteral("weight"));
    KvShapeStyle style = emptyStyle();
    // A pen needs both a colour and a weight, so an outline without a weight is dropped: with a
    // fill the shape keeps the fill alone, and with no fill the style stays empty.
    if (!fill.isEmpty() && !outline.isEmpty() && !weight.isEmpty())
        style = KvShapeStyle(fill.toStdString(), KvShapePen(outline.toStdString(), drawingNumber(weight)));
    else if (!fill.isEmpty())
        style = KvShapeStyle(fill.toStdString(), penNone());
    else if (!outline.isEmpty() && !weight.isEmpty())
        style = KvShapeStyle(colorNone(), KvShapePen(outline.toStdString(), drawingNumber(weight)));
    return KvShapeStyleSet::uniform(style);
}

void KvShapeDescriptor::includePoint(KvPoint point)
{
    minX = std::min(minX, point.x);
    minY = std::min(minY, point.y);
}

const KvPoint &KvShapeDescriptor::firstPoint() const
{
    // The message is the one the readers have always reported for a missing point.
    if (points.empty())
        throw std::out_of_range("invalid vector<T> subscript");
    return points.front();
}

std::string KvShapeDescriptor::stdId() const
{
    return id.toStdString();
}

std::string KvShapeDescriptor::stdOwner() const
{
    return owner.toStdString();
}

std::string KvShapeDescriptor::stdTags() const
{
    return tags.toStdString();
}

std::unique_ptr<KvShape> KvShapeDescriptor::buildLine()
{
    for (const KvPoint &p : points)
        includePoint(p);
    return std::make_unique<KvShapePolyline>(stdId(), stdOwner(), zOrder, stdTags(), points);
}

std::unique_ptr<KvShape> KvShapeDescriptor::buildClosedShape()
{
    for (const KvPoint &p : points)
        includePoint(p);
    return std::make_unique<KvShapePolygon>(stdId(), stdOwner(), zOrder, stdTags(), points);
}

std::unique_ptr<KvShape> KvShapeDescriptor::buildRectangle()
{
    const double w = numberProperty(QStringLiteral("width"));
    const double h = numberProperty(QStringLiteral("height"));
    const KvPoint p = firstPoint();
    includePoint(p);
    // For positive sizes the corners run clockwise from the first point, and that point alone
    // counts towards the drawing's origin.
    return std::make_unique<KvShapePolygon>(
        stdId(), stdOwner(), zOrder, stdTags(),
        std::vector<KvPoint> { p, { p.x + w, p.y }, { p.x + w, p.y + h }, { p.x, p.y + h } });
}

std::unique_ptr<KvShape> KvShapeDescriptor::buildEllipse()
{
    const double w = numberProperty(QStringLiteral("width"));
    const double h = numberProperty(QStringLiteral("height"));
    const KvPoint p = firstPoint();
    includePoint(p);
    return std::make_unique<KvShapeEllipse>(stdId(), stdOwner(), zOrder, stdTags(), p, w, h);
}

std::unique_ptr<KvShape> KvShapeDescriptor::buildArc()
{
    const KvPoint p = firstPoint();
    const double start = numberProperty(QStringLiteral("start"));
    const double sweep = numberProperty(QStringLiteral("sweep"));
    // The file gives the box of the drawn arc, while KvShapeArc gets the box of the whole ellipse.
    // No point is included here, so an arc does not influence the origin.
    const KvRect r = arcBoundingRect(p.x, p.y, numberProperty(QStringLiteral("width")),
                                     numberProperty(QStringLiteral("height")), start, sweep);
    return std::make_unique<KvShapeArc>(stdId(), stdOwner(), zOrder, stdTags(), r.x, r.y, r.width, r.height, start,
                                        sweep);
}

std::unique_ptr<KvShape> KvShapeDescriptor::buildText()
{
    const QString text = property(QStringLiteral("Text"));
    const QString font = property(QStringLiteral("Font"));
    // Checked before firstPoint, so a text that has nothing to draw is skipped without needing a
    // point.
    if (text.isEmpty() || font.isEmpty())
        return nullptr;
    const double size = parseFontSize(font);
    const QString alignment = property(QStringLiteral("TextAlignment"));
    const int horizontal = parseHorizontalAlignment(alignment);
    const int vertical = parseVerticalAlignment(alignment);
    const bool isVertical = property(QStringLiteral("Vertical")).toUpper() == QLatin1String("TRUE");
    const int orientation = isVertical ? KvShapeText::BOTTOM_UP : KvShapeText::LEFT_RIGHT;
    const KvPoint p = firstPoint();
    includePoint(p);
    const QString w = property(QStringLiteral("width"));
    const QString h = property(QStringLiteral("height"));
    KvPoint anchor = p;
    // Stays -1 unless both width and height are given; the text is then anchored at the first
    // point itself. With a box, the length is measured along the text, which is the height for
    // vertical text.
    double boxLength = -1;
    if (!w.isEmpty() && !h.isEmpty()) {
        anchor = textAnchor(p, isVertical, horizontal, vertical, drawingNumber(h), drawingNumber(w));
        boxLength = isVertical ? drawingNumber(h) : drawingNumber(w);
    }
    return std::make_unique<KvShapeText>(stdId(), stdOwner(), zOrder, stdTags(), anchor, text.toStdString(),
                                         horizontal, vertical, orientation, size, boxLength);
}

double drawingNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

KvRect arcBoundingRect(double x, double y, double w, double h, double start, double sweep)
{
    // A negative sweep runs backwards, so its end becomes the lower angle: start 0 with sweep -90
    // gives 270 to 0.
    const double lo = normalisedAngle(sweep > 0 ? start : start + sweep);
    const double hi = normalisedAngle(sweep > 0 ? start + sweep : start);
    // For start 0 and sweep 90, o is 0, r is 1, t is 1 and u is 0, up to rounding. The result is
    // then x - w, y, 2w and 2h: the drawn box is the upper right quarter of the ellipse.
    const double o = std::cos(radians(nearestAngle(lo, hi, 180)));
    const double r = std::cos(radians(nearestAngle(lo, hi, 0)));
    const double t = std::sin(radians(nearestAngle(lo, hi, 90)));
    const double u = std::sin(radians(nearestAngle(lo, hi, 270)));
    const KvRect rect { x - (o + 1) * w / (r - o), y - (t - 1) * h / (u - t), std::abs(2 * w / (r - o)),
                        std::abs(2 * h / (u - t)) };
    // Equal cosines or sines divide by zero, which floating point turns into infinity or NaN, so
    // the result is tested instead of the divisors.
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width)
        || !std::isfinite(rect.height))
        return { x, y, w, h };
    return rect;
}

KvPoint textAnchor(KvPoint corner, bool vertical, int horizontal, int verticalAlignment, double boxHeight,
                   double boxWidth)
{
    if (!vertical)
        return { alignOffset(horizontal, corner.x, boxWidth), alignOffset(verticalAlignment, corner.y, boxHeight) };
    // Vertical text reads upwards, so horizontal alignment moves along y and the other code along
    // x. Corner (10, 100), width 20, height 40, horizontal 2 and verticalAlignment 1 give (20,
    // 60).
    double y = corner.y;
    if (horizontal == 1)
        y -= boxHeight / 2;
    else if (horizontal == 2)
        y -= boxHeight;
    return { alignOffset(verticalAlignment, corner.x, boxWidth), y };
}

double parseFontSize(const QString &font)
{
    if (font.isEmpty())
        return 10;
    static const QRegularExpression points(QStringLiteral("\\d+pt"));
    for (const QString &part : font.split(QLatin1Char(','))) {
        const QString trimmed = part.trimmed();
        // The pattern may match anywhere in the part: 12.5pt matches through 5pt, and cutting the
        // last two characters keeps 12.5.
        if (points.match(trimmed).hasMatch())
            return drawingNumber(trimmed.left(trimmed.size() - 2));
    }
    return 10;
}

int parseHorizontalAlignment(const QString &text)
{
    const QString upper = text.toUpper();
    if (upper.contains(QLatin1String("LEFT")))
        return 0;
    if (upper.contains(QLatin1String("RIGHT")))
        return 2;
    // Text with neither word, or none at all, means centred; the vertical parser has the same
    // default.
    return 1;
}

int parseVerticalAlignment(const QString &text)
{
    const QString upper = text.toUpper();
    if (upper.contains(QLatin1String("BOTTOM")))
        return 2;
    if (upper.contains(QLatin1String("TOP")))
        return 0;
    return 1;
}

} // namespace orvia::config_toolkit::schematic
