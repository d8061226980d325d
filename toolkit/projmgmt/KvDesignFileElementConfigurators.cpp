/*
 * Keeps named parameters and text blocks for each configurator and moves them between memory and
 * XML. Reading goes through the same setters that other callers use, so loaded entries and later
 * edits land in the one map in the same way. Those setters raise the modified flag, and both
 * reading and writing lower it as their last step. Lookups never create a configurator; an unknown
 * name gives an empty map.
 */
#include "toolkit/projmgmt/KvDesignFileElementConfigurators.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace orvia::config_toolkit::projmgmt {

void KvDesignFileElementConfigurators::setParam(const QString &configurator, const QString &name,
                                                const QString &value, const QString &type)
{
    // The index operator creates the configurator on first use, so none has to be registered
    // beforehand. A second call with the same name replaces both value and type.
    m_configurators[configurator].params[name] = {value, type};
    setModified();
}

void KvDesignFileElementConfigurators::setCustomData(const QString &configurator, const QString &blockName,
                                                     const QString &text)
{
    m_configurators[configurator].customBlocks[blockName] = text;
    setModified();
}

const std::map<QString, KvConfiguratorParamEntry> &
KvDesignFileElementConfigurators::params(const QString &configurator) const
{
    // The static empty map gives an unknown configurator something to return by reference.
    // Indexing the map instead would add an entry, and the next write would then emit an empty
    // ConfiguratorSettings for it.
    static const std::map<QString, KvConfiguratorParamEntry> none;
    const auto found = m_configurators.find(configurator);
    return found == m_configurators.end() ? none : found->second.params;
}

const std::map<QString, QString> &KvDesignFileElementConfigurators::customData(const QString &configurator) const
{
    static const std::map<QString, QString> none;
    const auto found = m_configurators.find(configurator);
    return found == m_configurators.end() ? none : found->second.customBlocks;
}

void KvDesignFileElementConfigurators::readXml(QXmlStreamReader &reader, int)
{
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("ConfiguratorSettings"))
            readSettings(reader);
        else
            reader.skipCurrentElement();
    }
    // Setter calls during the loop raise the flag, so it is cleared only afterwards; otherwise a
    // design just read would count as changed.
    setModified(false);
}

void KvDesignFileElementConfigurators::readSettings(QXmlStreamReader &reader)
{
    const QString configurator = xmlAttribute(reader, QStringLiteral("name"));
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Params")) {
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("Param"))
                    setParam(configurator, xmlAttribute(reader, QStringLiteral("name")),
                             xmlAttribute(reader, QStringLiteral("value")),
                             xmlAttribute(reader, QStringLiteral("type")));
                // Attributes are available only while the reader stands on the start tag, so Param
                // is evaluated before this skip. The skip is needed for a Param too, to bring the
                // loop to its next sibling.
                reader.skipCurrentElement();
            }
        } else if (reader.name() == QLatin1String("CustomData")) {
            while (reader.readNextStartElement()) {
                if (reader.name() != QLatin1String("CustomBlock")) {
                    reader.skipCurrentElement();
                    continue;
                }
                const QString name = xmlAttribute(reader, QStringLiteral("name"));
                // This call moves the reader to the end tag, so the name has to be taken first. A
                // nested element raises a reader error; that block is not stored, while earlier
                // ones stay.
                const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                if (reader.hasError())
                    return;
                setCustomData(configurator, name, text);
            }
        } else {
            reader.skipCurrentElement();
        }
    }
}

void KvDesignFileElementConfigurators::writeXml(QXmlStreamWriter &writer)
{
    writer.writeStartElement(elementName());
    for (const auto &[name, settings] : m_configurators) {
        writer.writeStartElement(QStringLiteral("ConfiguratorSettings"));
        writer.writeAttribute(QStringLiteral("name"), name);
        writer.writeStartElement(QStringLiteral("Params"));
        for (const auto &[paramName, entry] : settings.params) {
            writer.writeEmptyElement(QStringLiteral("Param"));
            writer.writeAttribute(QStringLiteral("name"), paramName);
            writer.writeAttribute(QStringLiteral("value"), entry.value);
            writer.writeAttribute(QStringLiteral("type"), entry.type);
        }
        writer.writeEndElement();
        writer.writeStartElement(QStringLiteral("CustomData"));
        for (const auto &[blockName, text] : settings.customBlocks) {
            writer.writeStartElement(QStringLiteral("CustomBlock"));
            writer.writeAttribute(QStringLiteral("name"), blockName);
            writer.writeCDATA(text);
            writer.writeEndElement();
        }
        writer.writeEndElement();
        writer.writeEndElement();
    }
    writer.writeEndElement();
    setModified(false);
}

} // namespace orvia::config_toolkit::projmgmt
