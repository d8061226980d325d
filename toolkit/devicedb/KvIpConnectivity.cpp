/*
 * Turns an ArchIP XML file into a KvIpConnectivity record. readIpConnectivity gives readArchIp to
 * readLayoutFileThrowing; readArchIp checks the version, takes the root's attributes and then
 * passes its child elements to one small reader per element kind. These readers return finished
 * records by value and share nothing but the stream reader, whose position decides which element
 * they see. Bad enum texts and versions leave through KvXmlParseException rather than a return
 * value.
 */
#include "toolkit/devicedb/KvIpConnectivity.h"

#include "toolkit/devicedb/KvLayoutReader.h"
#include "toolkit/devicedb/KvXmlUtils.h"

namespace orvia::config_toolkit::korpa_orvia {

namespace {

using namespace devicedb::layout;
using xml_utils::KvXmlParseException;
using xml_utils::parseXmlBool;

// A text attribute, or the fallback when it is missing or empty.
QString textOr(const QXmlStreamReader &reader, const char *name, const QString &fallback)
{
    const QString text = textAttribute(reader, name);
    return text.isEmpty() ? fallback : text;
}

// The fallback stands in for a missing attribute only; unlike in textOr, a present but empty one
// goes to parseXmlBool.
bool boolOr(const QXmlStreamReader &reader, const char *name, bool fallback)
{
    const QStringRef text = reader.attributes().value(QLatin1String(name));
    return reader.attributes().hasAttribute(QLatin1String(name)) ? parseXmlBool(text) : fallback;
}

// convert reports through its bool whether it knew the text, and its int result becomes the Enum.
// For an unknown text the message is thrown with the text in place of %1, so a direction of
// "sideways" fails with "Unrecognized direction sideways". Enum can't be deduced from the
// arguments, so callers name it.
template<typename Enum>
Enum enumOrThrow(const QXmlStreamReader &reader, const char *name, int (*convert)(const QString &, bool *),
                 const char *message)
{
    const QString text = textAttribute(reader, name);
    bool ok = false;
    const int value = convert(text, &ok);
    if (!ok)
        throw KvXmlParseException(tr(message).arg(text));
    return Enum(value);
}

KvFitSignalType signalType(const QXmlStreamReader &reader)
{
    return enumOrThrow<KvFitSignalType>(reader, "type", fitter::fitlib::fitSignalTypeFromString,
                                        "Unrecognized signal type %1");
}

KvFitDirection direction(const QXmlStreamReader &reader)
{
    return enumOrThrow<KvFitDirection>(reader, "direction", fitter::fitlib::fitDirectionFromString,
                                       "Unrecognized direction %1");
}

KvIpConnRegister readRegister(QXmlStreamReader &reader)
{
    KvIpConnRegister reg;
    reg.name = textAttribute(reader, "name");
    reg.mask = textAttribute(reader, "mask");
    reg.control = enumOrThrow<KvFitRegisterControl>(reader, "control", fitter::fitlib::fitRegisterControlFromString,
                                                    "Unrecognized register control type %1");
    return reg;
}

KvIpConnPort readPort(QXmlStreamReader &reader)
{
    KvIpConnPort port;
    port.name = textAttribute(reader, "name");
    // name has to be set before this, as it is the fallback: a port named "out" without
    // display_name gets the displayName "out".
    port.displayName = textOr(reader, "display_name", port.name);
    port.width = textAttribute(reader, "width");
    port.type = signalType(reader);
    port.direction = direction(reader);
    port.routable = boolOr(reader, "routable", false);
    return port;
}

KvIpConnMux readMux(QXmlStreamReader &reader)
{
    KvIpConnMux mux;
    // The mux's own attributes must be read before forEachChild: attributes() belongs to the
    // reader's current token, and the loop below moves on to the child elements. The same order
    // holds in the other readers here that have children.
    mux.name = textAttribute(reader, "name");
    mux.count = textAttribute(reader, "count");
    mux.capacity = textAttribute(reader, "capacity");
    mux.type = signalType(reader);
    mux.bidirectional = boolOr(reader, "bidirectional", false);
    // The two flags have opposite defaults: a mux that states neither is physical and not
    // bidirectional.
    mux.physical = boolOr(reader, "physical", true);
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Input")) {
            // A missing or empty count becomes the text "0", whereas a missing wire or value has
            // no substitute.
            mux.inputs.push_back({ textAttribute(reader, "name"), textOr(reader, "count", QStringLiteral("0")),
                                   textAttribute(reader, "wire"), textAttribute(reader, "value") });
        } else if (name == QLatin1String("Output")) {
            // generateCode stays text like the other values, so its default is the string "true"
            // and not a bool; boolOr would lose anything but a plain truth value.
            mux.outputs.push_back({ textAttribute(reader, "name"), textOr(reader, "count", QStringLiteral("0")),
                                    textAttribute(reader, "wire"), textAttribute(reader, "register"),
                                    textAttribute(reader, "shift"), textAttribute(reader, "mask"),
                                    textAttribute(reader, "define"),
                                    textOr(reader, "generateCode", QStringLiteral("true")) });
        }
        return false;
    });
    return mux;
}

KvIpConnSwitch readSwitch(QXmlStreamReader &reader)
{
    KvIpConnSwitch connection;
    connection.name = textAttribute(reader, "name");
    connection.type = signalType(reader);
    connection.inputWire = textAttribute(reader, "inputWire");
    connection.outputWire = textAttribute(reader, "outputWire");
    // One switch may carry several Register elements; they are kept in document order.
    // readRegister takes attributes only, so false is right for them too.
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Register"))
            connection.registers.push_back(readRegister(reader));
        return false;
    });
    return connection;
}

KvIpConnTerm readTerm(QXmlStreamReader &reader)
{
    KvIpConnTerm term;
    term.name = textAttribute(reader, "name");
    term.displayName = textOr(reader, "display_name", term.name);
    term.wire = textAttribute(reader, "wire");
    term.direction = direction(reader);
    term.type = signalType(reader);
    return term;
}

KvIpConnBlock readBlock(QXmlStreamReader &reader)
{
    KvIpConnBlock block;
    block.type = textAttribute(reader, "type");
    block.displayName = textAttribute(reader, "display_name");
    block.displayPath = textAttribute(reader, "display_path");
    block.count = textAttribute(reader, "count");
    // Term elements become full records, while a DependentBlock leaves just its type text in the
    // list.
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Term"))
            block.terms.push_back(readTerm(reader));
        else if (name == QLatin1String("DependentBlock"))
            block.dependentBlocks.append(textAttribute(reader, "type"));
        return false;
    });
    return block;
}

KvIpConnInclude readInclude(QXmlStreamReader &reader)
{
    KvIpConnInclude include;
    include.refName = textAttribute(reader, "refName");
    include.refVer = intAttribute(reader, "refVer");
    include.count = textAttribute(reader, "count");
    // No fallback applies here, unlike in boolOr: a missing subBlock reaches parseXmlBool as an
    // empty text.
    include.subBlock = parseXmlBool(reader.attributes().value(QLatin1String("subBlock")));
    forEachChild(reader, [&](const QStringRef &name) {
        // The including side's wire is the key, and QHash::insert overwrites, so when two
        // Connection elements name the same wire the later one wins.
        if (name == QLatin1String("Connection"))
            include.connections.insert(
                textAttribute(reader, "wire"),
                { textAttribute(reader, "ref_port"), textOr(reader, "valid", QStringLiteral("true")) });
        return false;
    });
    return include;
}

std::shared_ptr<KvIpConnectivity> readArchIp(QXmlStreamReader &reader)
{
    const QString versionText = textAttribute(reader, "xml_version");
    bool ok = false;
    const int version = versionText.toInt(&ok, 10);
    // The version is tested before anything else is read, so a newer layout is refused rather than
    // half understood. "1" passes; "2", "1.0" and an empty text throw, the last two because toInt
    // clears ok.
    if (!ok || version > 1)
        throw KvXmlParseException(tr("Unsupported version %1").arg(versionText));
    KvIpConnectivity definition;
    definition.type = textAttribute(reader, "type");
    definition.displayName = textAttribute(reader, "display_name");
    definition.displayPath = textAttribute(reader, "display_path");
    definition.sasName = textAttribute(reader, "sas_name");
    definition.sasVersion = intAttribute(reader, "sas_version");
    // The result tells forEachChild whether the element's children have been read. Register, Port
    // and Wire take attributes only and return false; a new element kind whose reader runs its own
    // forEachChild has to return true.
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Register")) {
            definition.registers.push_back(readRegister(reader));
            return false;
        }
        if (name == QLatin1String("Port")) {
            definition.ports.push_back(readPort(reader));
            return false;
        }
        if (name == QLatin1String("Wire")) {
            definition.wires.push_back({ textAttribute(reader, "name"), textAttribute(reader, "width") });
            return false;
        }
        // These four readers loop over the children themselves, hence the shared true at the end;
        // an unknown element returns false.
        if (name == QLatin1String("Mux"))
            definition.muxes.push_back(readMux(reader));
        else if (name == QLatin1String("Switch"))
            definition.switches.push_back(readSwitch(reader));
        else if (name == QLatin1String("Block"))
            definition.blocks.push_back(readBlock(reader));
        else if (name == QLatin1String("Include"))
            definition.includes.push_back(readInclude(reader));
        else
            return false;
        return true;
    });
    // The record is built as a local and moved to the heap at the end, so an exception on the way
    // leaves no partly filled definition behind.
    return std::make_shared<KvIpConnectivity>(std::move(definition));
}

} // namespace

KvResultOrError<std::shared_ptr<KvIpConnectivity>> readIpConnectivity(const QString &path, bool validate)
{
    // A null budget means that no element count is shared with other files.
    return readIpConnectivity(path, validate, nullptr);
}

KvResultOrError<std::shared_ptr<KvIpConnectivity>> readIpConnectivity(const QString &path, bool validate,
                                                                      qint64 *elementBudget)
{
    static const QString schema = QStringLiteral(":/dtd/kvipconnectivity_v1.xsd");
    // The lambda ignores its argument and reports the path as the caller gave it. Both path and
    // the lambda are used within this call, so capturing by reference holds.
    return readLayoutFileThrowing<KvIpConnectivity>(
        path, validate, schema, "ArchIP", [&](const QString &) { return tr("Could not open file: %1").arg(path); },
        readArchIp, elementBudget);
}

} // namespace orvia::config_toolkit::korpa_orvia
