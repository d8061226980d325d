/*
 * Keeps the configured personalities and location aliases of a device in memory and moves them to
 * and from the BlockConfig element of a design file. A load runs from readXml through readBlock to
 * createPersonality, which gets each personality from the template manager and stores it with
 * addPersonality, the same entry point that edits use. A save merges the locations of both maps
 * and writes one Block per location, in the nested form that readBlock expects for file versions
 * above 11. Changes to the maps mark the element modified; a finished load or save clears the
 * mark.
 */
#include "toolkit/projmgmt/KvDesignFileElementPersonalities.h"

#include "base/KvStringUtils.h"
#include "toolkit/devicedb/KvHwBlockProfileLookup.h"
#include "toolkit/personalities/IKvPersonalityTemplateMgr.h"
#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamKind.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <set>

namespace orvia::config_toolkit::projmgmt {

using fitter::fitlib::KvFitChipLocation;
using parameters::KvParamKind;
using personalities::KvPersonality;

namespace {

// Locations in an order that ignores case; texts that differ only in case still get their own Block, so that no
// personality is lost on save.
struct LocationOrder
{
    bool operator()(const QString &a, const QString &b) const
    {
        // "a1" sorts before "B2" here, although plain QString order would put "B2" first. "A1" and
        // "a1" fold to 0 and fall through to the exact comparison; with the folded result alone,
        // std::set would take them for one key.
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    }
};

bool isWritten(const parameters::KvParam &param)
{
    // A parameter rejected here is absent from the file, so the next load hands the template
    // manager no value for it. Signal and Mux parameters are left out even when editable.
    return param.editable() && param.kind() != KvParamKind::Signal && param.kind() != KvParamKind::Mux;
}

} // namespace

// The template manager is held as a plain pointer and not deleted here, so it must stay alive for
// as long as readXml may be called.
KvDesignFileElementPersonalities::KvDesignFileElementPersonalities(
    personalities::IKvPersonalityTemplateMgr *templateManager)
    : m_templateManager(templateManager)
{
}

KvDesignFileElementPersonalities::~KvDesignFileElementPersonalities() = default;

void KvDesignFileElementPersonalities::setModified()
{
    // This slot hides the base class's setModified(bool), so the base version has to be named in
    // full, here and in readXml and writeXml.
    IKvDesignFileElement::setModified(true);
}

// The personality must not be null. Its id and signal connection are taken before the move into
// the map empties the pointer, and a duplicate id returns before anything is connected, stored or
// marked.
KvError KvDesignFileElementPersonalities::addPersonality(std::shared_ptr<KvPersonality> personality)
{
    const QString id = personality->id();
    if (m_personalities.count(id))
        return KvError(-1, tr("Personality with id '%1' already exists").arg(id));
    connect(personality.get(), &KvPersonality::modified, this, &KvDesignFileElementPersonalities::setModified);
    m_personalities.emplace(id, std::move(personality));
    setModified();
    return KvError::success();
}

std::shared_ptr<KvPersonality> KvDesignFileElementPersonalities::removePersonality(const QString &id)
{
    const auto found = m_personalities.find(id);
    if (found == m_personalities.end())
        return nullptr;
    // Moved out before the erase so that the object outlives its map entry. The disconnect keeps
    // later changes to the removed personality from marking this element modified.
    std::shared_ptr<KvPersonality> personality = std::move(found->second);
    m_personalities.erase(found);
    disconnect(personality.get(), &KvPersonality::modified, this, &KvDesignFileElementPersonalities::setModified);
    setModified();
    return personality;
}

// The map is keyed by id, so this scans it and compares the location text exactly, case included.
// If several personalities share the text, the first in id order is returned.
std::shared_ptr<KvPersonality> KvDesignFileElementPersonalities::personalityAt(const QString &location) const
{
    for (const auto &entry : m_personalities) {
        if (entry.second->location().text == location)
            return entry.second;
    }
    return nullptr;
}

// The function must not remove the personality it is given: erasing the entry the loop stands on
// would invalidate its iterator.
void KvDesignFileElementPersonalities::forEachPersonality(const std::function<bool(KvPersonality *)> &visit)
{
    for (const auto &entry : m_personalities) {
        if (!visit(entry.second.get()))
            return;
    }
}

std::vector<KvPersonality *> KvDesignFileElementPersonalities::personalitiesAt(const devicedb::KvDcDevice &device,
                                                                              const devicedb::KvHwBlockProfile &profile)
{
    std::vector<KvPersonality *> found;
    for (const auto &entry : m_personalities) {
        // Profiles are compared instead of texts; a personality whose location the lookup cannot
        // resolve on this device is passed over.
        const auto own = devicedb::findHwBlockProfile(device, entry.second->location().text);
        if (own.isSuccess() && own.value() == profile)
            found.push_back(entry.second.get());
    }
    return found;
}

const QStringList &KvDesignFileElementPersonalities::aliases(const QString &location) const
{
    // A static empty list gives the returned reference something lasting to point at when the
    // location has no entry.
    static const QStringList none;
    const auto found = m_aliases.find(location);
    return found == m_aliases.end() ? none : found->second;
}

void KvDesignFileElementPersonalities::setAliases(const QString &location, const QStringList &aliases)
{
    if (aliases == this->aliases(location))
        return;
    QStringList identifiers;
    for (const QString &alias : aliases)
        identifiers.append(toCIdentifier(alias));
    // The stored list holds converted names, so passing the same raw list twice differs from it in
    // the first check and matches only here, after conversion.
    if (identifiers == this->aliases(location))
        return;
    m_aliases[location] = identifiers;
    setModified();
}

// Unlike setAliases, this stores the lists as given, without turning them into C identifiers.
void KvDesignFileElementPersonalities::setAliasMap(const std::map<QString, QStringList> &aliases)
{
    if (aliases == m_aliases)
        return;
    m_aliases = aliases;
    setModified();
}

void KvDesignFileElementPersonalities::readXml(QXmlStreamReader &reader, int fileVersion)
{
    // Blocks are found at any depth, which also reads the group elements of old files. The walk ends at the end tag
    // of its own start tag: a group element may itself be named BlockConfig.
    int depth = 0;
    for (auto token = reader.readNext();; token = reader.readNext()) {
        if (token == QXmlStreamReader::EndElement) {
            // For a Block inside one group element, the group's start raises depth to 1 and its
            // end lowers it to 0, so the next end tag is that of BlockConfig and stops the walk.
            if (depth == 0)
                break;
            --depth;
        } else if (token == QXmlStreamReader::StartElement && reader.name() == QLatin1String("Block")) {
            // readBlock consumes the Block's own end tag, which is why depth is not raised for it.
            readBlock(reader, fileVersion);
        } else if (token == QXmlStreamReader::StartElement) {
            ++depth;
        } else if (token == QXmlStreamReader::EndDocument) {
            reader.raiseError(tr("Unexpected end of document found attempting to find end of %1.")
                                  .arg(QStringLiteral("BlockConfig")));
            break;
        }
        // Asks the reader again instead of testing token, because readBlock has moved it on and
        // may have raised an error.
        if (reader.tokenType() == QXmlStreamReader::Invalid)
            break;
    }
    // addPersonality marked the element modified for each personality loaded; what was just read
    // counts as unmodified.
    IKvDesignFileElement::setModified(false);
}

// Up to version 11 the Block itself carries the alias, template, version and lock reason, with
// Param elements as direct children, so it holds one personality. From version 12 on these sit in
// nested Personality and Alias elements.
void KvDesignFileElementPersonalities::readBlock(QXmlStreamReader &reader, int fileVersion)
{
    const KvFitChipLocation location = KvFitChipLocation::fromString(xmlAttribute(reader, QStringLiteral("location")));
    if (fileVersion > 11) {
        readNestedBlock(reader, location);
        return;
    }
    const QString alias = xmlAttribute(reader, QStringLiteral("alias"));
    if (!alias.isEmpty())
        m_aliases[location.text].append(alias);
    const QString templateId = xmlAttribute(reader, QStringLiteral("template"));
    const KvVersion version = readVersion(reader);
    const QString lockReason = xmlAttribute(reader, QStringLiteral("lock_reason"));
    const Params params = readParams(reader);
    createPersonality(templateId, version, params, location, lockReason);
}

void KvDesignFileElementPersonalities::readNestedBlock(QXmlStreamReader &reader, const KvFitChipLocation &location)
{
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Personality")) {
            const QString templateId = xmlAttribute(reader, QStringLiteral("template"));
            const KvVersion version = readVersion(reader);
            const QString lockReason = xmlAttribute(reader, QStringLiteral("lock_reason"));
            // The attributes are read first because readParams moves the reader off the start tag.
            // It stops at the Personality's end tag, so a skipCurrentElement in this branch would
            // swallow the rest of the Block.
            const Params params = readParams(reader);
            createPersonality(templateId, version, params, location, lockReason);
        } else if (reader.name() == QLatin1String("Alias")) {
            const QString alias = xmlAttribute(reader, QStringLiteral("value"));
            if (!alias.isEmpty())
                m_aliases[location.text].append(alias);
            reader.skipCurrentElement();
        } else {
            reader.skipCurrentElement();
        }
    }
}

KvVersion KvDesignFileElementPersonalities::readVersion(QXmlStreamReader &reader)
{
    const QString text = xmlAttribute(reader, QStringLiteral("version"));
    const auto version = KvVersion::fromString(text);
    if (version.isSuccess())
        return version.value();
    // Once the error is raised the reader yields no more elements: readParams returns an empty
    // list and the walk in readXml ends.
    reader.raiseError(tr("Unable to parse version: %1").arg(text));
    return KvVersion(0, 0, 0, 0);
}

KvDesignFileElementPersonalities::Params KvDesignFileElementPersonalities::readParams(QXmlStreamReader &reader)
{
    Params params;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Param"))
            params.emplace_back(xmlAttribute(reader, QStringLiteral("id")),
                                xmlAttribute(reader, QStringLiteral("value")));
        // Moves past the end tag of a Param or an unknown element. Without it, the next
        // readNextStartElement would meet that end tag, return false and end the loop after the
        // first child.
        reader.skipCurrentElement();
    }
    return params;
}

void KvDesignFileElementPersonalities::createPersonality(const QString &templateId, const KvVersion &version,
                                                         const Params &params, const KvFitChipLocation &location,
                                                         const QString &lockReason)
{
    // When the template manager cannot create the personality, a placeholder is requested with the
    // same stored values and the error. Only a null result is left out.
    auto created = m_templateManager->createPersonality(templateId, version, params, location, lockReason);
    std::shared_ptr<KvPersonality> personality
        = created.isSuccess()
              ? created.value()
              : m_templateManager->createPlaceholderPersonality(templateId, version, params, location, lockReason,
                                                               created.error());
    if (personality)
        addPersonality(std::move(personality));
}

void KvDesignFileElementPersonalities::writeXml(QXmlStreamWriter &writer)
{
    // Alias keys go in as well as personality locations, so a location with aliases but no
    // personality still gets a Block.
    std::set<QString, LocationOrder> locations;
    for (const auto &entry : m_aliases)
        locations.insert(entry.first);
    std::map<QString, const KvPersonality *> personalityAt;
    for (const auto &entry : m_personalities) {
        locations.insert(entry.second->location().text);
        personalityAt[entry.second->location().text] = entry.second.get();
    }

    writer.writeStartElement(elementName());
    for (const QString &location : locations) {
        writer.writeStartElement(QStringLiteral("Block"));
        writer.writeAttribute(QStringLiteral("location"), location);
        for (const QString &alias : aliases(location)) {
            writer.writeEmptyElement(QStringLiteral("Alias"));
            writer.writeAttribute(QStringLiteral("value"), alias);
        }
        const auto personality = personalityAt.find(location);
        if (personality != personalityAt.end())
            writePersonality(writer, *personality->second);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    IKvDesignFileElement::setModified(false);
}

void KvDesignFileElementPersonalities::writePersonality(QXmlStreamWriter &writer, const KvPersonality &personality)
{
    writer.writeStartElement(QStringLiteral("Personality"));
    writer.writeAttribute(QStringLiteral("template"), personality.templateData()->id());
    writer.writeAttribute(QStringLiteral("version"), personality.templateData()->version().toString(true));
    // The attribute is left out when there is no lock reason.
    if (!personality.lockReason().isEmpty())
        writer.writeAttribute(QStringLiteral("lock_reason"), personality.lockReason());
    for (const parameters::KvParam *param : personality.params()) {
        if (!isWritten(*param))
            continue;
        writer.writeEmptyElement(QStringLiteral("Param"));
        writer.writeAttribute(QStringLiteral("id"), param->id());
        writer.writeAttribute(QStringLiteral("value"), param->value());
    }
    writer.writeEndElement();
}

} // namespace orvia::config_toolkit::projmgmt

#include "moc_KvDesignFileElementPersonalities.cpp"
