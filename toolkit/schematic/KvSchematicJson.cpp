/*
 * Writes a drawing and its style sets as two separate JSON texts, appending to a KvJsonText from
 * start to end. schematicToJson() lists components, shapes and wires; components and wires refer
 * to shapes by id, and the shapes carry geometry but no colours. The colours are in
 * schematicStylesToJson(), keyed by set name. The order of the calls is the order of the output,
 * so a new field has to be inserted at its sorted place in each writer.
 */
#include "toolkit/schematic/KvSchematicJson.h"

#include "toolkit/schematic/KvJsonText.h"
#include "toolkit/schematic/KvSchematicStyles.h"
#include "toolkit/schematic/KvShapeKinds.h"

#include <QString>

#include <boost/container/small_vector.hpp>

namespace orvia::config_toolkit::schematic {

namespace {

// Keys are written in ascending order of their character codes, the order Qt's JSON objects keep.

void stringArray(KvJsonText &json, const std::vector<std::string> &values)
{
    json.beginArray();
    for (const std::string &value : values)
        json.string(value);
    json.endArray();
}

// Tooltips of the component's shapes, one per line; a tooltip equal to everything gathered so far is skipped.
std::string componentTooltip(const KvSchematicDrawing &drawing, const KvSchematicComponent &component)
{
    // Most components have no tooltip at all; they need no text work.
    boost::container::small_vector<const KvShape *, 4> shapes;
    // The shapes are looked up once and kept, missing ones as null, so that the second pass needs
    // no further lookups.
    bool anyTooltip = false;
    for (const std::string &id : component.shapeIds) {
        const KvShape *shape = drawing.shape(id);
        shapes.push_back(shape);
        anyTooltip = anyTooltip || (shape && !shape->tooltip.empty());
    }
    if (!anyTooltip)
        return std::string();
    QString gathered;
    for (const KvShape *shape : shapes) {
        if (!shape || shape->tooltip.empty())
            continue;
        const QString tooltip = QString::fromStdString(shape->tooltip).trimmed();
        // The comparison is with the whole text so far, not with each line: "A", "A", "B" gives
        // "A<br>B", but another "B" would then be added, since "B" differs from "A\nB". Tooltips
        // of nothing but white space are dropped.
        if (!tooltip.isEmpty() && tooltip != gathered.trimmed())
            gathered += tooltip + QLatin1Char('\n');
    }
    // Trimming comes first, since the line break after the last tooltip would otherwise become a
    // trailing <br>. Line breaks inside a tooltip are turned into <br> as well.
    return gathered.trimmed().replace(QLatin1String("\n"), QLatin1String("<br>")).toStdString();
}

void writeComponent(KvJsonText &json, const KvSchematicDrawing &drawing, const KvSchematicComponent &component)
{
    json.beginObject();
    json.key("componentType");
    json.string(component.isSwitch ? "switch" : "component");
    json.key("id");
    json.string(component.id);
    json.key("resource");
    stringArray(json, component.resources);
    json.key("shapeID");
    stringArray(json, component.shapeIds);
    json.key("tooltip");
    json.string(componentTooltip(drawing, component));
    json.endObject();
}

// The wire's own shape comes first in "shapeID" and its solder dots follow: shape "w1" with dots
// "d1" and "d2" gives ["w1","d1","d2"].
void writeWire(KvJsonText &json, const KvSchematicWire &wire)
{
    json.beginObject();
    json.key("effectiveName");
    json.string(wire.effectiveName);
    json.key("id");
    json.string(wire.id);
    json.key("shapeID");
    json.beginArray();
    json.string(wire.shapeId);
    for (const std::string &dot : wire.dotShapeIds)
        json.string(dot);
    json.endArray();
    json.endObject();
}

// Picks the text by its position, so callers must pass the three texts in the order of the codes
// 0, 1 and 2. A code outside that range gives an empty string and the field is still written.
const char *enumText(int code, const char *zero, const char *one, const char *two)
{
    switch (code) {
    case 0:
        return zero;
    case 1:
        return one;
    case 2:
        return two;
    default:
        return "";
    }
}

void numberField(KvJsonText &json, const char *key, double value)
{
    json.key(key);
    json.number(value);
}

void stringField(KvJsonText &json, const char *key, const std::string &value)
{
    json.key(key);
    json.string(value);
}

void writePoints(KvJsonText &json, const std::vector<KvPoint> &points)
{
    json.key("points");
    json.beginArray();
    for (const KvPoint &p : points) {
        json.beginObject();
        numberField(json, "x", p.x);
        numberField(json, "y", p.y);
        json.endObject();
    }
    json.endArray();
}

void writeShape(KvJsonText &json, const std::string &id, const KvShape *shape)
{
    json.beginObject();
    // A null shape is given type -1 so that it reaches the default branch instead of being
    // dereferenced. The casts below rely on type() naming the shape's real class.
    switch (shape ? shape->type() : -1) {
    case SHAPE_ELLIPSE: {
        const auto &e = static_cast<const KvShapeEllipse &>(*shape);
        numberField(json, "height", e.height);
        stringField(json, "id", id);
        stringField(json, "shapeType", "ellipse");
        numberField(json, "width", e.width);
        numberField(json, "x", e.x);
        numberField(json, "y", e.y);
        break;
    }
    case SHAPE_ARC: {
        const auto &a = static_cast<const KvShapeArc &>(*shape);
        numberField(json, "height", a.height);
        stringField(json, "id", id);
        stringField(json, "shapeType", "arc");
        numberField(json, "spanAngle", a.spanAngle);
        numberField(json, "startAngle", a.startAngle);
        numberField(json, "width", a.width);
        numberField(json, "x", a.x);
        numberField(json, "y", a.y);
        break;
    }
    // Both kinds are read through KvShapePolyline and differ only in "shapeType"; the points are
    // written as stored, so a polygon's first point is not repeated to close it.
    case SHAPE_POLYGON:
    case SHAPE_POLYLINE:
        stringField(json, "id", id);
        writePoints(json, static_cast<const KvShapePolyline &>(*shape).points);
        stringField(json, "shapeType", shape->type() == SHAPE_POLYGON ? "polygon" : "polyline");
        break;
    case SHAPE_TEXT: {
        const auto &t = static_cast<const KvShapeText &>(*shape);
        numberField(json, "fontSize", t.fontSize);
        // Code 1 is the middle choice for both alignments, giving "CENTER" here and "MIDDLE" for
        // the vertical one; for the orientation it gives "TOP_DOWN".
        stringField(json, "horizontalAlignment", enumText(t.horizontalAlignment, "LEFT", "CENTER", "RIGHT"));
        stringField(json, "id", id);
        stringField(json, "orientation", enumText(t.orientation, "LEFT_RIGHT", "TOP_DOWN", "BOTTOM_UP"));
        stringField(json, "shapeType", "text");
        stringField(json, "text", t.text);
        stringField(json, "verticalAlignment", enumText(t.verticalAlignment, "TOP", "MIDDLE", "BOTTOM"));
        numberField(json, "x", t.x);
        numberField(json, "y", t.y);
        break;
    }
    case SHAPE_IMAGE: {
        const auto &i = static_cast<const KvShapeImage &>(*shape);
        numberField(json, "height", i.height);
        stringField(json, "id", id);
        stringField(json, "path", i.path);
        stringField(json, "shapeType", "image");
        numberField(json, "width", i.width);
        numberField(json, "x", i.x);
        numberField(json, "y", i.y);
        break;
    }
    // A missing shape or an unlisted type still yields an object with its id, so the array keeps
    // one entry for each id in the drawing order.
    default:
        stringField(json, "id", id);
        break;
    }
    json.endObject();
}

// There are three levels of absence: a style equal to the empty one becomes {}, a missing brush or
// pen in any other style becomes null, and only a part with a colour becomes an object. A brush of
// "0xFF0000" without a pen colour gives {"brush":{"color":"0xFF0000"},"pen":null}.
void writeStyle(KvJsonText &json, const char *key, const KvShapeStyle &style)
{
    json.key(key);
    if (style == emptyStyle()) {
        json.emptyObject();
        return;
    }
    json.beginObject();
    json.key("brush");
    if (style.brushColor.empty()) {
        json.null();
    } else {
        json.beginObject();
        stringField(json, "color", style.brushColor);
        json.endObject();
    }
    json.key("pen");
    // The colour alone decides whether there is a pen; without one, its width is not written.
    if (style.pen.color.empty()) {
        json.null();
    } else {
        json.beginObject();
        stringField(json, "color", style.pen.color);
        numberField(json, "width", style.pen.width);
        json.endObject();
    }
    json.endObject();
}

} // namespace

std::string schematicToJson(const KvSchematicData &data)
{
    const KvSchematicDrawing &drawing = data.drawing;
    KvJsonText json;
    // This is only a starting size to save reallocations, 12,864 characters for 100 shapes; longer
    // output is not cut off.
    json.text.reserve(128 * drawing.shapeOrder.size() + 64);
    json.beginObject();
    json.key("components");
    json.beginArray();
    for (const KvSchematicComponent &component : drawing.components)
        writeComponent(json, drawing, component);
    json.endArray();
    json.key("shapes");
    json.beginArray();
    // The order list is walked rather than the shape map, which is unordered and would lose which
    // shape is drawn over which. An id listed twice is written twice.
    for (const std::string &id : drawing.shapeOrder)
        writeShape(json, id, drawing.shape(id));
    json.endArray();
    json.key("wires");
    json.beginArray();
    for (const KvSchematicWire &wire : drawing.wires)
        writeWire(json, wire);
    json.endArray();
    json.endObject();
    // The text is a member of a local object, so without std::move the return would copy it.
    return std::move(json.text);
}

// Sets are written in the order they are stored, and "id" holds the set's name, the value by which
// a shape's state refers to its set.
std::string schematicStylesToJson(const KvSchematicData &data)
{
    KvJsonText json;
    json.beginArray();
    for (const KvNamedStyleSet &set : data.styleSets) {
        json.beginObject();
        stringField(json, "id", set.name);
        writeStyle(json, "styleError", set.styleError);
        writeStyle(json, "styleNormal", set.styleNormal);
        writeStyle(json, "styleSelectable", set.styleSelectable);
        writeStyle(json, "styleSelected", set.styleSelected);
        json.endObject();
    }
    json.endArray();
    return std::move(json.text);
}

} // namespace orvia::config_toolkit::schematic
