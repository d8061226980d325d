/*
 * Reads a module package file into one object that holds the module's outer pins by position and,
 * for each signal connection, the positions of inner pins. The root's attributes are gathered
 * first in a plain package header, the two pin tables are filled from the children, and the
 * constructor then takes the tables over by move. Unknown enumeration texts are reported by
 * throwing KvXmlParseException, so no object is built in that case.
 */
#include "toolkit/devicedb/KvHwModulePinPackage.h"

#include "toolkit/devicedb/KvLayoutReader.h"

namespace orvia::config_toolkit::korpa_orvia {

namespace {

using namespace devicedb::layout;
using xml_utils::KvXmlParseException;

// Collects the positions in file order and keeps repeats. The caller must have read its own
// attributes before this call, since visiting the children moves the reader on.
std::vector<QString> readInnerPins(QXmlStreamReader &reader)
{
    std::vector<QString> positions;
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("InnerPin"))
            positions.push_back(textAttribute(reader, "position"));
        return false;
    });
    return positions;
}

KvHwExternalPin readExternalPin(QXmlStreamReader &reader)
{
    static const QMetaEnum padTypes = QMetaEnum::fromType<KvHwPad::PadType>();
    KvHwExternalPin pin;
    pin.name = textAttribute(reader, "name");
    pin.position = textAttribute(reader, "position");
    pin.position2 = pin.position;
    const QString connection = textAttribute(reader, "moduleConnection");
    // The connection is optional: without it the flag stays false and moduleConnection keeps its
    // default GND, so the flag has to be tested before the value is used.
    if (!connection.isEmpty()) {
        pin.hasModuleConnection = true;
        // For an unknown key keyToValue returns -1, which is no pad type, so ok decides whether
        // the pin is handed on.
        bool ok = false;
        pin.moduleConnection = KvHwPad::PadType(padTypes.keyToValue(connection.toUtf8().constData(), &ok));
        if (!ok)
            throw KvXmlParseException(tr("Unrecognized pad type %1").arg(connection));
    }
    pin.innerPins = readInnerPins(reader);
    return pin;
}

std::shared_ptr<KvHwModulePinPackage> readModulePackage(QXmlStreamReader &reader)
{
    static const QMetaEnum layouts = QMetaEnum::fromType<KvHwPinPackage::LayoutType>();
    KvHwPinPackage header;
    header.name = textAttribute(reader, "name");
    const QString innerPackage = textAttribute(reader, "innerPackage");
    const QString layout = textAttribute(reader, "layout");
    bool ok = false;
    header.layout = KvHwPinPackage::LayoutType(layouts.keyToValue(layout.toUtf8().constData(), &ok));
    if (!ok)
        throw KvXmlParseException(tr("Unrecognized layout type %1").arg(layout));
    header.x = intAttribute(reader, "x");
    header.y = intAttribute(reader, "y");

    QHash<KvHwSignalConnection, std::vector<QString>> internalPins;
    std::unordered_map<QString, KvHwExternalPin> externalPins;
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("ExternalPin")) {
            KvHwExternalPin pin = readExternalPin(reader);
            // The key is copied out because the next call moves from pin. With emplace, the first
            // pin at a position stays when a later one repeats it.
            const QString position = pin.position;
            externalPins.emplace(position, std::move(pin));
            return true;
        }
        if (name == QLatin1String("InternalPin")) {
            const KvHwSignalConnection connection = readHwSignalConnection(reader, reader.attributes());
            // Unlike emplace above, insert replaces: the last InternalPin for a connection wins.
            internalPins.insert(connection, readInnerPins(reader));
            return true;
        }
        return false;
    });
    return std::make_shared<KvHwModulePinPackage>(header, innerPackage, std::move(internalPins),
                                                  std::move(externalPins));
}

} // namespace

KvHwModulePinPackage::KvHwModulePinPackage(const KvHwPinPackage &header, const QString &innerPackage,
                                           QHash<KvHwSignalConnection, std::vector<QString>> &&internalPins,
                                           std::unordered_map<QString, KvHwExternalPin> &&externalPins)
    : name(header.name)
    , layout(header.layout)
    , x(header.x)
    , y(header.y)
    , innerPackage(innerPackage)
    , internalPins(std::move(internalPins))
    , externalPins(std::move(externalPins))
{
}

KvResultOrError<std::shared_ptr<KvHwModulePinPackage>> readHwModulePinPackage(const QString &path, bool validate)
{
    static const QString schema = QStringLiteral(":/dtd/kvmodulepackage_v1.xsd");
    return readLayoutFileThrowing<KvHwModulePinPackage>(
        path, validate, schema, "ModulePackage",
        [&](const QString &error) { return tr("Could not open file %1 : %2").arg(path, error); }, readModulePackage);
}

} // namespace orvia::config_toolkit::korpa_orvia
