/*
 * Reads an AMUX bus layout from XML into segments and switches. The public function hands
 * readAmuxBus to the shared layout reader as the callback that fills the record, and each nested
 * element has its own small reader below it. Problems are raised on the stream reader rather than
 * returned, so the helpers still hand back partly filled values after an error.
 */
#include "toolkit/devicedb/KvHwAmuxBus.h"

#include "toolkit/devicedb/KvLayoutReader.h"

namespace orvia::config_toolkit::korpa_arch {

namespace {

using namespace devicedb::layout;

void readSegmentPad(QXmlStreamReader &reader, KvHwAmuxSegment &segment)
{
    const int number = intAttribute(reader, "number");
    const QString name = textAttribute(reader, "name");
    // Pad numbers are unique within one segment: a second pad 3 raises an error and the first name
    // stays in the map.
    if (segment.pads.count(number))
        reader.raiseError(tr("Duplicate AMUX segment pad %1").arg(number));
    else
        segment.pads.emplace(number, name);
}

void readSegmentConnection(QXmlStreamReader &reader, KvHwAmuxSegment &segment)
{
    const QString name = textAttribute(reader, "name");
    const KvHwSignalConnection connection = readHwSignalConnection(reader, reader.attributes());
    // The name is the key, so two connections of one segment may share a target but not a name.
    if (segment.connections.count(name))
        reader.raiseError(tr("Duplicate AMUX connection %1").arg(name));
    else
        segment.connections.emplace(name, connection);
}

KvHwAmuxSegment readSegment(QXmlStreamReader &reader)
{
    KvHwAmuxSegment segment;
    segment.name = textAttribute(reader, "name");
    const QString bus = textAttribute(reader, "bus");
    // A bus ID is exactly one character: "A" is stored as a char, while "AB" or an empty text
    // raises an error and leaves bus at 0.
    if (bus.size() == 1)
        segment.bus = bus.at(0).toLatin1();
    else
        reader.raiseError(tr("Invalid bus ID %1").arg(bus));
    segment.define = textAttribute(reader, "define");
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Pad"))
            readSegmentPad(reader, segment);
        else if (name == QLatin1String("Connection"))
            readSegmentConnection(reader, segment);
        // In this reader a callback returns true where it has walked the element's children
        // itself, and false where it took only attributes or ignored the element.
        return false;
    });
    return segment;
}

KvHwAmuxSwitch readSwitch(const QXmlStreamReader &reader)
{
    // The values fill KvHwAmuxSwitch by position, so they must follow its field order; nearly all
    // are strings, and a swapped pair would still compile.
    return { intAttribute(reader, "number"),  textAttribute(reader, "register"),
             textAttribute(reader, "leftA"),  textAttribute(reader, "leftAMask"),
             textAttribute(reader, "leftB"),  textAttribute(reader, "leftBMask"),
             textAttribute(reader, "rightA"), textAttribute(reader, "rightAMask"),
             textAttribute(reader, "rightB"), textAttribute(reader, "rightBMask") };
}

void readAmuxBus(QXmlStreamReader &reader, KvHwAmuxBus &record)
{
    // On a failed version check the record is left untouched.
    if (!checkXmlVersion(reader))
        return;
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Segments")) {
            // Segments are collected in a local list and moved in at the end, so a second Segments
            // element replaces the first one's entries instead of adding to them.
            std::vector<KvHwAmuxSegment> segments;
            forEachChild(reader, [&](const QStringRef &child) {
                if (child != QLatin1String("Segment"))
                    return false;
                segments.push_back(readSegment(reader));
                return true;
            });
            record.segments = std::move(segments);
            return true;
        }
        if (name == QLatin1String("Switches")) {
            // Filled and moved in like the segments; a repeated Switches element likewise replaces
            // the earlier list.
            std::vector<KvHwAmuxSwitch> switches;
            forEachChild(reader, [&](const QStringRef &child) {
                if (child == QLatin1String("Switch"))
                    switches.push_back(readSwitch(reader));
                return false;
            });
            record.switches = std::move(switches);
            return true;
        }
        return false;
    });
}

} // namespace

KvResultOrError<std::shared_ptr<KvHwAmuxBus>> readHwAmuxBus(const QString &path, bool validate)
{
    static const QString schema = QStringLiteral(":/dtd/kvdataamuxbus_v1.xsd");
    ReadOptions options;
    options.rootName = "AmuxBus";
    return readLayoutFile<KvHwAmuxBus>(path, validate, schema, options, readAmuxBus);
}

} // namespace orvia::config_toolkit::korpa_arch
