/*
 * Streams a drawing file through an XML reader and returns its shapes, components and wires, or an
 * error. startElement pushes a descriptor for a shape element, the elements inside it fill the
 * innermost descriptor, and endElement pops it and builds the shape. shapeLists runs beside that
 * stack with one list per open instance, so that finishInstance knows its members. endDocument
 * moves the drawing to its origin and sorts it, so it has to run after the last element and before
 * takeDrawing. Refusals are thrown as KvXmlParseException, which readShapeFile turns into the
 * error result.
 */
#include "toolkit/schematic/KvShapeFileReader.h"

#include "base/KvXmlEntityCheck.h"
#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "toolkit/devicedb/KvXmlParseException.h"
#include "toolkit/schematic/KvDrawingFileLimits.h"
#include "toolkit/schematic/KvDrawingFilter.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QVector>
#include <QXmlStreamReader>

#include <algorithm>
#include <stdexcept>

namespace orvia::config_toolkit::schematic {

namespace {

using xml_utils::KvXmlParseException;
using ShapeBuilder = std::function<std::unique_ptr<KvShape>(KvShapeDescriptor &)>;

QString trShapeFileReader(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::schematic::KvShapeFileReader", text);
}

const QSet<QString> &pointElements()
{
    static const QSet<QString> names { QStringLiteral("Location"), QStringLiteral("Point"), QStringLiteral("Point1"),
                                       QStringLiteral("Point2") };
    return names;
}

// These kinds are opened and closed like shapes but build nothing. Their descriptor catches the
// points, sizes and brushes inside them, which would otherwise land on the enclosing shape.
const QSet<QString> &skippedKinds()
{
    static const QSet<QString> names { QStringLiteral("RoundedRectangle"), QStringLiteral("GroupedShape"),
                                       QStringLiteral("Image"),            QStringLiteral("SheetConnector"),
                                       QStringLiteral("Terminal"),         QStringLiteral("TableShape"),
                                       QStringLiteral("BezierCurve") };
    return names;
}

bool isSwitchKind(const QString &component)
{
    return component == QLatin1String("swhv") || component == QLatin1String("swh")
        || component == QLatin1String("swh_darkbg");
}

// Finds a name with a range anywhere in the text: data[7:0] is a bus, data[3] is not.
const QRegularExpression &busPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\w+\\[\\d+:\\d+\\]"));
    return pattern;
}

// The keys also decide which elements startElement and endElement treat as shapes, so a new kind
// needs an entry here. Instance builds nothing because its members were added as they ended;
// finishInstance turns it into a component.
const QHash<QString, ShapeBuilder> &shapeFactory()
{
    static const QHash<QString, ShapeBuilder> factory {
        { QStringLiteral("Instance"), [](KvShapeDescriptor &) { return std::unique_ptr<KvShape>(); } },
        { QStringLiteral("Wire"), [](KvShapeDescriptor &d) { return d.buildLine(); } },
        { QStringLiteral("Line"), [](KvShapeDescriptor &d) { return d.buildLine(); } },
        { QStringLiteral("Rectangle"), [](KvShapeDescriptor &d) { return d.buildRectangle(); } },
        { QStringLiteral("ClosedShape"), [](KvShapeDescriptor &d) { return d.buildClosedShape(); } },
        { QStringLiteral("Ellipse"), [](KvShapeDescriptor &d) { return d.buildEllipse(); } },
        { QStringLiteral("Arc"), [](KvShapeDescriptor &d) { return d.buildArc(); } },
        { QStringLiteral("Annotation"), [](KvShapeDescriptor &d) { return d.buildText(); } },
    };
    return factory;
}

QHash<QString, QString> toHash(const std::unordered_map<std::string, std::string> &map)
{
    QHash<QString, QString> hash;
    hash.reserve(int(map.size()));
    for (const auto &entry : map)
        hash.insert(QString::fromStdString(entry.first), QString::fromStdString(entry.second));
    return hash;
}

// The element names the reader acts on, made once, so that reading them takes no new string.
const QVector<QString> &knownElementNames()
{
    static const QVector<QString> names = [] {
        QVector<QString> list;
        for (const char *name : { "Location", "Point", "Point1", "Point2", "Size", "Angles", "Outline", "Fill",
                                  "SolidBrush", "TextAlignment", "Font", "Vertical", "Text", "ShapeTags" })
            list.append(QString::fromLatin1(name));
        for (const QString &name : skippedKinds())
            list.append(name);
        for (auto it = shapeFactory().keyBegin(); it != shapeFactory().keyEnd(); ++it)
            list.append(*it);
        return list;
    }();
    return names;
}

// Returns a reference into the static list or to other, so a known name needs no new string. The
// result for an unknown name holds until the next unknown one overwrites other.
const QString &elementName(const QStringRef &name, QString &other)
{
    for (const QString &known : knownElementNames()) {
        if (name == known)
            return known;
    }
    other = name.toString();
    return other;
}

QString attribute(const QXmlStreamAttributes &attributes, const char *name)
{
    return attributes.value(QLatin1String(name)).toString();
}

KvSchematicDrawing readDrawing(const QString &fileName,
                               const std::unordered_map<std::string, std::string> &resourceNames,
                               const std::unordered_map<std::string, std::string> &tooltips)
{
    QFile file(fileName);
    KvDrawingFileLimits limits(fileName);
    QString openFailure;
    if (!limits.open(file, &openFailure))
        throw KvXmlParseException(trShapeFileReader("Could not open file: %1").arg(openFailure));
    // Tested before the XML reader exists, so a file refused for its entities is not parsed at
    // all.
    if (declaresXmlEntities(file))
        throw KvXmlParseException(xmlEntitiesRefusedMessage(fileName));
    KvShapeFileReader shapeReader(resourceNames, tooltips, fileName);
    QXmlStreamReader reader(&file);
    QString otherName;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            limits.enterElement();
            shapeReader.startElement(elementName(reader.name(), otherName), reader.attributes());
            break;
        case QXmlStreamReader::EndElement:
            limits.leaveElement();
            shapeReader.endElement(elementName(reader.name(), otherName), reader.lineNumber());
            break;
        case QXmlStreamReader::Characters:
            if (shapeReader.takesCharacters())
                shapeReader.characters(reader.text().toString());
            break;
        case QXmlStreamReader::EndDocument:
            shapeReader.endDocument();
            break;
        default:
            break;
        }
    }
    // A file that stops too early is tolerated, and the shapes finished up to there are returned;
    // other XML errors discard the drawing.
    if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        throw KvXmlParseException(trShapeFileReader("Error encountered during parsing: %1").arg(reader.errorString()));
    return shapeReader.takeDrawing();
}

} // namespace

KvShapeFileReader::KvShapeFileReader(const std::unordered_map<std::string, std::string> &resourceNames,
                                     const std::unordered_map<std::string, std::string> &tooltips,
                                     const QString &fileName)
    : resourceNames(toHash(resourceNames))
    , tooltips(toHash(tooltips))
    , fileName(fileName)
    , maxIds(devicedb::KvDeviceDbLimits::current().maxDrawingShapes)
{
    // This base list takes the shapes outside any instance and makes shapeLists.back() valid from
    // the start.
    shapeLists.emplace_back();
}

// Shapes, solder dots, components and wires draw from one counter, so an id is unique across them
// and one limit covers them all. A text that ends up not drawn has used an id as well, and an
// instance uses two: one when it opens and one for its component.
QString KvShapeFileReader::nextId()
{
    if (idCounter >= maxIds)
        throw KvXmlParseException(
            devicedb::limitExceeded(
                fileName,
                devicedb::KvDeviceDbLimits::refusal(
                    trShapeFileReader("The drawing has more than %1 shapes, components and wires").arg(maxIds),
                    devicedb::KvDeviceDbLimits::settingName("maxDrawingShapes")))
                .message());
    return QString::number(idCounter++);
}

KvXmlParseException KvShapeFileReader::overflow(const QString &what) const
{
    // The two-argument arg fills both places in one pass, so a percent sign in the file name
    // cannot be taken for the second placeholder.
    return KvXmlParseException(
        trShapeFileReader("Error encountered during parsing: %1").arg(trShapeFileReader("%1: %2").arg(fileName, what)));
}

// Null outside any open element, where points and properties are then ignored. Callers must finish
// with the pointer before openElements changes; beginShape reads what it needs and pushes last.
KvShapeDescriptor *KvShapeFileReader::innermost()
{
    return openElements.empty() ? nullptr : &openElements.back();
}

void KvShapeFileReader::startElement(const QString &name, const QXmlStreamAttributes &attributes)
{
    if (pointElements().contains(name)) {
        if (KvShapeDescriptor *open = innermost()) {
            const KvPoint point { drawingNumber(attribute(attributes, "x")),
                                  drawingNumber(attribute(attributes, "y")) };
            open->addPoint(point, attribute(attributes, "solderDot").toUpper() == QLatin1String("TRUE"));
        }
    } else if (name == QLatin1String("Size") || name == QLatin1String("Angles") || name == QLatin1String("Outline")
               || name == QLatin1String("Fill") || name == QLatin1String("SolidBrush")
               || name == QLatin1String("TextAlignment") || name == QLatin1String("Font")
               || name == QLatin1String("Vertical")) {
        readPropertyElement(name, attributes);
    } else if (name == QLatin1String("Text")) {
        inText = true;
    } else if (name == QLatin1String("ShapeTags")) {
        inShapeTags = true;
    } else if (skippedKinds().contains(name)) {
        // The entry takes no id, so skipped kinds do not count against maxIds. A shape nested in
        // one without its own zorder starts from this -1.
        openElements.emplace_back(QString(), QString(), name, -1, QString());
    } else if (shapeFactory().contains(name)) {
        beginShape(name, attributes);
    }
}

void KvShapeFileReader::readPropertyElement(const QString &name, const QXmlStreamAttributes &attributes)
{
    KvShapeDescriptor *open = innermost();
    if (!open)
        return;
    auto &properties = open->properties;
    if (name == QLatin1String("Size")) {
        properties[QStringLiteral("width")] = attribute(attributes, "width");
        properties[QStringLiteral("height")] = attribute(attributes, "height");
    } else if (name == QLatin1String("Angles")) {
        properties[QStringLiteral("start")] = attribute(attributes, "start");
        properties[QStringLiteral("sweep")] = attribute(attributes, "sweep");
    } else if (name == QLatin1String("Outline")) {
        properties[QStringLiteral("weight")] = attribute(attributes, "weight");
        // The flag tells the SolidBrush that follows which property its colour belongs to. Without
        // a brush the weight stays stored, but styleSet makes no pen from it alone.
        open->hasOutline = true;
    } else if (name == QLatin1String("Fill")) {
        open->hasFill = true;
    } else if (name == QLatin1String("SolidBrush")) {
        open->setColor(attribute(attributes, "color"));
    } else {
        properties[name] = attribute(attributes, "value");
    }
}

void KvShapeFileReader::beginShape(const QString &name, const QXmlStreamAttributes &attributes)
{
    const QString id = nextId();
    const KvShapeDescriptor *open = innermost();
    QString owner;
    if (name == QLatin1String("Wire"))
        owner = attribute(attributes, "effectiveName");
    else if (open)
        owner = open->name();
    const QString zOrderText = attribute(attributes, "zorder");
    double zOrder = 0;
    // A written zorder is read as a whole number, and other text gives 0. Without one, a nested
    // shape lies slightly above its parent, by the number of shapes already finished in the
    // current list: parent 5 with two such shapes gives 5.02.
    if (!zOrderText.isEmpty())
        zOrder = zOrderText.toInt(nullptr, 10);
    else if (open)
        zOrder = open->zOrder + 0.01 * double(shapeLists.back().size());
    KvShapeDescriptor descriptor(id, owner, name, zOrder, attribute(attributes, "component"));
    if (name == QLatin1String("Instance")) {
        // Lower-cased because finishInstance looks the name up in resourceNames and tooltips,
        // where case counts; their keys have to be lower case to be found.
        descriptor.properties[QStringLiteral("name")] = attribute(attributes, "name").toLower();
        // Opens a fresh list for the shapes that end inside this instance, until finishInstance
        // takes it away again.
        shapeLists.emplace_back();
    } else if (name == QLatin1String("Wire")) {
        descriptor.properties[QStringLiteral("effectiveName")] = attribute(attributes, "effectiveName").toLower();
    }
    openElements.push_back(std::move(descriptor));
}

bool KvShapeFileReader::takesCharacters() const
{
    return inText || inShapeTags;
}

void KvShapeFileReader::characters(const QString &text)
{
    KvShapeDescriptor *open = innermost();
    if (!open)
        return;
    if (inText)
        open->properties[QStringLiteral("Text")] = text;
    if (inShapeTags)
        open->tags = text;
}

// Undoes what startElement did for the same name: the flags are cleared, and the kinds that pushed
// a descriptor pop it. Points and properties need no work here, as they were stored when they
// opened.
void KvShapeFileReader::endElement(const QString &name, qint64 line)
{
    if (name == QLatin1String("Text")) {
        inText = false;
    } else if (name == QLatin1String("ShapeTags")) {
        inShapeTags = false;
    } else if (skippedKinds().contains(name)) {
        if (!openElements.empty())
            openElements.pop_back();
    } else if (shapeFactory().contains(name)) {
        finishShape(name, line);
    }
}

void KvShapeFileReader::finishShape(const QString &name, qint64 line)
{
    if (openElements.empty())
        return;
    KvShapeDescriptor descriptor = std::move(openElements.back());
    openElements.pop_back();
    std::unique_ptr<KvShape> shape;
    try {
        shape = shapeFactory().value(name)(descriptor);
    } catch (const std::out_of_range &) {
        // Library data with a shape that has no point is refused like any malformed file, not crashed on.
        throw KvXmlParseException(trShapeFileReader("Error encountered during parsing: %1")
                                      .arg(trShapeFileReader("%1 without a point at line %2").arg(name).arg(line)));
    }
    // Merged before the early returns below. A descriptor that included no point still holds the
    // maximum and changes nothing.
    minX = std::min(minX, descriptor.minX);
    minY = std::min(minY, descriptor.minY);
    // Must come before the null test, because an instance builds no shape and would be dropped
    // there without becoming a component.
    if (name == QLatin1String("Instance")) {
        finishInstance(descriptor);
        return;
    }
    if (!shape)
        return;
    // drawingNumber lets only finite values in, yet a sum such as x + width can still overflow to
    // infinity.
    if (!hasFiniteGeometry(*shape))
        throw overflow(trShapeFileReader("The coordinates of %1 at line %2 are too large to draw.").arg(name).arg(line));
    // Ownership moves to shapes below. The plain pointer stays valid because the shape object
    // itself does not move, and finishInstance later uses it to set tooltips and read ids.
    KvShape *added = shape.get();
    const std::string shapeId = shape->id;
    addShape(std::move(shape), descriptor.styleSet());
    shapeLists.back().push_back(added);
    if (name == QLatin1String("Wire"))
        finishWire(descriptor, shapeId);
}

std::shared_ptr<const KvShapeStyleSet> KvShapeFileReader::sharedSet(const KvShapeStyleSet &set)
{
    // Looking up a new look inserts a null pointer, which is filled through the reference; later
    // shapes with an equal look get the same object.
    std::shared_ptr<const KvShapeStyleSet> &shared = parsedSets[set];
    if (!shared)
        shared = std::make_shared<const KvShapeStyleSet>(set);
    return shared;
}

void KvShapeFileReader::addShape(std::unique_ptr<KvShape> shape, const KvShapeStyleSet &parsed)
{
    shape->setStyleSet(stateParsedMotif, sharedSet(parsed));
    shapes.push_back(std::move(shape));
}

void KvShapeFileReader::finishInstance(const KvShapeDescriptor &descriptor)
{
    const std::vector<KvShape *> members = std::move(shapeLists.back());
    // The base list is emptied but kept, so that back() still has a list to return. A nested
    // instance had its own list, so its shapes are not members of the outer one.
    if (shapeLists.size() > 1)
        shapeLists.pop_back();
    else
        shapeLists.back().clear();
    const QString instance = descriptor.name();
    const QString resource = resourceNames.value(instance);
    const QString tooltip = tooltips.value(instance);
    // An instance without a tooltip text leaves its members with the tooltip they were built with.
    if (!tooltip.isEmpty()) {
        const std::string text = tooltip.toStdString();
        for (KvShape *member : members)
            member->tooltip = text;
    }
    KvSchematicComponent component;
    component.id = nextId().toStdString();
    component.shapeIds.reserve(members.size());
    for (const KvShape *member : members)
        component.shapeIds.push_back(member->id);
    if (!resource.isEmpty())
        component.resources.push_back(resource.toStdString());
    component.tags = descriptor.tags.toStdString();
    component.isSwitch = isSwitchKind(descriptor.component);
    components.push_back(std::move(component));
}

void KvShapeFileReader::finishWire(const KvShapeDescriptor &descriptor, const std::string &shapeId)
{
    KvSchematicWire wire;
    // A dot sorts one level above its wire and takes the wire's style. It goes into shapes but not
    // into shapeLists, so a wire inside an instance adds its line to the component's shape ids and
    // not its dots.
    for (const KvPoint &point : descriptor.solderDots) {
        auto dot = std::make_unique<KvShapeEllipse>(nextId().toStdString(), std::string(), descriptor.zOrder + 1,
                                                    std::string(), point, 1.5);
        wire.dotShapeIds.insert(dot->id);
        addShape(std::move(dot), descriptor.styleSet());
    }
    const QString effectiveName = descriptor.property(QStringLiteral("effectiveName"));
    wire.effectiveName = effectiveName.toStdString();
    wire.isBus = busPattern().match(effectiveName).hasMatch();
    wire.shapeId = shapeId;
    wire.id = nextId().toStdString();
    wires.push_back(std::move(wire));
}

void KvShapeFileReader::endDocument()
{
    // A drawing in which no builder recorded a point has no origin to move to; it stays where it is.
    if (minX != std::numeric_limits<double>::max() && minY != std::numeric_limits<double>::max()) {
        // The smallest recorded x and y become 0: with minX -20 and minY 30, a point (10, 50) goes
        // to (30, 20). The geometry is checked again because the shift itself can overflow.
        for (auto &shape : shapes) {
            shape->translate(-minX, -minY);
            if (!hasFiniteGeometry(*shape))
                throw overflow(trShapeFileReader("The coordinates lie too far apart to move the drawing to its origin."));
        }
    }
    // Lower zOrder comes first, and the stable sort keeps shapes of equal zOrder in the order they
    // were added.
    std::stable_sort(shapes.begin(), shapes.end(),
                     [](const std::unique_ptr<KvShape> &a, const std::unique_ptr<KvShape> &b) {
                         return a->zOrder < b->zOrder;
                     });
}

// Moves the collected lists out and leaves the reader without them, so it is called once, at the
// end.
KvSchematicDrawing KvShapeFileReader::takeDrawing()
{
    return KvSchematicDrawing(std::move(components), std::move(wires), std::move(shapes));
}

KvResultOrError<KvSchematicDrawing> readShapeFile(const QString &fileName,
                                                  const std::unordered_map<std::string, std::string> &resourceNames,
                                                  const std::unordered_map<std::string, std::string> &tooltips,
                                                  const std::function<bool(const std::string &)> &filter)
{
    try {
        KvSchematicDrawing drawing = readDrawing(fileName, resourceNames, tooltips);
        // Without a filter the device is taken to have everything the drawing shows.
        const std::function<bool(const std::string &)> copied = filter;
        // A std::function that holds nothing throws when called, so copied is tested first;
        // without a filter the predicate answers false for any name.
        filterDrawing(
            drawing, [copied](std::string name) { return copied && copied(name); }, resourceNames);
        drawing.applyUsageStyles();
        return drawing;
    } catch (const KvXmlParseException &exception) {
        // KvXmlParseException alone becomes an error result; other exceptions pass through to the
        // caller.
        return KvError::fromException(exception, -1);
    }
}

} // namespace orvia::config_toolkit::schematic
