#include "toolkit/schematic/KvSchematicJson.h"

#include "toolkit/schematic/KvSchematicStyles.h"
#include "toolkit/schematic/KvShapeKinds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace orvia::config_toolkit::schematic {

namespace {

QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

QJsonArray textArray(const std::vector<std::string> &values)
{
    QJsonArray array;
    for (const std::string &value : values)
        array.append(text(value));
    return array;
}

// Tooltips of the component's shapes, one per line; a tooltip equal to everything gathered so far is skipped.
QString componentTooltip(const KvSchematicDrawing &drawing, const KvSchematicComponent &component)
{
    QString gathered;
    for (const std::string &id : component.shapeIds) {
        const KvShape *shape = drawing.shape(id);
        if (!shape)
            continue;
        const QString tooltip = text(shape->tooltip).trimmed();
        if (!tooltip.isEmpty() && tooltip != gathered.trimmed())
            gathered += tooltip + QLatin1Char('\n');
    }
    return gathered.trimmed().replace(QLatin1String("\n"), QLatin1String("<br>"));
}

QJsonObject componentObject(const KvSchematicDrawing &drawing, const KvSchematicComponent &component)
{
    QJsonObject object;
    object.insert(QStringLiteral("componentType"),
                  component.isSwitch ? QStringLiteral("switch") : QStringLiteral("component"));
    object.insert(QStringLiteral("id"), text(component.id));
    object.insert(QStringLiteral("resource"), textArray(component.resources));
    object.insert(QStringLiteral("shapeID"), textArray(component.shapeIds));
    object.insert(QStringLiteral("tooltip"), componentTooltip(drawing, component));
    return object;
}

QJsonObject wireObject(const KvSchematicWire &wire)
{
    QJsonArray shapeIds;
    shapeIds.append(text(wire.shapeId));
    for (const std::string &dot : wire.dotShapeIds)
        shapeIds.append(text(dot));
    QJsonObject object;
    object.insert(QStringLiteral("effectiveName"), text(wire.effectiveName));
    object.insert(QStringLiteral("id"), text(wire.id));
    object.insert(QStringLiteral("shapeID"), shapeIds);
    return object;
}

QString enumText(int code, const char *zero, const char *one, const char *two)
{
    switch (code) {
    case 0:
        return QLatin1String(zero);
    case 1:
        return QLatin1String(one);
    case 2:
        return QLatin1String(two);
    default:
        return QString();
    }
}

void insertRectangle(QJsonObject &object, double x, double y, double width, double height)
{
    object.insert(QStringLiteral("height"), height);
    object.insert(QStringLiteral("width"), width);
    object.insert(QStringLiteral("x"), x);
    object.insert(QStringLiteral("y"), y);
}

QJsonArray pointArray(const std::vector<KvPoint> &points)
{
    QJsonArray array;
    for (const KvPoint &p : points)
        array.append(QJsonObject { { QStringLiteral("x"), p.x }, { QStringLiteral("y"), p.y } });
    return array;
}

void insertShapeFields(QJsonObject &object, const KvShape &shape)
{
    switch (shape.type()) {
    case SHAPE_ELLIPSE: {
        const auto &e = static_cast<const KvShapeEllipse &>(shape);
        object.insert(QStringLiteral("shapeType"), QStringLiteral("ellipse"));
        insertRectangle(object, e.x, e.y, e.width, e.height);
        break;
    }
    case SHAPE_ARC: {
        const auto &a = static_cast<const KvShapeArc &>(shape);
        object.insert(QStringLiteral("shapeType"), QStringLiteral("arc"));
        insertRectangle(object, a.x, a.y, a.width, a.height);
        object.insert(QStringLiteral("startAngle"), a.startAngle);
        object.insert(QStringLiteral("spanAngle"), a.spanAngle);
        break;
    }
    case SHAPE_POLYGON:
    case SHAPE_POLYLINE: {
        const auto &p = static_cast<const KvShapePolyline &>(shape);
        object.insert(QStringLiteral("shapeType"),
                      shape.type() == SHAPE_POLYGON ? QStringLiteral("polygon") : QStringLiteral("polyline"));
        object.insert(QStringLiteral("points"), pointArray(p.points));
        break;
    }
    case SHAPE_TEXT: {
        const auto &t = static_cast<const KvShapeText &>(shape);
        object.insert(QStringLiteral("shapeType"), QStringLiteral("text"));
        object.insert(QStringLiteral("fontSize"), t.fontSize);
        object.insert(QStringLiteral("horizontalAlignment"), enumText(t.horizontalAlignment, "LEFT", "CENTER", "RIGHT"));
        object.insert(QStringLiteral("verticalAlignment"), enumText(t.verticalAlignment, "TOP", "MIDDLE", "BOTTOM"));
        object.insert(QStringLiteral("orientation"), enumText(t.orientation, "LEFT_RIGHT", "TOP_DOWN", "BOTTOM_UP"));
        object.insert(QStringLiteral("text"), text(t.text));
        object.insert(QStringLiteral("x"), t.x);
        object.insert(QStringLiteral("y"), t.y);
        break;
    }
    case SHAPE_IMAGE: {
        const auto &i = static_cast<const KvShapeImage &>(shape);
        object.insert(QStringLiteral("shapeType"), QStringLiteral("image"));
        object.insert(QStringLiteral("path"), text(i.path));
        insertRectangle(object, i.x, i.y, i.width, i.height);
        break;
    }
    default:
        break;
    }
}

QJsonValue styleValue(const KvShapeStyle &style)
{
    if (style == emptyStyle())
        return QJsonObject();
    QJsonObject object;
    object.insert(QStringLiteral("brush"),
                  style.brushColor.empty() ? QJsonValue(QJsonValue::Null)
                                           : QJsonObject { { QStringLiteral("color"), text(style.brushColor) } });
    object.insert(QStringLiteral("pen"),
                  style.pen.color.empty() ? QJsonValue(QJsonValue::Null)
                                          : QJsonObject { { QStringLiteral("color"), text(style.pen.color) },
                                                          { QStringLiteral("width"), style.pen.width } });
    return object;
}

std::string compactText(const QJsonDocument &document)
{
    return document.toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

std::string schematicToJson(const KvSchematicData &data)
{
    const KvSchematicDrawing &drawing = data.drawing;
    QJsonArray components;
    for (const KvSchematicComponent &component : drawing.components)
        components.append(componentObject(drawing, component));
    QJsonArray shapes;
    for (const std::string &id : drawing.shapeOrder) {
        QJsonObject object;
        object.insert(QStringLiteral("id"), text(id));
        if (const KvShape *shape = drawing.shape(id))
            insertShapeFields(object, *shape);
        shapes.append(object);
    }
    QJsonArray wires;
    for (const KvSchematicWire &wire : drawing.wires)
        wires.append(wireObject(wire));
    QJsonObject root;
    root.insert(QStringLiteral("components"), components);
    root.insert(QStringLiteral("shapes"), shapes);
    root.insert(QStringLiteral("wires"), wires);
    return compactText(QJsonDocument(root));
}

std::string schematicStylesToJson(const KvSchematicData &data)
{
    QJsonArray sets;
    for (const KvNamedStyleSet &set : data.styleSets) {
        QJsonObject object;
        object.insert(QStringLiteral("id"), text(set.name));
        object.insert(QStringLiteral("styleError"), styleValue(set.styleError));
        object.insert(QStringLiteral("styleNormal"), styleValue(set.styleNormal));
        object.insert(QStringLiteral("styleSelectable"), styleValue(set.styleSelectable));
        object.insert(QStringLiteral("styleSelected"), styleValue(set.styleSelected));
        sets.append(object);
    }
    return compactText(QJsonDocument(sets));
}

} // namespace orvia::config_toolkit::schematic
