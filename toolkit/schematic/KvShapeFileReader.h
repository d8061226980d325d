#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvXmlParseException.h"
#include "toolkit/schematic/KvSchematicDrawing.h"
#include "toolkit/schematic/KvShapeDescriptor.h"

#include <QHash>
#include <QString>
#include <QXmlStreamAttributes>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::schematic {

// The state of one read of a block-diagram shape file: one descriptor per open shape element, one shape-id list
// per open instance, and one id counter for shapes, solder dots, components and wires alike.
class KvShapeFileReader
{
public:
    // The file name, when given, goes into the messages of a drawing beyond the limits.
    KvShapeFileReader(const std::unordered_map<std::string, std::string> &resourceNames,
                      const std::unordered_map<std::string, std::string> &tooltips,
                      const QString &fileName = QString());

    void startElement(const QString &name, const QXmlStreamAttributes &attributes);
    // Throws KvXmlParseException when a shape that needs a point has none, or its coordinates overflow.
    void endElement(const QString &name, qint64 line);
    // Whether characters() would keep text now; other text need not be handed over.
    bool takesCharacters() const;
    void characters(const QString &text);
    // Throws KvXmlParseException when moving the drawing to its origin would overflow a coordinate.
    void endDocument();
    // The drawing of what was read; takes the components, wires and shapes.
    KvSchematicDrawing takeDrawing();

private:
    void beginShape(const QString &name, const QXmlStreamAttributes &attributes);
    void readPropertyElement(const QString &name, const QXmlStreamAttributes &attributes);
    void finishShape(const QString &name, qint64 line);
    void finishInstance(const KvShapeDescriptor &descriptor);
    void finishWire(const KvShapeDescriptor &descriptor, const std::string &shapeId);
    void addShape(std::unique_ptr<KvShape> shape, const KvShapeStyleSet &parsed);
    // The file's sets are few: shapes with equal ones share one.
    std::shared_ptr<const KvShapeStyleSet> sharedSet(const KvShapeStyleSet &set);
    // Throws KvXmlParseException once the drawing has used up its ids.
    QString nextId();
    // The failure of a shape whose coordinates overflow, naming the file.
    xml_utils::KvXmlParseException overflow(const QString &what) const;
    KvShapeDescriptor *innermost();

    QHash<QString, QString> resourceNames;
    QHash<QString, QString> tooltips;
    QString fileName;
    qint64 maxIds;
    std::vector<KvSchematicComponent> components;
    std::vector<KvSchematicWire> wires;
    std::vector<std::unique_ptr<KvShape>> shapes;
    std::map<KvShapeStyleSet, std::shared_ptr<const KvShapeStyleSet>> parsedSets;
    std::vector<KvShapeDescriptor> openElements;
    int idCounter = 0;
    bool inText = false;
    bool inShapeTags = false;
    // The shapes drawn directly in each open instance (the outermost list stands for the drawing itself).
    std::vector<std::vector<KvShape *>> shapeLists;
    double minX = std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
};

// Reads a shape file into a drawing, filters out what the device lacks and gives every shape its "used" and
// "unused" looks. "Could not open file: %1" or "Error encountered during parsing: %1" on failure, or a message
// naming the file and the limit when it exceeds one of the device database's limits; a file that ends early
// gives what was completed.
KvResultOrError<KvSchematicDrawing> readShapeFile(const QString &fileName,
                                                  const std::unordered_map<std::string, std::string> &resourceNames,
                                                  const std::unordered_map<std::string, std::string> &tooltips,
                                                  const std::function<bool(const std::string &)> &filter);

} // namespace orvia::config_toolkit::schematic
