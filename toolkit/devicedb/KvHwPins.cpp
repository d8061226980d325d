/*
 * Reads a die's pins file into two maps, pads by name and packages by name. Reading goes down the
 * XML tree with a function per level, from the root through the Pads and Packages lists to single
 * pads, packages and pins. Attributes of an element are taken first and its children visited
 * afterwards, since visiting moves the reader. Package pins refer to pads by name, and these names
 * are not looked up in the pad map here.
 */
#include "toolkit/devicedb/KvHwPins.h"

#include "toolkit/devicedb/KvLayoutReader.h"

#include <QStringList>

namespace orvia::config_toolkit::korpa_arch {

namespace {

using namespace devicedb::layout;

KvHwPadFunction readFixedFunction(QXmlStreamReader &reader)
{
    static const QMetaEnum types = QMetaEnum::fromType<KvHwPadFunction::FunctionType>();
    KvHwPadFunction function;
    function.type
        = KvHwPadFunction::FunctionType(enumAttribute(reader, types, "type", "Unrecognized FixedFunction type %1"));
    function.sel = intAttribute(reader, "sel");
    function.define = textAttribute(reader, "define");
    function.connection = readHwSignalConnection(reader, reader.attributes());
    return function;
}

KvHwPad readPad(QXmlStreamReader &reader)
{
    static const QMetaEnum types = QMetaEnum::fromType<KvHwPad::PadType>();
    KvHwPad pad;
    pad.number = intAttribute(reader, "number");
    pad.name = textAttribute(reader, "name");
    pad.type = KvHwPad::PadType(enumAttribute(reader, types, "type", "Unrecognized pad type %1"));
    pad.io_supply = textAttribute(reader, "io_supply");
    // Both port attributes are optional, and the fallback -1 cannot be confused with a port or pin
    // numbered 0.
    pad.port = intAttributeOr(reader, "port", -1);
    pad.port_pin = intAttributeOr(reader, "port_pin", -1);
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("FixedFunction"))
            pad.functions.push_back(readFixedFunction(reader));
        // A fixed function has its data in attributes, so the reader has not moved and the child
        // is reported as not consumed.
        return false;
    });
    return pad;
}

// Keys each pad by its own name. A repeated name raises an error and the first pad stays; names
// are compared exactly, so case matters.
std::map<QString, KvHwPad> readPads(QXmlStreamReader &reader)
{
    std::map<QString, KvHwPad> pads;
    forEachChild(reader, [&](const QStringRef &name) {
        if (name != QLatin1String("Pad"))
            return false;
        KvHwPad pad = readPad(reader);
        if (pads.count(pad.name))
            reader.raiseError(tr("Duplicate pad %1").arg(pad.name));
        else
            pads.emplace(pad.name, std::move(pad));
        return true;
    });
    return pads;
}

// "P6.3" and "P6.03" read as "P6[3]"; any other name is kept as written.
QString normalisedPinName(const QString &name)
{
    if (!name.contains(QLatin1Char('.')))
        return name;
    const QStringList parts = name.split(QLatin1Char('.'));
    bool ok = false;
    // Only a name with exactly two parts and a decimal second part is rewritten. P6.03 splits into
    // P6 and 03, the number parses as 3, and the leading zero is gone in P6[3]. A.1.2 has three
    // parts and P6.x has no number, so ok stays false and the name is returned unchanged.
    const int number = parts.size() == 2 ? parts.at(1).toInt(&ok, 10) : 0;
    return ok ? QStringLiteral("%1[%2]").arg(parts.at(0), QString::number(number)) : name;
}

KvHwPackagePin readPackagePin(QXmlStreamReader &reader)
{
    KvHwPackagePin pin;
    pin.name = normalisedPinName(textAttribute(reader, "name"));
    pin.position = textAttribute(reader, "position");
    // One attribute fills both positions.
    pin.position2 = pin.position;
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Pad"))
            pin.pads.push_back(textAttribute(reader, "name"));
        return false;
    });
    return pin;
}

KvHwPinPackage readPackage(QXmlStreamReader &reader)
{
    static const QMetaEnum layouts = QMetaEnum::fromType<KvHwPinPackage::LayoutType>();
    KvHwPinPackage package;
    package.name = textAttribute(reader, "name");
    package.layout
        = KvHwPinPackage::LayoutType(enumAttribute(reader, layouts, "layout", "Unrecognized layout type %1"));
    package.x = intAttribute(reader, "x");
    package.y = intAttribute(reader, "y");
    forEachChild(reader, [&](const QStringRef &name) {
        if (name != QLatin1String("Pin"))
            return false;
        package.pins.push_back(readPackagePin(reader));
        return true;
    });
    return package;
}

// Treats a repeated package name as readPads treats a repeated pad: an error, with the first one
// kept.
std::map<QString, KvHwPinPackage> readPackages(QXmlStreamReader &reader)
{
    std::map<QString, KvHwPinPackage> packages;
    forEachChild(reader, [&](const QStringRef &name) {
        if (name != QLatin1String("Package"))
            return false;
        KvHwPinPackage package = readPackage(reader);
        if (packages.count(package.name))
            reader.raiseError(tr("Duplicate package %1").arg(package.name));
        else
            packages.emplace(package.name, std::move(package));
        return true;
    });
    return packages;
}

void readPinsRoot(QXmlStreamReader &reader, KvHwPins &record)
{
    if (!checkXmlVersion(reader))
        return;
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Pads")) {
            record.pads = readPads(reader);
            return true;
        }
        if (name == QLatin1String("Packages")) {
            // Assigned as a whole, so a second Packages element replaces the map of the first, and
            // duplicates are found only within one element.
            record.packages = readPackages(reader);
            return true;
        }
        return false;
    });
}

} // namespace

KvResultOrError<std::shared_ptr<KvHwPins>> readHwPins(const QString &path, bool validate)
{
    static const QString schema = QStringLiteral(":/dtd/kvdatapins_v1.xsd");
    ReadOptions options;
    options.rootName = "Pins";
    return readLayoutFile<KvHwPins>(path, validate, schema, options, readPinsRoot);
}

} // namespace orvia::config_toolkit::korpa_arch
