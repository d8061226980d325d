/*
 * Turns a block-info XML file into lookup tables that tell, for an instance name, which block,
 * pin, switch or tooltip belongs to it. The read loop passes XML tokens to a small state machine,
 * which gathers one instance at a time and stores it when its end tag arrives. Elements and
 * instances are counted against the drawing limits on the way. Failures travel as exceptions
 * inside the parser and become an error value only at the public entry point. Lookups answer an
 * unknown name with an empty string or -1.
 */
#include "toolkit/schematic/KvBlockInfo.h"

#include "base/KvXmlEntityCheck.h"
#include "toolkit/devicedb/KvXmlParseException.h"
#include "toolkit/schematic/KvDrawingFileLimits.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>

namespace orvia::config_toolkit::schematic {

namespace {

using xml_utils::KvXmlParseException;

QString trBlockInfo(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::schematic::KvBlockInfo", text);
}

// The state of one read: the instance being read and the parameter whose value comes next.
class KvBlockInfoParser
{
public:
    // An Instance start resets what the previous instance left behind, so an instance without a
    // tooltip or port does not inherit its predecessor's. Parameter only remembers the name; the
    // text of the Value inside it arrives later through text().
    void startElement(const QStringRef &name, const QXmlStreamAttributes &attributes)
    {
        if (name == QLatin1String("Instance")) {
            instanceName = attributes.value(QLatin1String("name")).toString();
            ffbType.clear();
            // -1 means that the parameter was not given; storeInstance tests for it.
            index = portNumber = portIndex = -1;
            // Switches are recognised by their component name and not by a parameter, so an
            // instance can be a switch and also have a block or pin entry.
            const QStringRef component = attributes.value(QLatin1String("component"));
            isSwitch = component == QLatin1String("swhv") || component == QLatin1String("swh")
                || component == QLatin1String("swh_darkbg");
            tooltip.clear();
        } else if (name == QLatin1String("Parameter")) {
            parameterName = attributes.value(QLatin1String("name")).toString();
        } else if (name == QLatin1String("Value")) {
            // Only text inside a Value counts, which keeps the white space between tags out of the
            // fields.
            inValue = true;
        }
    }

    void endElement(const QStringRef &name)
    {
        if (name == QLatin1String("Value"))
            inValue = false;
        else if (name == QLatin1String("Instance"))
            storeInstance();
    }

    // Uses the last parameter name seen to pick the field; text under other parameter names is
    // dropped.
    void text(const QStringRef &text)
    {
        if (!inValue)
            return;
        if (parameterName == QLatin1String("FFBType"))
            ffbType = text.toString();
        else if (parameterName == QLatin1String("Index"))
            index = text.toInt(nullptr, 10);
        else if (parameterName == QLatin1String("PortNumber"))
            portNumber = text.toInt(nullptr, 10);
        else if (parameterName == QLatin1String("PortIndex"))
            portIndex = text.toInt(nullptr, 10);
        else if (parameterName == QLatin1String("ToolTip"))
            tooltip = text.toString();
    }

    // Filled by storeInstance and moved out by parseBlockInfo once the read is over.
    KvBlockInfo info;

private:
    // Each table is filled on its own terms, so one instance may land in several or in none. An
    // FFBType "abc" with Index 2 gives the block entry { "abc", 2 }, while an FFBType without an
    // Index gives no block entry. A later instance of the same name overwrites the entries it
    // supplies itself.
    void storeInstance()
    {
        const std::string name = instanceName.toStdString();
        if (!ffbType.isEmpty() && index != -1)
            info.blockEntries[name] = { ffbType.toStdString(), index };
        if (portNumber != -1 && portIndex != -1)
            info.pinEntries[name] = { portNumber, portIndex };
        if (isSwitch)
            info.switches.insert(name);
        // Only the tooltip key is lower-cased; the other tables keep the name as the file spells
        // it, so a lookup must use the matching form.
        if (!tooltip.isEmpty())
            info.tooltips[instanceName.toLower().toStdString()] = tooltip.toStdString();
    }

    QString instanceName;
    QString parameterName;
    bool inValue = false;
    QString ffbType;
    int index = -1;
    int portNumber = -1;
    int portIndex = -1;
    bool isSwitch = false;
    QString tooltip;
};

// Throws KvXmlParseException for a file that cannot be opened, declares entities, breaks a limit
// or is malformed.
KvBlockInfo parseBlockInfo(const QString &path)
{
    QFile file(path);
    KvDrawingFileLimits limits(path);
    QString openFailure;
    if (!limits.open(file, &openFailure))
        throw KvXmlParseException(trBlockInfo("Could not open file: %1").arg(openFailure));
    // The check works on the same open file that the reader takes over from its current position,
    // so it has to come before the reader starts.
    if (declaresXmlEntities(file))
        throw KvXmlParseException(xmlEntitiesRefusedMessage(path));
    KvBlockInfoParser parser;
    QXmlStreamReader reader(&file);
    // atEnd() is also true after a parse error, so the loop stops there and the error is looked at
    // below.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            limits.enterElement();
            // An instance counts twice, as an element and against the separate instance limit.
            if (reader.name() == QLatin1String("Instance"))
                limits.countInstance();
            parser.startElement(reader.name(), reader.attributes());
            break;
        case QXmlStreamReader::EndElement:
            limits.leaveElement();
            parser.endElement(reader.name());
            break;
        case QXmlStreamReader::Characters:
            parser.text(reader.text());
            break;
        default:
            break;
        }
    }
    // A file cut short is accepted, but an instance whose end tag was not reached is lost, because
    // it is stored only at that tag.
    if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        throw KvXmlParseException(trBlockInfo("Error encountered during parsing: %1").arg(reader.errorString()));
    // The result is a member of a local object, which a plain return would copy.
    return std::move(parser.info);
}

} // namespace

std::string KvBlockInfo::ffbType(const std::string &name) const
{
    const auto found = blockEntries.find(name);
    return found == blockEntries.end() ? std::string() : found->second.first;
}

int KvBlockInfo::index(const std::string &name) const
{
    const auto found = blockEntries.find(name);
    // storeInstance never stores an index of -1, so for a parsed file -1 can only mean an unknown
    // name.
    return found == blockEntries.end() ? -1 : found->second.second;
}

int KvBlockInfo::portNumber(const std::string &name) const
{
    const auto found = pinEntries.find(name);
    return found == pinEntries.end() ? -1 : found->second.first;
}

int KvBlockInfo::portIndex(const std::string &name) const
{
    const auto found = pinEntries.find(name);
    return found == pinEntries.end() ? -1 : found->second.second;
}

std::unordered_set<std::string> KvBlockInfo::blockInstanceNames() const
{
    std::unordered_set<std::string> names;
    for (const auto &entry : blockEntries)
        names.insert(entry.first);
    return names;
}

std::unordered_set<std::string> KvBlockInfo::pinInstanceNames() const
{
    std::unordered_set<std::string> names;
    for (const auto &entry : pinEntries)
        names.insert(entry.first);
    return names;
}

// Limit and entity refusals arrive as the same exception type as parse errors, so this one handler
// covers them; other exceptions pass through to the caller.
KvResultOrError<KvBlockInfo> readBlockInfoFile(const QString &path)
{
    try {
        return parseBlockInfo(path);
    } catch (const KvXmlParseException &exception) {
        return KvError::fromException(exception, -1);
    }
}

} // namespace orvia::config_toolkit::schematic
