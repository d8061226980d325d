/*
 * Converts nets and muxes, with their ports and locked routes, between XML and the netlist's data
 * objects. Each read helper starts on its element's start tag and consumes the element to its end,
 * which the calling loop relies on to find the next sibling. Two mux readers handle the layouts
 * before and from file version 11, and both produce the same "location:name" form, so there is a
 * single writer. Arms are identified by position, and that index also forms part of the key under
 * which a mux stores its locked routes.
 */
#include "toolkit/projmgmt/KvDesignFileElementNetlist.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace orvia::config_toolkit::projmgmt {

using fitter::fitlib::KvFitChipLocation;

namespace {

// An empty text stands for no location; anything else must parse.
KvFitChipLocation optionalLocation(const QString &text)
{
    return text.isEmpty() ? KvFitChipLocation() : KvFitChipLocation::fromString(text);
}

void insertPort(QXmlStreamReader &reader, std::set<KvFitChipLocation> &ports)
{
    // Ports form a set, so a port listed twice is kept once. The name must parse as a location;
    // unlike an arm's common terminal, an empty text gets no special treatment.
    ports.insert(KvFitChipLocation::fromString(xmlAttribute(reader, QStringLiteral("name"))));
    reader.skipCurrentElement();
}

std::map<QString, QString> readDynamicSwitchGroup(QXmlStreamReader &reader)
{
    std::map<QString, QString> group;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("DynamicSwitch"))
            group[xmlAttribute(reader, QStringLiteral("name"))] = xmlAttribute(reader, QStringLiteral("alias"));
        reader.skipCurrentElement();
    }
    return group;
}

std::unique_ptr<KvDesignFileLockedRouteData> readLockedRoute(QXmlStreamReader &reader)
{
    auto route = std::make_unique<KvDesignFileLockedRouteData>();
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Switch")) {
            route->switches.insert(xmlAttribute(reader, QStringLiteral("name")));
            reader.skipCurrentElement();
        } else if (reader.name() == QLatin1String("DynamicSwitchGroup")) {
            // Stored in a local first, because reading the group moves the reader on and the
            // attribute would then be gone. Argument evaluation order gives no guarantee of
            // reading it in time.
            const QString alias = xmlAttribute(reader, QStringLiteral("alias"));
            route->dynamicSwitchGroups.emplace(alias, readDynamicSwitchGroup(reader));
        } else {
            reader.skipCurrentElement();
        }
    }
    return route;
}

std::shared_ptr<KvDesignFileNetData> readNet(QXmlStreamReader &reader)
{
    auto net = std::make_shared<KvDesignFileNetData>();
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Port"))
            insertPort(reader, net->ports);
        else if (reader.name() == QLatin1String("LockedRoute"))
            net->lockedRoute = readLockedRoute(reader);
        else
            reader.skipCurrentElement();
    }
    return net;
}

// Ports go into the returned arm, but routes go into the mux, keyed by common terminal and arm
// index. One arm can thus hold a route for each terminal; a route without a "common" attribute is
// stored under the empty location and applies to the whole arm.
std::shared_ptr<KvDesignFileMuxArmData> readArm(QXmlStreamReader &reader, KvDesignFileMuxData &mux, int index)
{
    auto arm = std::make_shared<KvDesignFileMuxArmData>();
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Port")) {
            insertPort(reader, arm->ports);
        } else if (reader.name() == QLatin1String("LockedRoute")) {
            const KvFitChipLocation common = optionalLocation(xmlAttribute(reader, QStringLiteral("common")));
            mux.lockedRoutes[{common, index}] = readLockedRoute(reader);
        } else {
            reader.skipCurrentElement();
        }
    }
    return arm;
}

std::shared_ptr<KvDesignFileMuxData> readMux(QXmlStreamReader &reader)
{
    auto mux = std::make_shared<KvDesignFileMuxData>();
    mux->name = xmlAttribute(reader, QStringLiteral("location")) + QLatin1Char(':')
        + xmlAttribute(reader, QStringLiteral("name"));
    int index = 0;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Arm")) {
            reader.skipCurrentElement();
            continue;
        }
        auto arm = readArm(reader, *mux, index);
        // An arm without ports is not stored, but it still uses up an index. With ports in the
        // first and third arm only, the keys are 0 and 2, so the remaining arms keep their
        // positions.
        if (!arm->ports.empty()) {
            arm->index = index;
            mux->arms[index] = std::move(arm);
        }
        ++index;
    }
    return mux;
}

// Old files name a mux "location:parameter:name"; the parameter field is dropped.
std::shared_ptr<KvDesignFileMuxData> readLegacyMux(QXmlStreamReader &reader)
{
    auto mux = std::make_shared<KvDesignFileMuxData>();
    QStringList fields = xmlAttribute(reader, QStringLiteral("name")).split(QLatin1Char(':'));
    // "A:P:N" becomes "A:N", the form readMux builds. A name without a colon has no second field
    // and stays whole.
    if (fields.size() > 1)
        fields.removeAt(1);
    mux->name = fields.join(QLatin1Char(':'));
    int index = 0;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Arm")) {
            reader.skipCurrentElement();
            continue;
        }
        auto arm = std::make_shared<KvDesignFileMuxArmData>();
        const QString location = xmlAttribute(reader, QStringLiteral("location"));
        // An arm without a location is stored with no ports, so here every Arm element has an
        // entry in the map.
        if (!location.isEmpty())
            arm->ports.insert(KvFitChipLocation::fromString(location));
        arm->index = index;
        mux->arms[index] = std::move(arm);
        ++index;
        reader.skipCurrentElement();
    }
    return mux;
}

void writePorts(QXmlStreamWriter &writer, const std::set<KvFitChipLocation> &ports)
{
    for (const KvFitChipLocation &port : ports) {
        writer.writeEmptyElement(QStringLiteral("Port"));
        writer.writeAttribute(QStringLiteral("name"), port.text);
    }
}

// Writes nothing for a null route or one without switches, so callers can pass a failed lookup
// straight in. The "common" attribute appears only for a terminal that has names; nets pass null
// because they have no common terminal.
void writeLockedRoute(QXmlStreamWriter &writer, const KvDesignFileLockedRouteData *route,
                      const KvFitChipLocation *common)
{
    if (!route || route->switches.empty())
        return;
    writer.writeStartElement(QStringLiteral("LockedRoute"));
    if (common && !common->names.empty())
        writer.writeAttribute(QStringLiteral("common"), common->text);
    for (const QString &name : route->switches) {
        writer.writeEmptyElement(QStringLiteral("Switch"));
        writer.writeAttribute(QStringLiteral("name"), name);
    }
    for (const auto &[alias, group] : route->dynamicSwitchGroups) {
        writer.writeStartElement(QStringLiteral("DynamicSwitchGroup"));
        writer.writeAttribute(QStringLiteral("alias"), alias);
        for (const auto &[name, switchAlias] : group) {
            writer.writeEmptyElement(QStringLiteral("DynamicSwitch"));
            writer.writeAttribute(QStringLiteral("name"), name);
            writer.writeAttribute(QStringLiteral("alias"), switchAlias);
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

const KvDesignFileLockedRouteData *routeAt(const KvDesignFileMuxData &mux, const KvFitChipLocation &common, int index)
{
    const auto found = mux.lockedRoutes.find({common, index});
    return found == mux.lockedRoutes.end() ? nullptr : found->second.get();
}

// Routes of one arm. With the common terminals known, each gets its own route or else the arm-wide one. Without
// them (a design only read and written back) every stored route goes back under the terminal it was read with,
// so that saving never drops a pinned route.
void writeArmRoutes(QXmlStreamWriter &writer, const KvDesignFileMuxData &mux, int index)
{
    if (mux.commonLocations.empty()) {
        for (const auto &[key, route] : mux.lockedRoutes) {
            if (key.second == index)
                writeLockedRoute(writer, route.get(), &key.first);
        }
        return;
    }
    // A default-constructed location is the key under which readArm files a route without a
    // terminal.
    const KvFitChipLocation wholeArm;
    for (const KvFitChipLocation &common : mux.commonLocations) {
        // The terminal's own route wins over the arm-wide one. An arm-wide route used as fallback
        // is written once for each terminal that lacks its own, with that terminal as "common".
        const KvDesignFileLockedRouteData *route = common.names.empty() ? nullptr : routeAt(mux, common, index);
        if (!route)
            route = routeAt(mux, wholeArm, index);
        writeLockedRoute(writer, route, &common);
    }
}

void writeMux(QXmlStreamWriter &writer, const KvDesignFileMuxData &mux)
{
    // Splits the stored name back into two attributes: "A1:sel" gives location "A1" and name
    // "sel". value() yields an empty text for a missing field, where plain indexing would go out
    // of range.
    const QStringList fields = mux.name.split(QLatin1Char(':'));
    writer.writeStartElement(QStringLiteral("Mux"));
    writer.writeAttribute(QStringLiteral("name"), fields.value(1));
    writer.writeAttribute(QStringLiteral("location"), fields.value(0));
    int index = 0;
    for (const auto &[armIndex, arm] : mux.arms) {
        // Fills gaps in the arm numbering with empty elements, since the file carries no index and
        // a reader counts Arm elements. Keys 0 and 2 give a full arm, an empty one and a full one,
        // which read back as 0 and 2.
        for (; index < armIndex; ++index)
            writer.writeEmptyElement(QStringLiteral("Arm"));
        writer.writeStartElement(QStringLiteral("Arm"));
        writePorts(writer, arm->ports);
        writeArmRoutes(writer, mux, index);
        writer.writeEndElement();
        ++index;
    }
    writer.writeEndElement();
}

} // namespace

void KvDesignFileElementNetlist::readXml(QXmlStreamReader &reader, int fileVersion)
{
    while (reader.readNextStartElement()) {
        // The helpers build complete objects before they are inserted, and the file version picks
        // the mux layout for the entire netlist.
        if (reader.name() == QLatin1String("Net"))
            m_nets.insert(readNet(reader));
        else if (reader.name() == QLatin1String("Mux"))
            m_muxes.insert(fileVersion >= 11 ? readMux(reader) : readLegacyMux(reader));
        else
            reader.skipCurrentElement();
    }
    setModified(false);
}

void KvDesignFileElementNetlist::writeXml(QXmlStreamWriter &writer)
{
    writer.writeStartElement(elementName());
    for (const auto &net : m_nets) {
        // A net without ports is left out together with its locked route, so it does not come back
        // on the next read.
        if (!net || net->ports.empty())
            continue;
        writer.writeStartElement(QStringLiteral("Net"));
        writePorts(writer, net->ports);
        writeLockedRoute(writer, net->lockedRoute.get(), nullptr);
        writer.writeEndElement();
    }
    for (const auto &mux : m_muxes) {
        if (mux)
            writeMux(writer, *mux);
    }
    writer.writeEndElement();
    // Cleared after everything is written, so that the netlist counts as unchanged until the next
    // edit.
    setModified(false);
}

} // namespace orvia::config_toolkit::projmgmt
