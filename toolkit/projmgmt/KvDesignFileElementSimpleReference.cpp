/*
 * Holds a sorted set of name-and-version references and reads and writes it as a flat list of
 * child elements, with both element names supplied by the subclass. Reading goes through
 * addReference, which marks the element modified, so a completed read has to clear the mark at its
 * end, as a save does.
 */
#include "toolkit/projmgmt/KvDesignFileElementSimpleReference.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace orvia::config_toolkit::projmgmt {

bool KvDesignFileElementSimpleReference::addReference(const KvDesignFileReference &reference)
{
    setModified();
    return m_references.insert(reference).second;
}

bool KvDesignFileElementSimpleReference::removeReference(const KvDesignFileReference &reference)
{
    setModified();
    return m_references.erase(reference) > 0;
}

void KvDesignFileElementSimpleReference::setReferences(References references)
{
    m_references = std::move(references);
    setModified();
}

// The set is ordered by the whole reference, not looked up by name alone, so this walks it and
// returns a copy of the first match, or nullopt.
std::optional<KvDesignFileReference> KvDesignFileElementSimpleReference::findReference(const QString &name) const
{
    for (const KvDesignFileReference &reference : m_references) {
        if (reference.name == name)
            return reference;
    }
    return std::nullopt;
}

void KvDesignFileElementSimpleReference::readXml(QXmlStreamReader &reader, int)
{
    const QString child = childElementName();
    while (reader.readNextStartElement()) {
        if (reader.name() == child) {
            const QString name = reader.attributes().value(QStringLiteral("name")).toString();
            if (name.isEmpty()) {
                // A raised error ends the read at once; the caller learns of it from the reader,
                // as this method returns nothing.
                reader.raiseError(QCoreApplication::translate("KvDesignFileElementSimpleReference", "Name missing"));
                return;
            }
            const QString versionText = reader.attributes().value(QStringLiteral("version")).toString();
            const auto version = KvVersion::fromString(versionText);
            if (version.isFailure()) {
                reader.raiseError(QCoreApplication::translate("KvDesignFileElementSimpleReference",
                                                              "Unable to parse '%1' as a %2 version. %3")
                                      .arg(versionText, child, version.message()));
                return;
            }
            addReference({name, version.value()});
        }
        // Runs for known and unknown children alike. It leaves the reader on the child's end tag,
        // so that the loop goes on to the next sibling.
        reader.skipCurrentElement();
    }
    setModified(false);
}

void KvDesignFileElementSimpleReference::writeXml(QXmlStreamWriter &writer)
{
    writer.writeStartElement(elementName());
    for (const KvDesignFileReference &reference : m_references) {
        writer.writeEmptyElement(childElementName());
        writer.writeAttribute(QStringLiteral("name"), reference.name);
        writer.writeAttribute(QStringLiteral("version"), reference.version.toString(true));
    }
    writer.writeEndElement();
    setModified(false);
}

} // namespace orvia::config_toolkit::projmgmt
